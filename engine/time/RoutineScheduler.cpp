/*
 * Drives coroutines by a clock and a frame number read from the host. Start runs a routine up to
 * its first wait and puts it in incoming; Step moves incoming into entries, resumes what is due
 * and drops what has ended. Waiting only writes a wake time and a wake frame into the promise,
 * which Step compares later. Because a coroutine must not be destroyed while it runs, stopping the
 * running one just sets runningStopped, and whoever resumed it does the destroying.
 */
#include "engine/time/RoutineScheduler.h"

#include <algorithm>

namespace Engine {

void WaitSeconds::await_suspend(Routine::Handle handle) const noexcept
{
    auto& promise = handle.promise();
    // WaitSeconds{0.5} awaited at time 10 in frame 600 gives wake time 10.5 and wake frame 601;
    // the frame bound makes even a wait of 0 seconds last until the next frame.
    promise.wakeTime = promise.scheduler->Time() + seconds;
    promise.wakeFrame = promise.scheduler->Frame() + 1;
}

void NextFrame::await_suspend(Routine::Handle handle) const noexcept
{
    auto& promise = handle.promise();
    // With a wake time of 0 the frame number alone decides, for a clock that is not negative.
    promise.wakeTime = 0;
    promise.wakeFrame = promise.scheduler->Frame() + 1;
}

RoutineScheduler::~RoutineScheduler()
{
    for (Entry& entry : entries)
        if (entry.handle)
            entry.handle.destroy();
    for (Entry& entry : incoming)
        if (entry.handle)
            entry.handle.destroy();
}

double RoutineScheduler::Time() const { return host.RoutineTime(); }
std::int64_t RoutineScheduler::Frame() const { return host.RoutineFrame(); }

std::size_t RoutineScheduler::Count() const
{
    auto alive = [](const Entry& e) { return e.handle && !e.stopped; };
    return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), alive) +
                                    std::count_if(incoming.begin(), incoming.end(), alive));
}

void RoutineScheduler::Start(Object& owner, std::uint32_t& ownerCount, Routine routine)
{
    Routine::Handle handle = routine.Release();
    if (!handle)
        return;
    handle.promise().scheduler = this;

    // The first part runs before the routine is listed, so that nothing iterating the lists sees it.
    Entry entry{handle, Ref<Object>(&owner), &owner, &ownerCount};
    // Saved because Start can be called from inside a routine that is itself running; a stop
    // request for the outer one must survive the inner run.
    const Entry* outer = running;
    bool outerStopped = runningStopped;
    running = &entry;
    runningStopped = false;
    handle.resume();
    bool stoppedItself = runningStopped;
    running = outer;
    runningStopped = outerStopped;

    if (handle.done() || stoppedItself) {
        // Copied out first, as the promise lives in the frame that destroy frees. It can still be
        // read here because final_suspend keeps a finished frame.
        std::exception_ptr error = handle.promise().exception;
        handle.destroy();
        if (error)
            std::rethrow_exception(error);
        return;
    }
    incoming.push_back(std::move(entry));
    ++ownerCount;
}

void RoutineScheduler::StopAll(const Object& owner, std::uint32_t& ownerCount)
{
    // Comes before the count test, since a routine in its first part is not counted yet.
    if (running && running->ownerIdentity == &owner)
        runningStopped = true;
    if (ownerCount == 0)
        return;
    // Newest first: what stops is mostly young (a flight cut short) or torn down newest first with its scene, so
    // the search ends soon after the owner's last routine.
    for (auto* list : {&incoming, &entries})
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            Entry& entry = *it;
            if (ownerCount == 0)
                return; // the rest of the lists belong to others
            if (entry.ownerIdentity != &owner || !entry.handle || entry.stopped)
                continue;
            // Still counted: Step finishes it once it suspends and lowers the count then.
            if (&entry == running)
                continue;
            entry.stopped = true;
            entry.handle.destroy();
            entry.handle = nullptr;
            --ownerCount;
        }
}

void RoutineScheduler::StopAll(const std::unordered_set<const Object*>& owners)
{
    if (owners.empty())
        return;
    if (running && owners.count(running->ownerIdentity) > 0)
        runningStopped = true;
    for (auto* list : {&incoming, &entries})
        for (Entry& entry : *list) {
            if (!entry.handle || entry.stopped || &entry == running || owners.count(entry.ownerIdentity) == 0)
                continue;
            entry.stopped = true;
            entry.handle.destroy();
            entry.handle = nullptr;
            if (*entry.ownerCount > 0)
                --*entry.ownerCount;
        }
}

void RoutineScheduler::StopEverything()
{
    if (running)
        runningStopped = true;
    for (auto* list : {&incoming, &entries})
        for (Entry& entry : *list)
            if (entry.handle && !entry.stopped && &entry != running)
                Finish(entry, entry.owner.Get() != nullptr);
}

// A destroyed owner stopped its routines as it went, and its count went with it.
void RoutineScheduler::Finish(Entry& entry, bool ownerAlive)
{
    entry.handle.destroy();
    entry.handle = nullptr;
    entry.stopped = true;
    if (ownerAlive && *entry.ownerCount > 0)
        --*entry.ownerCount;
}

void RoutineScheduler::Step()
{
    for (Entry& entry : incoming)
        entries.push_back(std::move(entry));
    incoming.clear();

    const double now = Time();
    const std::int64_t frame = Frame();
    // Routines started during the loop go to incoming, so entries neither grows nor moves, and the
    // reference to an entry stays valid across resume.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = entries[i];
        if (!entry.handle || entry.stopped)
            continue;
        Object* owner = entry.owner.Get();
        // A routine whose owner may not run is ended here, not paused.
        if (!owner || !host.RoutinesMayRun(*owner)) {
            Finish(entry, owner != nullptr);
            continue;
        }
        auto& promise = entry.handle.promise();
        if (frame < promise.wakeFrame || now < promise.wakeTime)
            continue;

        running = &entry;
        runningStopped = false;
        entry.handle.resume();
        running = nullptr;

        if (entry.handle.done() || runningStopped) {
            std::exception_ptr error = entry.handle.promise().exception;
            Finish(entry, entry.owner.Get() != nullptr);
            if (error)
                host.ReportRoutineException(error, *owner);
        }
    }

    // Stopping only clears handles, so that the lists keep their shape while being walked; the
    // emptied entries go here, and the rest stay in start order.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.handle; }),
                  entries.end());
}

} // namespace Engine
