/*
 * Runs the game in a tight loop of fixed steps, timing the simulation and the save commits
 * separately, and prints the closing summary of a run. RunHeadless does the warm-up frames first,
 * then the measured ones, and hands its figures to PrintSummary as pointers to its own local
 * statistics. PrintSummary leaves out the figures that a run did not supply, so other kinds of run
 * can use it as well. EnableAutopilot is separate from the loop: it attaches the bot to the
 * gravekeepers it finds in the scene.
 */
#include "app/HeadlessRun.h"

#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/MemoryUse.h"
#include "engine/core/Heap.h"
#include "engine/scene/Node.h"
#include "engine/ui/Joystick.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/DropStackAction.h"
#include "gameplay/level/Shift.h"
#include "model/item_carrying/ItemCarrier.h"

#include <fmt/ostream.h>

#include <chrono>
#include <cmath>
#include <ostream>

namespace App {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr double kDefaultSeconds = 120.0;
constexpr std::int64_t kFramesPerMinute = 3600;

void PrintMemory(std::ostream& out, const char* when, const MemoryUse& use)
{
    fmt::print(out, "  memory {}: heap {} bytes, resident {} KiB\n", when, use.heapBytes, use.residentBytes / 1024);
}

// A gravekeeper named "Player" with "UI/Joystick" beside it, at the top of the scene or of `area`.
bool EnableAutopilotIn(Engine::Scene& scene, Engine::Node* area)
{
    // One lookup serves both cases: the same paths are resolved inside the area when there is one,
    // and from the scene otherwise.
    auto find = [&](std::string_view path) { return area ? area->Find(path) : scene.Find(path); };
    Engine::Node* player = find("Player");
    Engine::Node* joystick = find("UI/Joystick");
    // Everything the bot cannot do without is checked before the component is added, so a false
    // result leaves the scene unchanged.
    if (!player || !joystick || !joystick->GetComponent<Engine::Joystick>())
        return false;
    Engine::Node* wagon = find("Wagon");
    player->AddComponentWith<Gameplay::Autopilot>([&](Gameplay::Autopilot& bot) {
        bot.joystick = joystick->GetComponent<Engine::Joystick>();
        bot.carrier = player->GetComponent<Model::ItemCarrying::ItemCarrier>();
        // A wagon is optional; without one the bot gets a null pointer here.
        bot.wagon = wagon ? wagon->GetComponent<Model::ItemCarrying::ItemCarrier>() : nullptr;
        bot.dropAction = player->GetComponent<Gameplay::DropStackAction>();
        bot.area = area;
    });
    return true;
}

} // namespace

// Every yard of a stress level has a gravekeeper of its own.
bool EnableAutopilot(Game& game)
{
    Engine::Scene& scene = game.GetScene();
    // An ordinary level has its player at the top of the scene. Finding one there ends the search,
    // and the roots are not tried as yards.
    if (EnableAutopilotIn(scene, nullptr))
        return true;
    bool any = false;
    // The call stands to the left of the || on purpose: the other way round, the first success
    // would short-circuit it and the remaining yards would get no bot.
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        any = EnableAutopilotIn(scene, &scene.Root(i)) || any;
    return any;
}

int RunHeadless(Game& game, const GameOptions& options, std::ostream& out, std::ostream& progress)
{
    // A frame count takes precedence over seconds, and with neither the run lasts 120 s. The
    // division is rounded because a float 1/60 is slightly too large: 120 s comes to just under
    // 7200 frames, which truncation would turn into 7199.
    std::int64_t frames = options.frames;
    if (frames <= 0)
        frames = static_cast<std::int64_t>(std::llround((options.seconds > 0 ? options.seconds : kDefaultSeconds) / kFrame));

    // Filled by the warm-up as well as by the measured frames, unlike the simulation times below,
    // which start after the warm-up.
    FrameStats commits(static_cast<std::size_t>(frames));
    for (std::int64_t frame = 0; frame < options.warmup; ++frame)
        StepAndCommit(game, kFrame, commits);
    FrameStats stats(static_cast<std::size_t>(frames));
    const auto started = std::chrono::steady_clock::now();
    // Progress is shown every tenth of the run, so every 720 frames out of 7200. The minimum of 1
    // keeps the modulo below from dividing by zero on runs under ten frames.
    const std::int64_t step = std::max<std::int64_t>(frames / 10, 1);
    MemoryUse firstMinute;
    // This counter is treated as a running total, so the warm-up's share is noted here and
    // subtracted at the end. The other work figures are summed frame by frame.
    const std::uint64_t syncedBefore = game.Work().collidersSynced;
    double pairs = 0, kept = 0, zombies = 0;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
        const auto before = std::chrono::steady_clock::now();
        game.Step(kFrame);
        // This one reading ends the simulation's time and starts the commit's, so that neither
        // includes the other.
        const auto after = std::chrono::steady_clock::now();
        stats.Add(std::chrono::duration<double, std::milli>(after - before).count());
        const auto committed = game.Commit();
        // Commits that wrote nothing are left out, or their near-zero times would pull the median
        // down.
        if (committed.wrote)
            commits.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - after).count());
        const GameWork work = game.Work();
        pairs += static_cast<double>(work.touchingPairs);
        kept += static_cast<double>(work.pairsKept);
        zombies += work.zombiesWalking;
        // A run shorter than a minute takes this reading on its last frame: with 1800 frames, at
        // frame 1800 instead of 3600.
        if (options.reportMemory && frame == std::min(frames, kFramesPerMinute))
            firstMinute = MemoryUse::Now();
        // Runs under 600 frames, ten simulated seconds, stay silent. The last frame is skipped
        // because the summary follows at once.
        if (!options.quiet && frames >= 600 && frame % step == 0 && frame != frames)
            fmt::print(progress, "  {:3d}% ({} of {} frames, {} items delivered so far)\n", frame * 100 / frames, frame,
                       frames, game.Stats().itemsDelivered);
    }
    // Covers commits and progress printing as well as the steps, but not the warm-up.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const auto measured = static_cast<double>(frames);
    const RunFigures::Work work{static_cast<double>(game.Work().collidersSynced - syncedBefore) / measured,
                                pairs / measured, kept / measured, zombies / measured};
    // The null pointer is the render statistics: nothing is drawn here, so that line drops out of
    // the summary.
    PrintSummary(out, game, options, {"headless", frames, wall, &stats, nullptr, &commits, work});
    if (options.reportMemory) {
        PrintMemory(out, "after the first simulated minute", firstMinute);
        PrintMemory(out, "at the end", MemoryUse::Now());
    }
    return game.SaveLost() ? kExitSaveLost : 0;
}

