#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class Node;
class ObjectTemplate;
class Scene;

// The dependency container: shared services by type, and the injected fields of component types.
// Installed on a scene, it fills the declared fields of every component the scene sets up (a scene's
// setup, a template instance, a component added later) before that component's "on creation".
// A field whose service has no binding is reported in the error log and stays empty.
//
//   container.Bind<PoolingSystem>(poolingSystem);
//   container.Declare(&CarryableItemSlot::poolingSystem, "poolingSystem");
//   container.Install(scene);
class Container {
public:
    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Not owned: the service must outlive its use, or be an Object, whose fields then read empty once it is
    // destroyed. Binding a type again replaces the earlier binding for later injections.
    template <class T>
    void Bind(T& service);
    // Owned by the container and bound as T.
    template <class T, class Implementation = T, class... Args>
    Implementation& Emplace(Args&&... args);

    template <class T>
    T* Resolve() const;

    // Applies to C and to every type derived from it. Declaring a field name of C again replaces it.
    template <class C, class T>
    void Declare(Inject<T> C::*field, std::string fieldName);

    // Fills the declared fields of one component, or of every component of a hierarchy.
    void InjectInto(Component& component) const;
    void InjectHierarchy(Node& root) const;

    // Becomes the scene's injector. A scene that outlives the container logs an error for each component it
    // sets up afterwards instead of injecting.
    void Install(Scene& scene);
    Scene* InstalledScene() const { return scene; }

    // Instances with their injected fields filled, whether or not the container is installed on their scene.
    Node& Instantiate(const ObjectTemplate& objectTemplate, Node& parent) const;
    // A null parent puts the root at the top of the scene the container is installed on.
    Node& Instantiate(const ObjectTemplate& objectTemplate, Vec3 position, Quat rotation,
                      Node* parent = nullptr) const;

private:
    struct Binding {
        void* service = nullptr;
        Ref<Object> object;
        bool isObject = false;
    };
    struct Declaration {
        std::type_index owner;
        std::string field;
        std::function<bool(Component&)> applies;
        std::function<void(Component&, const Container&)> fill;
    };

    const Binding* Find(std::type_index type) const;
    void AddDeclaration(Declaration declaration);
    const std::vector<const Declaration*>& PlanFor(Component& component) const;
    static void ReportMissing(std::string_view service, const Component& component, std::string_view field);
    template <class F>
    Node& InstantiateWith(Scene& targetScene, F&& build) const;

    std::unordered_map<std::type_index, Binding> bindings;
    std::vector<std::shared_ptr<void>> owned;
    std::deque<Declaration> declarations;
    // The declarations that apply to each concrete component type, found once per type.
    mutable std::unordered_map<std::type_index, std::vector<const Declaration*>> plans;
    Scene* scene = nullptr;
    // Lets the injector left on a scene notice that the container is gone.
    std::shared_ptr<Container*> self;
};

template <class T>
void Container::Bind(T& service)
{
    Binding binding;
    binding.service = const_cast<void*>(static_cast<const void*>(&service));
    if constexpr (std::is_polymorphic_v<T>) {
        if (const auto* object = dynamic_cast<const Object*>(&service)) {
            binding.object = Ref<Object>(const_cast<Object*>(object));
            binding.isObject = true;
        }
    }
    bindings[typeid(T)] = binding;
}

template <class T, class Implementation, class... Args>
Implementation& Container::Emplace(Args&&... args)
{
    static_assert(std::is_base_of_v<T, Implementation> || std::is_same_v<T, Implementation>,
                  "Emplace binds the implementation as one of its own types");
    auto instance = std::make_shared<Implementation>(std::forward<Args>(args)...);
    Implementation& result = *instance;
    owned.push_back(std::move(instance));
    Bind<T>(result);
    return result;
}

template <class T>
T* Container::Resolve() const
{
    const Binding* binding = Find(typeid(T));
    if (!binding || (binding->isObject && !binding->object))
        return nullptr;
    return static_cast<T*>(binding->service);
}

template <class C, class T>
void Container::Declare(Inject<T> C::*field, std::string fieldName)
{
    static_assert(std::is_base_of_v<Component, C>, "injected fields belong to components");
    Declaration declaration{
        typeid(C),
        fieldName,
        [](Component& component) { return dynamic_cast<C*>(&component) != nullptr; },
        [field, fieldName](Component& component, const Container& container) {
            auto& owner = dynamic_cast<C&>(component);
            const Binding* binding = container.Find(typeid(T));
            if (!binding) {
                ReportMissing(DottedTypeName<T>(), component, fieldName);
                return;
            }
            (owner.*field).Fill(static_cast<T*>(binding->service), binding->object, binding->isObject);
        }};
    AddDeclaration(std::move(declaration));
}

} // namespace Engine
