/*
 * Records games to text tapes, plays the tapes back, and checks exit codes, messages and the
 * tapes' own lines. Most tests go through Play, with Record and Replay filling in its options.
 * Tests that need to act between frames, write the ring or stop without finishing drive a Game by
 * hand instead. Saves and tapes share one temporary folder per test, so two recordings under the
 * same save name follow on from each other.
 */
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/ReplayTape.h"
#include "engine/core/Log.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The command line's path through a game, as main takes it: read a replay, start, attach the tape, run, finish.
class ReplayTapeTest : public testing::Test {
protected:
    // The default save name is the same on each call, so games in one test share a save unless
    // they ask for different names.
    App::GameOptions Options(std::string save = "save.db") const
    {
        App::GameOptions options;
        options.headless = options.quiet = true;
        options.assetsPath = GK_ASSETS_DIR;
        options.savePath = folder.File(save).string();
        return options;
    }

    struct Outcome {
        int exitCode = -1;
        std::string out, err;
    };

    // The order matters. The recording is read before the game is built, its saved entries are
    // handed over before Start, and the tape is attached to a started game before the first frame
    // runs.
    Outcome Play(App::GameOptions options)
    {
        Outcome outcome;
        std::ostringstream out, err, summary;
        std::optional<App::Replay::Recording> recording;
        // A returned code means the replay was refused, and no game is built. The tape that begins
        // at frame 12 ends here with code 2 and its message in err.
        if (auto code = App::PrepareReplay(options, recording, err)) {
            outcome.exitCode = *code;
            outcome.err = err.str();
            return outcome;
        }
        App::Game game(options);
        // Has to come before Start, which restores the world, and before the recording is moved
        // into AttachTape.
        if (recording)
            game.PlayOnSave(recording->header.save);
        const Engine::Result<> started = game.Start();
        EXPECT_TRUE(started) << started.error;
        if (options.autoplay) {
            EXPECT_TRUE(App::EnableAutopilot(game));
        }
        // An empty result means the game may run; a value is the exit code to stop with.
        EXPECT_FALSE(App::AttachTape(game, options, std::move(recording), false, out, err));
        // Both of the run's streams go to summary, which is not read, so out and err hold only
        // what the replay code wrote.
        const int code = App::RunHeadless(game, options, summary, summary);
        // With a tape attached, Finish has the last word on the exit code: a replay that departs
        // from its recording ends with 1 even if the run itself went well.
        outcome.exitCode = game.Tape() ? game.Tape()->Finish(game, code) : code;
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    Outcome Record(const std::string& name, const char* drive, std::int64_t frames, std::string save = "save.db")
    {
        App::GameOptions options = Options(save);
        options.recordPath = folder.File(name).string();
        options.drive = drive;
        options.frames = frames;
        options.seed = 5;
        return Play(options);
    }

    // Sets no seed, drive, frame count or autopilot, so the recording has to supply them. The save
    // name is one that no recording uses, which lets a test check that the file never appears.
    Outcome Replay(const std::string& name)
    {
        App::GameOptions options = Options("unused.db");
        options.replayPath = folder.File(name).string();
        return Play(options);
    }

    std::string Text(const std::string& name) const { return TestSupport::ReadBytes(folder.File(name)); }

    TestSupport::TempFolder folder;
    Engine::ScopedLogCapture log;
};

TEST_F(ReplayTapeTest, AReplayOfADrivenGameAgreesAtEveryChecksumAndLeavesNoSaveBehind)
{
    // Each way of driving gets its own save; on a shared one the reckless game would start from
    // what the careful one left.
    for (const char* drive : {"careful", "reckless"}) {
        SCOPED_TRACE(drive);
        ASSERT_EQ(Record("a.jsonl", drive, 1200, std::string(drive) + ".db").exitCode, 0);
        const std::string text = Text("a.jsonl");
        EXPECT_THAT(text, testing::HasSubstr("\"stick\""));
        EXPECT_THAT(text, testing::HasSubstr("{\"f\":1200,\"sum\":"));
        const Outcome replay = Replay("a.jsonl");
        EXPECT_EQ(replay.exitCode, 0) << replay.out;
        EXPECT_THAT(replay.out, testing::EndsWith(", as recorded.\n"));
        EXPECT_THAT(replay.out, testing::HasSubstr("Replay " + folder.File("a.jsonl").string() + ": 1200 frames"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("unused.db")));
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

// The second game starts from what the first one saved: the recording carries those entries, and its replay,
// which never opens the file, restores the same world from them.
TEST_F(ReplayTapeTest, AGameOnAPlayedSaveReplaysFromTheSavedEntries)
{
    ASSERT_EQ(Record("first.jsonl", "reckless", 1500).exitCode, 0);
    // Uses the same default save as the recording above, which is what makes this game start from
    // saved entries.
    ASSERT_EQ(Record("second.jsonl", "careful", 600).exitCode, 0);
    EXPECT_THAT(Text("second.jsonl"), testing::HasSubstr("{\"entry\":"));
    EXPECT_THAT(Text("second.jsonl"), testing::Not(testing::HasSubstr("{\"f\":0,\"drop\"")));
    const Outcome replay = Replay("second.jsonl");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(ReplayTapeTest, AChangedInputIsReportedBetweenTheLastAgreeingChecksumAndTheFirstDifferentOne)
{
    App::GameOptions options = Options();
    options.recordPath = folder.File("a.jsonl").string();
    options.drive = "careful";
    options.frames = 600;
    // Puts checksums on frames 200 and 300, on either side of the input changed below, so the
    // report can narrow the difference to exactly that span.
    options.checksumEvery = 100;
    ASSERT_EQ(Play(options).exitCode, 0);
    // From a frame between 250 and 259 on, the stick points the other way.
    std::string text = Text("a.jsonl");
    // A prefix search, which would fit frame 25 as well. The test needs the first match to lie in
    // the 250s, because it expects the checksums up to frame 200 to agree.
    const std::size_t at = text.find("{\"f\":25");
    ASSERT_NE(at, std::string::npos);
    const std::size_t comma = text.find(',', at);
    // Keeps the line up to and including its first comma and replaces the rest. If the match is
    // frame 253, {"f":253, stays and "stick":[-1,0]} follows it; the newline is outside the
    // replaced range.
    text.replace(at, text.find('\n', at) - at, text.substr(at, comma - at + 1) + "\"stick\":[-1,0]}");
    TestSupport::WriteBytes(folder.File("a.jsonl"), text);

    const Outcome replay = Replay("a.jsonl");
    EXPECT_EQ(replay.exitCode, 1);
    EXPECT_THAT(replay.out, testing::HasSubstr("the game parted from the recording between frame 200 and frame 300: "
                                               "the checksums agree at frame 200 and differ at frame 300 (recorded "));
    EXPECT_THAT(replay.out, testing::HasSubstr("Record with --checksum-every 1 to find the very frame.\n"));
}

TEST_F(ReplayTapeTest, TheRingPlaysBackFromTheStartUntilItWraps)
{
    App::GameOptions options = Options();
    options.drive = "careful";
    options.recordPath = folder.File("full.jsonl").string();
    options.frames = 300;
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
    std::ostringstream out, err;
    ASSERT_FALSE(App::AttachTape(game, options, std::nullopt, false, out, err));
    for (int frame = 0; frame < 300; ++frame) {
        game.Step(1.0f / 60.0f);
        game.Commit();
    }
    // The ring is written while the game is still going and Finish has not been called, so it has
    // no closing checksum. The replay can still succeed on the checksums along the way, and its
    // report says that none was recorded at the end.
    const Engine::Result<> written = game.Tape()->WriteRing(folder.File("ring.jsonl"));
    ASSERT_TRUE(written) << written.error;
    const Outcome replay = Replay("ring.jsonl");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    EXPECT_THAT(replay.out, testing::HasSubstr("300 frames, final checksum "));
    EXPECT_THAT(replay.out, testing::HasSubstr("none recorded at the end (the game crashed or wrote its ring)"));

    // A ring that went round has lost the game's start.
    std::string text = Text("ring.jsonl");
    // Imitates a wrapped ring by editing the tape instead of playing long enough to wrap one. 15
    // is the length of the text searched for, so the 0 is replaced together with its key.
    text.replace(text.find("\"first_frame\":0"), 15, "\"first_frame\":12");
    TestSupport::WriteBytes(folder.File("tail.jsonl"), text);
    const Outcome tail = Replay("tail.jsonl");
    EXPECT_EQ(tail.exitCode, 2);
    EXPECT_EQ(tail.err, folder.File("tail.jsonl").string() +
                            ": holds the last minutes of a longer game, from frame 12: the world at that frame is not "
                            "in it, so it cannot be played back. Read it as text; record with --record FILE from the "
                            "start for a replay.\n");
}

// Runs in the child process of a death test. Setup failures exit with code 1, which KilledBySignal
// does not accept, so they show up as a failed test and not as a crash that went to plan.
[[noreturn]] void CrashWindowedGame(const App::GameOptions& options)
{
    App::Game game(options);
    if (!game.Start())
        std::exit(1);
    std::ostringstream out, err;
    if (App::AttachTape(game, options, std::nullopt, true, out, err))
        std::exit(1);
    // Set once before the first step, so the tape gets a single stick line at frame 0. The 90
    // frames that follow pass one checksum, at frame 60.
    game.Tape()->Stick({0, 1});
    for (int frame = 0; frame < 90; ++frame)
        game.Step(1.0f / 60.0f);
    std::raise(SIGABRT);
    // Reached only if the signal did not end the process; it keeps the promise of noreturn.
    std::exit(1);
}

// What a windowed game does when it dies of a signal, with its ring written where it was started.
TEST_F(ReplayTapeTest, AFatalSignalWritesTheRingBeforeTheGameDies)
{
    const std::filesystem::path before = std::filesystem::current_path();
    // The crash file goes to the current directory, which the child process inherits. EXPECT_EXIT
    // is not fatal, so the old directory is put back even when the check fails.
    std::filesystem::current_path(folder.Path());
    // The text is matched against what the child wrote to stderr.
    EXPECT_EXIT(CrashWindowedGame(Options()), testing::KilledBySignal(SIGABRT),
                "The game crashed: the replay of its last minutes is in gravekeeper-crash-");
    std::filesystem::current_path(before);

    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().starts_with("gravekeeper-crash-"))
            written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    const std::string text = TestSupport::ReadBytes(written[0]);
    EXPECT_THAT(text, testing::HasSubstr("{\"f\":0,\"stick\":[0,1]}\n{\"f\":60,\"sum\":"));
    // The end line carries null because the game died before any Finish; the file must still read
    // as a valid recording.
    EXPECT_THAT(text, testing::EndsWith("{\"f\":90,\"end\":null}\n"));
    const auto read = App::Replay::Read(written[0]);
    EXPECT_TRUE(read) << read.error;
}

TEST_F(ReplayTapeTest, ARecordingThatCannotBeWrittenStopsTheGameBeforeItStarts)
{
    App::GameOptions options = Options();
    // The folder "missing" is never created, so opening the file fails with the system's own
    // message, which the error has to pass on.
    options.recordPath = (folder.Path() / "missing" / "a.jsonl").string();
    App::Game game(options);
    const Engine::Result<> started = game.Start();
    ASSERT_TRUE(started) << started.error;
    std::ostringstream out, err;
    EXPECT_EQ(App::AttachTape(game, options, std::nullopt, false, out, err), 2);
    EXPECT_EQ(err.str(), options.recordPath + ": cannot write the replay there (No such file or directory)\n");
    // A failed attach must leave no tape behind, since callers such as Play decide by this pointer
    // whether there is one to finish.
    EXPECT_EQ(game.Tape(), nullptr);
}

// A restart between frames throws the world away and starts a fresh save: the replay restarts at the same frame.
TEST_F(ReplayTapeTest, ARestartIsReplayedAtItsFrame)
{
    App::GameOptions options = Options();
    options.drive = "reckless";
    options.recordPath = folder.File("a.jsonl").string();
    {
        App::Game game(options);
        const Engine::Result<> started = game.Start();
        ASSERT_TRUE(started) << started.error;
        std::ostringstream out, err;
        ASSERT_FALSE(App::AttachTape(game, options, std::nullopt, false, out, err));
        for (int frame = 0; frame < 800; ++frame) {
            // Frames 0 to 699 have been stepped by now, so the restart stands on the tape at frame
            // 700, ahead of that frame's step. The count goes on across it: the replay reports 800
            // frames, not 100.
            if (frame == 700) {
                const Engine::Result<> restarted = game.Restart();
                ASSERT_TRUE(restarted) << restarted.error;
            }
            game.Step(1.0f / 60.0f);
            game.Commit();
        }
        ASSERT_EQ(game.Tape()->Finish(game, 0), 0);
    }
    EXPECT_THAT(Text("a.jsonl"), testing::HasSubstr("{\"f\":700,\"restart\":true}\n"));
    const Outcome replay = Replay("a.jsonl");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
    // Cuts the final checksum out of the tape: 7 is the length of "end":" and the 16 characters
    // after it are the checksum. The search runs from the back because the end line comes last.
    EXPECT_THAT(replay.out, testing::EndsWith("800 frames, final checksum " +
                                              Text("a.jsonl").substr(Text("a.jsonl").rfind("\"end\":\"") + 7, 16) +
                                              ", as recorded.\n"));
}

TEST_F(ReplayTapeTest, AnAutopilotGameReplaysWithTheAutopilot)
{
    App::GameOptions options = Options();
    options.autoplay = true;
    options.recordPath = folder.File("a.jsonl").string();
    options.frames = 900;
    ASSERT_EQ(Play(options).exitCode, 0);
    EXPECT_THAT(Text("a.jsonl"), testing::HasSubstr("\"autopilot\":true"));
    // Replay passes no autoplay option, so only the tape can tell it that the autopilot was
    // playing.
    const Outcome replay = Replay("a.jsonl");
    EXPECT_EQ(replay.exitCode, 0) << replay.out;
}

} // namespace