void StepAndCommit(Game& game, float deltaTime, FrameStats& commits)
{
    // The clock starts after the step, so only the commit is timed. The step itself goes
    // unmeasured.
    game.Step(deltaTime);
    const auto before = std::chrono::steady_clock::now();
    if (game.Commit().wrote)
        commits.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
}

namespace {

std::string Clock(float seconds)
{
    // Fractions are cut off, not rounded: 125.9 seconds reads 2:05.
    const auto whole = static_cast<long>(seconds);
    return fmt::format("{}:{:02d}", whole / 60, whole % 60);
}

std::string ShiftOutcome(const Gameplay::Shift& shift)
{
    const std::string at = Clock(shift.Elapsed());
    switch (shift.Outcome()) {
    case Gameplay::EShiftOutcome::Dawn: return "dawn at " + at + ": the shift is done";
    case Gameplay::EShiftOutcome::Overrun: return "overrun at " + at + ": the health bar ran out";
    // Leaves the switch for the return below, which also catches any value without a case of its
    // own.
    case Gameplay::EShiftOutcome::Playing: break;
    }
    return "still on at " + at + " of " + Clock(shift.lengthSeconds);
}

} // namespace

void PrintSummary(std::ostream& out, const Game& game, const GameOptions& options, const RunFigures& figures)
{
    const GameStats& s = game.Stats();
    fmt::print(out, "Gravekeeper {} run: {} frames ({:.1f} s simulated) in {:.2f} s, seed {}\n", figures.kind,
               figures.frames, static_cast<double>(figures.frames) * kFrame, figures.wallSeconds, options.seed);
    fmt::print(out, "  save: {}{}\n", game.SavePath().string(), game.Persistent() ? "" : " (not used: see above)");
    fmt::print(out, "  restored at start: {} slot contents, {} grave counts, {} dropped stacks\n", s.restoredSlots,
               s.restoredDumps, s.restoredStacks);
    fmt::print(out, "  items delivered   {}\n", s.itemsDelivered);
    fmt::print(out, "  graves filled     {}\n", s.gravesFilled);
    fmt::print(out, "  zombies killed    {}\n", s.zombiesKilled);
    fmt::print(out, "  hits taken        {}\n", s.hitsTaken);
    fmt::print(out, "  stacks dropped    {}\n", s.stacksDropped);
    // A game without a shift has neither score nor outcome, and both lines are left out.
    if (const Gameplay::Shift* shift = game.GetShift()) {
        fmt::print(out, "  score             {} (best {}{})\n", shift->Score(), shift->Best(),
                   shift->NewBest() ? ", a new best" : "");
        fmt::print(out, "  outcome           {}\n", ShiftOutcome(*shift));
    }
    fmt::print(out, "  saves written     {}\n", game.SavesWritten());
    fmt::print(out, "  saves failed      {}{}\n", game.SavesFailed(),
               game.SaveLost() ? " (the save stopped being written: see above)" : "");
    // The count is tested too, since a run that never wrote to its save has no times to take a
    // median of.
    if (figures.commits && figures.commits->Count() > 0)
        fmt::print(out, "  save commits: {}, median {:.4f} ms, 99th percentile {:.4f} ms, max {:.4f} ms\n",
                   game.SaveCommits(), figures.commits->Median(), figures.commits->P99(), figures.commits->Max());
    if (figures.simulation)
        fmt::print(out, "  simulation frame time: median {:.4f} ms, 99th percentile {:.4f} ms, max {:.4f} ms\n",
                   figures.simulation->Median(), figures.simulation->P99(), figures.simulation->Max());
    if (figures.work)
        fmt::print(out,
                   "  work per frame: {:.1f} colliders moved, {:.1f} touching pairs of {:.1f} overlapping boxes, {:.1f} "
                   "zombies walking\n",
                   figures.work->collidersSynced, figures.work->touchingPairs, figures.work->pairsKept,
                   figures.work->zombiesWalking);
    if (figures.simulation)
        fmt::print(out, "  heap: {}\n", Engine::Heap::Describe());
    if (figures.render)
        fmt::print(out,
                   "  render frame time: median {:.4f} ms, 99th percentile {:.4f} ms, max {:.4f} ms ({} frames drawn)\n",
                   figures.render->Median(), figures.render->P99(), figures.render->Max(), figures.render->Count());
}

} // namespace App
