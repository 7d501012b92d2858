/*
 * Records the inputs of a running game, or feeds a recorded run back into one and compares
 * checksums at the same frames. Both go by frame, the count of finished steps: BeforeStep handles
 * the inputs due before a step, AfterStep raises the count, and Finish closes the run and settles
 * the exit code. While recording, inputs and checksums go through Put into a ring of fixed size
 * and, when a path was given, into a file; the ring can also be written out from a crash signal.
 * PrepareReplay sets the options from a recording first, then AttachTape gives the game its tape.
 */
#include "app/ReplayTape.h"

#include "app/Game.h"
#include "app/GameOptions.h"
#include "app/HeadlessRun.h"
#include "app/ScriptedPlayer.h"
#include "engine/scene/Node.h"
#include "engine/ui/Joystick.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <fmt/ostream.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <bit>
#include <csignal>
#include <cstring>
#include <ctime>
#include <ostream>

namespace App {

namespace {

constexpr std::size_t kFileBuffer = 1 << 16;
// WriteOnCrash installs the handler for these and the destructor resets the same list, so both
// must go on using it.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// The one tape the signal handler writes. It is atomic because a signal can arrive between any two
// instructions, and whoever exchanges it for null has claimed the writing.
std::atomic<const ReplayTape*> crashTape{nullptr};

// Compares bits and not values: 0.0 and -0.0 are equal by == but count as a change here, so the
// replay gets the very same float. A NaN with unchanged bits counts as the same and is not
// recorded again each frame.
bool SameBits(Engine::Vec2 a, Engine::Vec2 b)
{
    return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
}

std::string Hex(std::uint64_t sum) { return fmt::format("{:016x}", sum); }

// write(2) until done; a signal handler may call it.
bool WriteAll(int descriptor, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written <= 0)
            return false;
        // write may take less than it was given: of 100 bytes with 60 taken, the next round offers
        // the remaining 40.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

Engine::Result<std::unique_ptr<ReplayTape>> ReplayTape::Record(Replay::Header header, const std::string& path)
{
    std::unique_ptr<ReplayTape> tape(new ReplayTape);
    tape->checksumEvery = header.checksumEvery;
    tape->header = std::move(header);
    // The level and the save lines are made into text now, so that WriteRingTo has no memory to
    // allocate when a signal handler calls it.
    tape->levelJson = nlohmann::json(tape->header.level).dump();
    tape->entriesText = Replay::EntriesText(tape->header);
    tape->ring.resize(kRingInputs);
    if (!path.empty()) {
        tape->file = std::fopen(path.c_str(), "wb");
        if (!tape->file)
            return Engine::Failure{fmt::format("{}: cannot write the replay there ({})", path, std::strerror(errno))};
        tape->fileBuffer.resize(kFileBuffer);
        // setvbuf has to come before the first write to the stream. The buffer is a member because
        // the stream uses it until fclose, which Finish or the destructor calls while the member
        // still exists.
        std::setvbuf(tape->file, tape->fileBuffer.data(), _IOFBF, tape->fileBuffer.size());
        std::fputs(Replay::HeaderText(tape->header).c_str(), tape->file);
    }
    return tape;
}

// The tape keeps a pointer to out, so that stream must outlive it. The ring is not sized here,
// which is why each path to Put checks replaying first.
std::unique_ptr<ReplayTape> ReplayTape::Play(Replay::Recording recording, std::string source, std::ostream& out,
                                             bool quiet)
{
    std::unique_ptr<ReplayTape> tape(new ReplayTape);
    tape->replaying = true;
    tape->checksumEvery = recording.header.checksumEvery;
    // The last input's frame is the recording's length, which Finish compares with the steps
    // actually done.
    tape->frames = recording.inputs.empty() ? 0 : recording.inputs.back().frame;
    tape->recording = std::move(recording);
    tape->source = std::move(source);
    tape->out = &out;
    tape->quiet = quiet;
    return tape;
}

// The handler must let go of this tape before its members are destroyed, or a later signal would
// read freed memory. A tape that is not the registered one leaves the handlers alone.
ReplayTape::~ReplayTape()
{
    if (crashTape.load() == this) {
        crashTape.store(nullptr);
        for (int signal : kFatalSignals)
            std::signal(signal, SIG_DFL);
    }
    if (file)
        std::fclose(file);
}

// ringNext is the slot to fill next and, once the ring has wrapped, also the oldest input. With 4
// slots, the sixth input lands in slot 1, ringNext becomes 2, and the inputs in order are in slots
// 2, 3, 0, 1.
void ReplayTape::Put(const Replay::Input& input)
{
    ring[ringNext] = input;
    if (++ringNext == ring.size()) {
        ringNext = 0;
        ringWrapped = true;
    }
    if (file) {
        char line[Replay::kMaxLineLength];
        std::fwrite(line, 1, Replay::FormatInput(input, line), file);
    }
}

// Records changes only: a stick held the same from frame 10 to 40 gives one line, at frame 10.
void ReplayTape::Stick(Engine::Vec2 deflection)
{
    // A scripted player steers in the loop's place.
    if (replaying || driver || SameBits(deflection, lastStick))
        return;
    lastStick = deflection;
    Put({frame, Replay::EInput::Stick, deflection.x, deflection.y, 0});
}

// While replaying, this and the three methods below record nothing, since the inputs then come
// from the recording.
void ReplayTape::Drop()
{
    if (!replaying)
        Put({frame, Replay::EInput::Drop, 0, 0, 0});
}

void ReplayTape::UserPause(bool paused)
{
    if (!replaying)
        Put({frame, Replay::EInput::Pause, paused ? 1.0f : 0.0f, 0, 0});
}

void ReplayTape::AppPause(bool paused)
{
    if (!replaying)
        Put({frame, Replay::EInput::AppPause, paused ? 1.0f : 0.0f, 0, 0});
}

void ReplayTape::ViewSize(int width, int height)
{
    if (!replaying)
        Put({frame, Replay::EInput::Size, static_cast<float>(width), static_cast<float>(height), 0});
}

// Feed calls this during a replay too, so the resets come before the check. With lastStick at
// zero, a stick still held after the restart is recorded anew for the fresh scene. The frame count
// runs on, which keeps the inputs in the order Read demands.
void ReplayTape::Restart()
{
    widgetLooked = false; // the fresh scene has a joystick of its own
    lastStick = {0, 0};
    if (!replaying)
        Put({frame, Replay::EInput::Restart, 0, 0, 0});
}

void ReplayTape::SetDriver(std::unique_ptr<ScriptedPlayer> player) { driver = std::move(player); }

// Searches once per scene and remembers a miss as well, so callers must expect null. Restart
// clears the mark.
Engine::Joystick* ReplayTape::Widget(Game& game)
{
    if (!widgetLooked) {
        widgetLooked = true;
        if (Engine::Node* node = game.GetScene().Find("UI/Joystick"))
            widget = node->GetComponent<Engine::Joystick>();
    }
    return widget.Get();
}

// Covers the save's current entries and records and the scene. A game without a mirror counts as
// one with an empty save, so recording and replay must agree on having one or the checksums can
// differ.
std::uint64_t ReplayTape::Checksum(Game& game)
{
    static const SaveMirror::Entries none;
    static const SaveMirror::Records noRecords;
    const SaveMirror* mirror = game.Mirror();
    return checksum.Compute(mirror ? mirror->Current() : none, mirror ? mirror->CurrentRecords() : noRecords,
                            game.GetScene());
}

void ReplayTape::Feed(Game& game, const Replay::Input& input)
{
    switch (input.kind) {
    case Replay::EInput::Stick:
        if (Engine::Joystick* stick = Widget(game))
            stick->SetInput({input.x, input.y});
        break;
    case Replay::EInput::Drop: game.DropRecordedStack(); break;
    case Replay::EInput::Restart: {
        // Clears the tape's own state first; the next call to Widget then searches the new scene.
        // The autopilot is switched on again below because the scene it was set for has been
        // replaced.
        Restart();
        if (Engine::Result<> restarted = game.RestartRecorded(); !restarted)
            fmt::print(*out, "Replay {}: the restart at frame {} failed: {}\n", source, input.frame, restarted.error);
        else if (recording.header.autopilot)
            EnableAutopilot(game);
        break;
    }
    case Replay::EInput::AppPause: game.GetScene().SetApplicationPaused(input.x != 0); break;
    // Nothing in the simulation reads them; they show where a player paused or turned the phone.
    case Replay::EInput::Pause:
    case Replay::EInput::Size: break;
    case Replay::EInput::Checksum:
    case Replay::EInput::End: Compare(input.frame, input.sum, Checksum(game)); break;
    }
}

// Keeps the first difference and the last agreement before it; later results change neither. With
// checksums that agree at 60 and 120 and differ at 180, Finish reports the span from 120 to 180.
void ReplayTape::Compare(std::int64_t at, std::uint64_t recorded, std::uint64_t replayed)
{
    const bool same = recorded == replayed;
    // A recording's end repeats the checksum of its last frame when that frame kept one.
    const bool shown = at == lastShown;
    lastShown = at;
    if (!quiet && !shown) {
        if (same)
            fmt::print(*out, "  frame {}: checksum {}\n", at, Hex(replayed));
        else
            fmt::print(*out, "  frame {}: checksum {}, recorded {}: DIFFERENT\n", at, Hex(replayed), Hex(recorded));
    }
    if (same && !partedAt)
        lastAgreed = at;
    if (!same && !partedAt) {
        partedAt = at;
        partedRecorded = recorded;
        partedReplayed = replayed;
    }
}

void ReplayTape::BeforeStep(Game& game)
{
    if (replaying) {
        const auto& inputs = recording.inputs;
        // Takes the inputs that are due, in the order they were recorded: after 3 steps those of
        // frame 3 go in before the fourth. The cursor only moves forward, so none is fed twice.
        while (cursor < inputs.size() && inputs[cursor].frame <= frame) {
            const Replay::Input& input = inputs[cursor++];
            // An end without a checksum is passed over, or its zero sum would be compared as if it
            // had been recorded.
            if (input.kind != Replay::EInput::End || input.x != 0)
                Feed(game, input);
        }
        return;
    }
    if (driver) {
        const ScriptedPlayer::Decision decision = driver->Decide(game.GetScene(), frame);
        if (decision.drop)
            game.DropStack();
        // The driver's stick is recorded here because Stick ignores the loop's deflection while a
        // driver is set. Only a change is recorded, but the widget gets the decision before every
        // step.
        if (Engine::Joystick* stick = Widget(game); stick && !SameBits(decision.stick, lastStick)) {
            lastStick = decision.stick;
            Put({frame, Replay::EInput::Stick, decision.stick.x, decision.stick.y, 0});
        }
        if (Engine::Joystick* stick = Widget(game))
            stick->SetInput(decision.stick);
    }
}

// The count goes up first, so the checksum of frame 60 describes the game after 60 steps. It is
// recorded before the inputs that follow at frame 60, and the replay therefore compares before it
// feeds those.
void ReplayTape::AfterStep(Game& game)
{
    ++frame;
    if (!replaying && frame % checksumEvery == 0)
        Put({frame, Replay::EInput::Checksum, 0, 0, Checksum(game)});
}

int ReplayTape::Finish(Game& game, int runExitCode)
{
    if (!replaying) {
        Put({frame, Replay::EInput::End, 1, 0, Checksum(game)});
        if (file) {
            // Much of the file may still be in the buffer, so a full disk can show as late as this
            // flush; ferror adds failures of earlier writes. file is then cleared so that the
            // destructor does not close it again.
            const bool failed = std::fflush(file) != 0 || std::ferror(file);
            std::fclose(file);
            file = nullptr;
            if (failed) {
                fmt::print(stderr, "The replay could not be written completely (is the disk full?).\n");
                // A failure of the run itself keeps its own code; only a successful run turns into
                // 1.
                return runExitCode == 0 ? 1 : runExitCode;
            }
        }
        return runExitCode;
    }
    // AfterStep compares nothing while replaying, so what was recorded after the last step is
    // still waiting; one more round takes it without a step following.
    BeforeStep(game); // the checksums of the last frame
    if (partedAt) {
        const std::string from = lastAgreed > 0 ? fmt::format("frame {}", lastAgreed) : std::string("the start");
        fmt::print(*out,
                   "Replay {}: the game parted from the recording between {} and frame {}: the checksums agree at {} "
                   "and differ at frame {} (recorded {}, replayed {}). Record with --checksum-every 1 to find the "
                   "very frame.\n",
                   source, from, *partedAt, from, *partedAt, Hex(partedRecorded), Hex(partedReplayed));
        return 1;
    }
    const std::uint64_t final = Checksum(game);
    // The run was shorter than the recording, for instance because a smaller number of frames was
    // asked for. That is no failure as long as the checksums so far agree.
    if (frame < frames) {
        fmt::print(*out, "Replay {}: stopped at frame {} of {}, checksum {}; the checksums agree up to there.\n",
                   source, frame, frames, Hex(final));
        return runExitCode;
    }
    const bool endChecked = !recording.inputs.empty() && recording.inputs.back().x != 0;
    fmt::print(*out, "Replay {}: {} frames, final checksum {}, {}.\n", source, frame, Hex(final),
               endChecked ? "as recorded" : "none recorded at the end (the game crashed or wrote its ring)");
    return runExitCode;
}

// Runs inside the signal handler as well, so it keeps to stack buffers, text made in Record and
// write(2). Anything added here must not allocate or lock.
bool ReplayTape::WriteRingTo(int descriptor) const
{
    // A wrapped ring has lost its game's start: the header says from which frame it holds the game.
    const std::size_t first = ringWrapped ? ringNext : 0;
    const std::size_t count = ringWrapped ? ring.size() : ringNext;
    char headerLine[1024];
    // A header too long for the buffer gives length 0, and then nothing at all is written. A first
    // frame above 0 makes PrepareReplay refuse to play the file.
    const std::size_t length = Replay::FormatHeaderLine(header, levelJson, ringWrapped ? ring[first].frame : 0,
                                                        headerLine, sizeof headerLine);
    bool ok = length > 0 && WriteAll(descriptor, headerLine, length) &&
              WriteAll(descriptor, entriesText.data(), entriesText.size());
    char line[Replay::kMaxLineLength];
    for (std::size_t i = 0; ok && i < count; ++i)
        ok = WriteAll(descriptor, line, Replay::FormatInput(ring[(first + i) % ring.size()], line));
    // Closes with an end that holds no checksum, written as null, so that Read does not take the
    // file for one that was cut off.
    return ok && WriteAll(descriptor, line, Replay::FormatInput({frame, Replay::EInput::End, 0, 0, 0}, line));
}

Engine::Result<> ReplayTape::WriteRing(const std::filesystem::path& path) const
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return Engine::Failure{
            fmt::format("{}: cannot write the replay there ({})", path.string(), std::strerror(errno))};
    if (!WriteRingTo(descriptor) || ::close(descriptor) != 0)
        return Engine::Failure{fmt::format("{}: the replay could not be written completely ({})", path.string(),
                                           std::strerror(errno))};
    return {};
}

// Taking the pointer out first means that a second fault during the writing finds null and goes
// straight to the default action, without starting the file over.
void WriteRingOnSignal(int signal)
{
    if (const ReplayTape* tape = crashTape.exchange(nullptr)) {
        const int descriptor = ::open(tape->crashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            tape->WriteRingTo(descriptor);
            ::close(descriptor);
            constexpr char kNote[] = "The game crashed: the replay of its last minutes is in ";
            WriteAll(2, kNote, sizeof kNote - 1);
            WriteAll(2, tape->crashPath.data(), tape->crashPath.size());
            WriteAll(2, "\n", 1);
        }
    }
    // With the default action back in place, raising the signal again lets the process end by it,
    // as it would have without this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The path is made ahead, since formatting and local time are not allowed in a signal handler, and
// stored before the tape is registered, so the handler finds it complete. The tape must stay at
// this address; moving the unique_ptr that owns it does not change that.
void ReplayTape::WriteOnCrash()
{
    crashPath = fmt::format("gravekeeper-crash-{:%Y%m%d-%H%M%S}.replay.jsonl", fmt::localtime(std::time(nullptr)));
    crashTape.store(this);
    for (int signal : kFatalSignals)
        std::signal(signal, WriteRingOnSignal);
}

// No value means carry on, a value is the exit code to leave with. Without a replay path the
// options stay as they are.
std::optional<int> PrepareReplay(GameOptions& options, std::optional<Replay::Recording>& recording, std::ostream& err)
{
    if (options.replayPath.empty())
        return std::nullopt;
    Engine::Result<Replay::Recording> read = Replay::Read(options.replayPath);
    if (!read) {
        fmt::print(err, "{}\n", read.error);
        return 2;
    }
    recording = std::move(read.value);
    const Replay::Header& header = recording->header;
    if (header.firstFrame > 0) {
        fmt::print(err,
                   "{}: holds the last minutes of a longer game, from frame {}: the world at that frame is not in "
                   "it, so it cannot be played back. Read it as text; record with --record FILE from the start for "
                   "a replay.\n",
                   options.replayPath, header.firstFrame);
        return 2;
    }
    // The recorded run replaces what the command line said about the world. Warmup and seconds go
    // to 0, so that the number of frames sets the length; a number already given stays and can end
    // the replay early.
    options.seed = header.seed;
    options.levelPath = header.level;
    options.stress = header.stress;
    options.autoplay = header.autopilot;
    options.warmup = 0;
    options.seconds = 0;
    if (options.frames == 0)
        options.frames = recording->inputs.back().frame;
    // A replay in a window opens it at the size the game started in.
    const Replay::Input& first = recording->inputs.front();
    // Applies only when the very first input is a size at frame 0; a width already set is kept.
    if (options.windowWidth == 0 && first.kind == Replay::EInput::Size && first.frame == 0) {
        options.windowWidth = static_cast<int>(first.x);
        options.windowHeight = static_cast<int>(first.y);
    }
    return std::nullopt;
}

// Returns like PrepareReplay: no value to carry on, otherwise an exit code. A recording to play
// wins over a path to record to.
std::optional<int> AttachTape(Game& game, const GameOptions& options, std::optional<Replay::Recording> recording,
                              bool windowed, std::ostream& out, std::ostream& err)
{
    if (recording) {
        game.SetTape(ReplayTape::Play(std::move(*recording), options.replayPath, out, options.quiet));
        return std::nullopt;
    }
    // A run without a window and without a path gets no tape. One in a window is always taped,
    // with an empty path into the ring alone, so that a crash can leave a replay.
    if (options.recordPath.empty() && !windowed)
        return std::nullopt;
    Replay::Header header;
    header.seed = options.seed;
    header.level = options.levelPath;
    header.stress = options.stress;
    header.autopilot = options.autoplay;
    header.checksumEvery = options.checksumEvery;
    header.save = game.StartSave();
    Engine::Result<std::unique_ptr<ReplayTape>> recorded = ReplayTape::Record(std::move(header), options.recordPath);
    if (!recorded) {
        fmt::print(err, "{}\n", recorded.error);
        return 2;
    }
    std::unique_ptr<ReplayTape> tape = std::move(recorded.value);
    ScriptedPlayer::EStyle style{};
    // Without a known style no driver is set, and the stick then comes from the loop through
    // Stick.
    if (ScriptedPlayer::StyleNamed(options.drive, style))
        tape->SetDriver(std::make_unique<ScriptedPlayer>(style));
    if (windowed)
        tape->WriteOnCrash();
    game.SetTape(std::move(tape));
    return std::nullopt;
}

} // namespace App
