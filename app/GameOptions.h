#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

enum class ECommand { Play, Check, Reset };

// Everything the command line can set. Bounds are in simulated time or frames; 0 means unbounded.
struct GameOptions {
    ECommand command = ECommand::Play;
    bool headless = false;
    bool autoplay = false;
    std::int64_t frames = 0;
    // Frames run before the measured ones, left out of the frame-time figures.
    std::int64_t warmup = 0;
    double seconds = 0;
    std::uint64_t seed = 1;
    std::string savePath;  // empty: the default under the user's data folder
    std::string levelPath; // empty: the graveyard level under the assets folder
    std::string assetsPath;
    std::string screenshotPath;
    // The window's size in points, from --window WxH; 0 keeps the default.
    int windowWidth = 0;
    int windowHeight = 0;
    bool yes = false;
    bool quiet = false;
    bool reportMemory = false;
    // Yards of the generated stress level; 0 plays the level file.
    int stress = 0;
    // Crash tests: the process kills itself right after this commit to the save (counting from 1); 0 never.
    std::uint64_t killAfterCommit = 0;
    std::vector<std::string> checkFiles;

    // Replays (README, "Replays").
    std::string recordPath;
    std::string replayPath;
    std::int64_t checksumEvery = 60; // frames between the recorded world checksums
    std::string drive;               // a scripted player steers a recording: "careful" or "reckless"

    // Sound and the terminal.
    int volume = 80; // percent
    bool verbose = false;
};

// "720x1280" into 720 and 1280; false for anything else or a side outside kMinWindowSide..kMaxWindowSide.
constexpr int kMinWindowSide = 200;
constexpr int kMaxWindowSide = 8192;
bool ParseWindowSize(const std::string& text, int& width, int& height);

// Parses the command line. Returns the exit code when the program should stop at once (help, bad options).
std::optional<int> ParseCommandLine(int argc, char** argv, GameOptions& options);

// The command line of gravekeeper_save_check.
struct SaveCheckOptions {
    std::string savePath;
    std::string closedLevelPath;
    std::string levelPath;
    std::string assetsPath;
    std::string countsPath;
};

// As ParseCommandLine; bad usage stops with 2. The one command line parser is built in one unit.
std::optional<int> ParseSaveCheckCommandLine(int argc, char** argv, SaveCheckOptions& options);

} // namespace App
