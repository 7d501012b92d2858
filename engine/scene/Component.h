#pragma once

#include "engine/core/Object.h"
#include "engine/scene/OperationRef.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class Collider;
class Node;
class Routine;
class Scene;

// The phases the host tracks per component class, so that one a class does not override costs nothing. The
// listed phases come first: each has a list of the components taking part, run in order, whose index is the
// phase's number.
enum class EComponentPhase : std::uint8_t {
    EveryFrame,
    AfterEveryFrame,
    EveryPhysicsStep,
    ContactEnter,
    ContactStay,
    ContactExit,
};
inline constexpr int kListedPhases = 3;

constexpr std::uint8_t PhaseBit(EComponentPhase phase)
{
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(phase));
}
inline constexpr std::uint8_t kContactPhases = PhaseBit(EComponentPhase::ContactEnter) |
                                               PhaseBit(EComponentPhase::ContactStay) |
                                               PhaseBit(EComponentPhase::ContactExit);

namespace Detail {
// One address per component class: a node remembers the class each of its components was created as.
template <class T>
inline constexpr const std::type_info* kComponentTypeKey = &typeid(T);
} // namespace Detail

// A behaviour attached to a node. The host calls the phases below, with exactly these names:
// on creation, on activation, on start (once, before its first physics step and first frame), every physics
// step, contact enter/stay/exit, every frame, after every frame, on deactivation, on destruction, on
// application pause. A phase a component does not override costs nothing per frame, and contacts between two
// nodes where nobody overrides a contact phase cost nothing per physics step.
class Component : public Object {
public:
    Node& GetNode() const { return *node; }
    Scene& GetScene() const;
    // Its node is active in the hierarchy and it has not been destroyed.
    bool IsActive() const;
    std::string LogName() const override;

    template <class T>
    T* GetComponent() const;

    virtual void OnCreation() {}
    virtual void OnActivation() {}
    virtual void OnStart() {}
    virtual void EveryPhysicsStep() {}
    virtual void OnContactEnter(Collider& /*other*/) {}
    virtual void OnContactStay(Collider& /*other*/) {}
    virtual void OnContactExit(Collider& /*other*/) {}
    virtual void EveryFrame() {}
    virtual void AfterEveryFrame() {}
    virtual void OnDeactivation() {}
    virtual void OnDestruction() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // The routine's first part runs inside this call, up to its first wait.
    void StartRoutine(Routine routine);
    void StopAllRoutines();
    // Calls one of this component's registered operations after the given number of seconds, through a handle
    // that finds it once: `static inline constinit OperationRef<ZombieHP> kDeath{"Death"};` in the class, then
    // `CallLater(kDeath, 0)`.
    template <class C>
    void CallLater(const OperationRef<C>& operation, float seconds)
    {
        static_assert(std::is_base_of_v<Component, C>, "CallLater takes an operation of a component class");
        // A component made as a subclass answers with the subclass's own registration, as by name.
        ScheduleLater(typeid(*this) == typeid(C) ? operation.Resolve()
                                                 : FindRegisteredOperation(typeid(*this), operation.Name()),
                      operation.Name(), seconds);
    }

    bool Created() const { return created; }
    bool Started() const { return started; }

protected:
    Component() = default;

    // A component whose class has "every frame" may leave that phase while it has nothing to do, so that a
    // crowd of resting components costs nothing per frame, and come back when it has work again.
    void SetEveryFrameEnabled(bool enabled);

private:
    void ScheduleLater(const OperationInfo* operation, std::string_view name, float seconds);

    friend class Node;
    friend class Scene;
    friend class PhysicsWorld;

    Node* node = nullptr;
    // Routines of this component listed by the scheduler: stopping a component that has none looks at no list.
    std::uint32_t routineCount = 0;
    std::uint8_t phases = 0;
    bool created = false;
    bool activated = false; // OnActivation was the last of the two delivered
    bool started = false;
    bool startQueued = false;
    std::int32_t listIndex[kListedPhases] = {-1, -1, -1};
};

namespace Detail {
// What a dynamic_cast from Component to T answers for each class a component was created as: the class fixes the
// answer and the offset, so only the first component of each class pays for the walk. Fixed storage, a table
// addressed by the class with room for several times the game's component classes: a lookup never allocates,
// and a class that finds the table half full falls back to dynamic_cast.
template <class T>
struct CastMemo {
    struct Entry {
        const void* type;
        std::ptrdiff_t offset; // from the Component to the T inside it; kNot when it holds no T
    };
    static constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;
    static constexpr unsigned kBits = 8;
    static constexpr std::size_t kSize = std::size_t(1) << kBits;
    static inline Entry entries[kSize];
    static inline std::size_t count = 0;

    static std::size_t Home(const void* type)
    {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - kBits));
    }

    // `type` is the class the component was created as, read from its node's list.
    static T* As(Component* component, const void* type)
    {
        std::size_t i = Home(type);
        for (; entries[i].type; i = (i + 1) & (kSize - 1))
            if (entries[i].type == type)
                return entries[i].offset == kNot
                           ? nullptr
                           : reinterpret_cast<T*>(reinterpret_cast<char*>(component) + entries[i].offset);
        T* found = dynamic_cast<T*>(component);
        // While its destructor runs a component is of a base class for the cast, and that answer must not stick.
        const std::type_info& created = **static_cast<const std::type_info* const*>(type);
        if (count < kSize / 2 && typeid(*component) == created) {
            entries[i] = {type, found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(component) : kNot};
            ++count;
        }
        return found;
    }
};

// A component of exactly the class asked for, or any other component when that class is final, is answered by
// comparing one address; any other by the memo, so that no lookup walks the class hierarchy comparing type names.
// Neither reads the component itself: a node's list holds each component's class beside it.
struct ComponentCast {
    template <class T>
    static T* As(Component* component, const void* type)
    {
        if constexpr (std::is_base_of_v<Component, T>) {
            if (type == &kComponentTypeKey<std::remove_cv_t<T>>)
                return static_cast<T*>(component);
            if constexpr (std::is_final_v<T>)
                if (type)
                    return nullptr;
        }
        if (type)
            return CastMemo<T>::As(component, type);
        return dynamic_cast<T*>(component);
    }
};

// A phase counts as used when the class (or a base between it and Component) overrides it.
template <class T>
constexpr std::uint8_t PhasesOf()
{
    std::uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::EveryFrame), void (Component::*)()>)
        mask |= PhaseBit(EComponentPhase::EveryFrame);
    if constexpr (!std::is_same_v<decltype(&T::AfterEveryFrame), void (Component::*)()>)
        mask |= PhaseBit(EComponentPhase::AfterEveryFrame);
    if constexpr (!std::is_same_v<decltype(&T::EveryPhysicsStep), void (Component::*)()>)
        mask |= PhaseBit(EComponentPhase::EveryPhysicsStep);
    if constexpr (!std::is_same_v<decltype(&T::OnContactEnter), void (Component::*)(Collider&)>)
        mask |= PhaseBit(EComponentPhase::ContactEnter);
    if constexpr (!std::is_same_v<decltype(&T::OnContactStay), void (Component::*)(Collider&)>)
        mask |= PhaseBit(EComponentPhase::ContactStay);
    if constexpr (!std::is_same_v<decltype(&T::OnContactExit), void (Component::*)(Collider&)>)
        mask |= PhaseBit(EComponentPhase::ContactExit);
    return mask;
}
} // namespace Detail

} // namespace Engine
