#pragma once

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

#include <cstdint>
#include <vector>

namespace Engine {

class Component;
class Scene;

// Resumes the routines of a scene's components once per frame, in the order they were started.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Scene& scene) : scene(scene) { entries.reserve(64); incoming.reserve(16); }
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first part at once; the routine joins the schedule if it waits. An exception from the first
    // part reaches the caller.
    void Start(Component& owner, Routine routine);
    void StopAll(const Component& owner);
    // Resumes every routine that is due at this frame.
    void Step();

    double Time() const;
    std::int64_t Frame() const;
    std::size_t Count() const;

private:
    struct Entry {
        Routine::Handle handle;
        Ref<Component> owner;
        const Component* ownerIdentity;
        bool stopped = false;
    };

    void Finish(Entry& entry, Component* owner);

    Scene& scene;
    std::vector<Entry> entries;
    std::vector<Entry> incoming;
    const Entry* running = nullptr;
    bool runningStopped = false;
};

} // namespace Engine
