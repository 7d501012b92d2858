#pragma once

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/ScratchStack.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Node.h"
#include "engine/time/RoutineScheduler.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

// A host service stepped by the frame driver (physics, tweens, debug drawing, ...). Created through
// Scene::System<T>(), which hands it the scene.
class ISceneSystem {
public:
    virtual ~ISceneSystem() = default;
    virtual void BeginFrame() {}
    // After every component's "every physics step"; contacts are delivered from here.
    virtual void AfterPhysicsStep(float /*fixedDeltaTime*/) {}
    // After routines and delayed calls, before "after every frame" (tweens advance here).
    virtual void AfterRoutines(float /*deltaTime*/) {}
    virtual void EndOfFrame() {}
};

struct SceneSettings {
    float fixedDeltaTime = 0.02f;
    int maxPhysicsStepsPerFrame = 8;
    std::uint64_t seed = 1;
};

// Owns the nodes and drives the frame. One Step(dt), in this order:
//   1. pending "on start" calls (so a component starts before its first physics step and first frame);
//   2. the physics steps due at the fixed step, accumulated from frame time: every component's
//      "every physics step", then the systems' AfterPhysicsStep (physics finds overlaps, delivers contacts);
//   3. "every frame";
//   4. routines, then delayed calls;
//   5. systems' AfterRoutines (tweens);
//   6. "after every frame";
//   7. deferred destruction, then the systems' EndOfFrame.
// An exception escaping a phase is written to the error log with the component and phase, and the frame goes
// on; SetRethrowExceptions(true) lets tests see the exception itself.
class Scene : private IRoutineHost {
public:
    explicit Scene(SceneSettings settings = {});
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A node created outside a setup is live at once; inside one, it joins the lifecycle when the setup ends.
    Node& CreateNode(std::string name, Node* parent = nullptr);

    // While a setup is open, components added anywhere wait; when the outermost setup ends, injectors run, then
    // every waiting component's "on creation", then their "on activation", so that activation may already call
    // into neighbours. Instantiating a template runs inside one.
    class Setup {
    public:
        explicit Setup(Scene& scene);
        ~Setup();
        Setup(const Setup&) = delete;
        Setup& operator=(const Setup&) = delete;
        void Finish();

    private:
        Scene* scene;
    };
    Setup BeginSetup() { return Setup(*this); }

    // Called with every component of a finished setup before its "on creation" (the dependency container).
    using Injector = std::function<void(Component&)>;
    void SetInjector(Injector injector) { this->injector = std::move(injector); }

    // Destruction waits for the end of the frame; the subtree is deactivated, then destroyed.
    void Destroy(Node& node);
    // At once; not from inside a phase of the subtree's own components.
    void DestroyImmediate(Node& node);

    void Step(float deltaTime);

    double Time() const { return time; }
    // Inside a physics step, the fixed step.
    float DeltaTime() const { return inPhysicsStep ? settings.fixedDeltaTime : deltaTime; }
    float FixedDeltaTime() const { return settings.fixedDeltaTime; }
    std::int64_t FrameCount() const { return frame; }
    // Nodes created since the scene began; a frame that creates none runs on storage the scene already has.
    std::uint64_t NodesCreated() const { return nodesCreated; }

    Random& GetRandom() { return random; }
    Layers& GetLayers() { return layers; }
    const Layers& GetLayers() const { return layers; }
    RoutineScheduler& Routines() { return routines; }

    void SetRethrowExceptions(bool value) { rethrow = value; }
    bool RethrowsExceptions() const { return rethrow; }

    // Delivered to every active component.
    void SetApplicationPaused(bool paused);

    std::size_t RootCount() const { return roots.size(); }
    Node& Root(std::size_t index) const { return *roots[index]; }
    // "Root/Child/Grandchild".
    Node* Find(std::string_view path) const;

    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;

    // Runs a component's phase, catching and logging what escapes unless exceptions are rethrown.
    template <class F>
    void Guard(Component& component, const char* phase, F&& call);
    void ReportException(std::exception_ptr error, const Component* component, std::string_view phase);

    // A null operation (its name not registered for the component's class) is logged and not scheduled.
    void ScheduleCall(Component& component, const OperationInfo* operation, std::string_view name, float seconds);

private:
    friend class Node;
    friend class Component;

    struct DelayedCall {
        Ref<Component> target;
        const OperationInfo* operation;
        double dueTime;
        std::int64_t scheduledFrame;
    };

    void OnComponentAdded(Component& component);
    void OnActiveInHierarchyChanged(Node& node, bool active);
    void FinishSetup();
    void CollectComponents(Node& node, std::vector<Component*>& out, bool onlyActive);
    void CreateAndActivate(std::vector<Component*>& components);
    void StopRoutinesOf(const std::vector<Component*>& components);
    void Deactivate(std::vector<Component*>& components);
    void ActivateOne(Component& component);
    void DeactivateOne(Component& component);
    void QueueStart(Component& component);
    void RunPendingStarts();
    void AddToLists(Component& component);
    void SetEveryFrame(Component& component, bool enabled);
    void RemoveFromLists(Component& component);
    template <class F>
    void RunList(EComponentPhase listed, const char* phase, F&& call);
    void CompactList(EComponentPhase listed);
    void RunDelayedCalls();
    void ProcessDestroys();
    void DestroyNow(Node& node);

    double RoutineTime() const override { return time; }
    std::int64_t RoutineFrame() const override { return frame; }
    bool RoutinesMayRun(const Object& owner) const override;
    void ReportRoutineException(std::exception_ptr error, Object& owner) override;


    SceneSettings settings;
    std::vector<std::unique_ptr<Node>> roots;
    std::vector<std::unique_ptr<ISceneSystem>> systems;
    std::unordered_map<std::type_index, ISceneSystem*> systemsByType;

    int setupDepth = 0;
    std::vector<Ref<Component>> setupPending;
    std::vector<Ref<Node>> setupNodes;
    Injector injector;

    std::vector<Ref<Component>> pendingStarts;
    std::vector<Component*> lists[kListedPhases];
    bool listHoles[kListedPhases] = {};
    std::vector<Ref<Node>> pendingDestroys;
    std::vector<DelayedCall> delayedCalls;
    // Phases nest (an activation may activate more).
    ScratchStack<Component*> scratch{64};
    std::vector<Component*>* deferredStops = nullptr; // while a subtree is torn down

    RoutineScheduler routines;

    Random random;
    Layers layers;
    double time = 0;
    double accumulator = 0;
    float deltaTime = 0;
    std::int64_t frame = 0;
    std::uint64_t nodesCreated = 0;
    bool inPhysicsStep = false;
    bool rethrow = false;
    bool tearingDown = false;
};

template <class T>
T& Scene::System()
{
    auto found = systemsByType.find(typeid(T));
    if (found != systemsByType.end())
        return static_cast<T&>(*found->second);
    auto system = std::make_unique<T>(*this);
    T& result = *system;
    systemsByType.emplace(typeid(T), system.get());
    systems.push_back(std::move(system));
    return result;
}

template <class T>
T* Scene::FindSystem() const
{
    auto found = systemsByType.find(typeid(T));
    return found == systemsByType.end() ? nullptr : static_cast<T*>(found->second);
}

template <class F>
void Scene::Guard(Component& component, const char* phase, F&& call)
{
    if (rethrow) {
        call();
        return;
    }
    try {
        call();
    } catch (...) {
        ReportException(std::current_exception(), &component, phase);
    }
}

} // namespace Engine
