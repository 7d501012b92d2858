#pragma once

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

#include <cstdint>
#include <exception>
#include <unordered_set>
#include <vector>

namespace Engine {


class Object;

// What the scheduler asks of the one that owns it (the scene): the clock, whether an owner's routines still run,
// and where an exception escaping a routine goes.
class IRoutineHost {
public:
    virtual double RoutineTime() const = 0;
    virtual std::int64_t RoutineFrame() const = 0;
    virtual bool RoutinesMayRun(const Object& owner) const = 0;
    virtual void ReportRoutineException(std::exception_ptr error, Object& owner) = 0;

protected:
    virtual ~IRoutineHost() = default;
};

// Resumes the routines of a scene's components once per frame, in the order they were started. Each owner keeps
// the count of its listed routines, so that stopping an owner that has none looks at no list.
class RoutineScheduler {
public:
    explicit RoutineScheduler(IRoutineHost& host) : host(host) { entries.reserve(64); incoming.reserve(16); }
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first part at once; the routine joins the schedule if it waits. An exception from the first
    // part reaches the caller.
    void Start(Object& owner, std::uint32_t& ownerCount, Routine routine);
    void StopAll(const Object& owner, std::uint32_t& ownerCount);
    // The same for many owners at once, in one pass over the lists: a subtree torn down owner by owner walked
    // past every other owner's routines each time. Every owner must be alive.
    void StopAll(const std::unordered_set<const Object*>& owners);
    // Every routine, as the scene goes: its owners then go one by one with nothing left to look for.
    void StopEverything();
    // Resumes every routine that is due at this frame.
    void Step();

    double Time() const;
    std::int64_t Frame() const;
    std::size_t Count() const;

private:
    struct Entry {
        Routine::Handle handle;
        Ref<Object> owner;
        const Object* ownerIdentity;
        std::uint32_t* ownerCount; // read only while the owner is alive
        bool stopped = false;
    };

    void Finish(Entry& entry, bool ownerAlive);

    IRoutineHost& host;
    std::vector<Entry> entries;
    std::vector<Entry> incoming;
    const Entry* running = nullptr;
    bool runningStopped = false;
};

} // namespace Engine
