#pragma once

#include "app/FrameStats.h"
#include "app/GameOptions.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>

namespace App {

class Game;

// Steps the game as fast as the machine goes, in simulated frames of 1/60 s, committing the save after each,
// showing progress on long runs and ending with a summary. Returns the process exit code: 4 when the save stopped
// being written during the run.
int RunHeadless(Game& game, const GameOptions& options, std::ostream& out, std::ostream& progress);

// What a run measured, for the summary at its end.
struct RunFigures {
    std::string_view kind; // "headless", "windowed"
    std::int64_t frames = 0; // simulated frames of 1/60 s
    double wallSeconds = 0;
    const FrameStats* simulation = nullptr; // milliseconds per simulated frame
    const FrameStats* render = nullptr; // milliseconds per drawn frame; windowed runs only
    const FrameStats* commits = nullptr; // milliseconds per commit that wrote to the save
    // Means over the measured frames; headless runs only.
    struct Work {
        double collidersSynced = 0, touchingPairs = 0, pairsKept = 0, zombiesWalking = 0;
    };
    std::optional<Work> work;
};

// Exit code of a run whose save stopped being written.
constexpr int kExitSaveLost = 4;

// Steps one frame and commits its changes to the save; adds the commit's time to `commits` when it wrote.
void StepAndCommit(Game& game, float deltaTime, FrameStats& commits);

// The closing summary of a run: what the game did, what the save holds, and the frame times.
void PrintSummary(std::ostream& out, const Game& game, const GameOptions& options, const RunFigures& figures);

// Turns the autopilot on: the bot steers the gravekeeper through the scene's joystick.
bool EnableAutopilot(Game& game);

} // namespace App
