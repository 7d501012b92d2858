#pragma once

#include "app/Replay.h"
#include "app/WorldChecksum.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Joystick;
}

namespace App {

class Game;
struct GameOptions;
class ScriptedPlayer;

// Records what the frame loop feeds the game, step by step, or feeds a recording back in its place. The game
// calls it around every step; the loops report the input they consumed. Recording writes a fixed-size input
// into a preallocated ring and, with a file, a line into the file's buffer: nothing is allocated per frame.
class ReplayTape {
public:
    // Inputs the ring keeps: with a finger on the stick every frame, about nine minutes.
    static constexpr std::size_t kRingInputs = 1 << 15;

    // `path` empty: the ring alone. Errors name the file.
    static Engine::Result<std::unique_ptr<ReplayTape>> Record(Replay::Header header, const std::string& path);
    static std::unique_ptr<ReplayTape> Play(Replay::Recording recording, std::string source, std::ostream& out,
                                            bool quiet);
    ~ReplayTape();
    ReplayTape(const ReplayTape&) = delete;
    ReplayTape& operator=(const ReplayTape&) = delete;

    bool Replaying() const { return replaying; }
    std::int64_t Frame() const { return frame; }
    // The frames a recording holds; 0 while recording.
    std::int64_t Frames() const { return frames; }

    // The input the loop consumed before the next step, in the order it consumed it. Ignored while replaying:
    // the recording steers then.
    void Stick(Engine::Vec2 deflection);
    void Drop();
    void UserPause(bool paused);
    void AppPause(bool paused);
    void ViewSize(int width, int height);
    void Restart();

    // A scripted player steers in the loop's place (recordings only).
    void SetDriver(std::unique_ptr<ScriptedPlayer> player);

    void BeforeStep(Game& game);
    void AfterStep(Game& game);

    // Closes the recording with its final checksum, or ends the replay with its verdict. Returns the process
    // exit code given the run's.
    int Finish(Game& game, int runExitCode);

    // The last inputs the ring holds, with the header: F9, or a game that stopped on an error.
    Engine::Result<> WriteRing(const std::filesystem::path& path) const;
    // From now on a fatal signal writes the ring to CrashPath() before the game dies.
    void WriteOnCrash();
    const std::string& CrashPath() const { return crashPath; }

private:
    ReplayTape() = default;
    void Put(const Replay::Input& input);
    void Feed(Game& game, const Replay::Input& input);
    void Compare(std::int64_t at, std::uint64_t recorded, std::uint64_t replayed);
    std::uint64_t Checksum(Game& game);
    Engine::Joystick* Widget(Game& game);
    // Touches nothing but the ring and write(2), so that a fatal signal's handler may call it.
    bool WriteRingTo(int descriptor) const;
    friend void WriteRingOnSignal(int);

    bool replaying = false;
    std::int64_t frame = 0;
    std::int64_t frames = 0;
    std::int64_t checksumEvery = 60;
    Replay::Header header;
    std::string levelJson;
    std::string entriesText;
    WorldChecksum checksum;
    Engine::Ref<Engine::Joystick> widget;
    bool widgetLooked = false;

    // Recording.
    std::FILE* file = nullptr;
    std::vector<char> fileBuffer;
    std::vector<Replay::Input> ring;
    std::size_t ringNext = 0;
    bool ringWrapped = false;
    Engine::Vec2 lastStick{0};
    std::unique_ptr<ScriptedPlayer> driver;
    std::string crashPath;

    // Replaying.
    Replay::Recording recording;
    std::size_t cursor = 0;
    std::string source;
    std::ostream* out = nullptr;
    bool quiet = false;
    std::int64_t lastAgreed = 0;
    std::int64_t lastShown = -1;
    std::optional<std::int64_t> partedAt;
    std::uint64_t partedRecorded = 0, partedReplayed = 0;
};

// The command line's replay options, read before the game starts: --replay reads its file and takes the seed,
// level and save from it. Returns an exit code when the program should stop (an unreadable replay).
std::optional<int> PrepareReplay(GameOptions& options, std::optional<Replay::Recording>& recording, std::ostream& err);
// After the game started: attaches the tape that --record, --replay or a window's ring asks for.
std::optional<int> AttachTape(Game& game, const GameOptions& options, std::optional<Replay::Recording> recording,
                              bool windowed, std::ostream& out, std::ostream& err);

} // namespace App
