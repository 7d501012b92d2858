/*
 * Checks where a run's messages end up while an App::RunLog lives: in the captured terminal
 * streams, in the log file, or in both. WriteOneOfEach sends lines through Engine::Log and through
 * std::cout and std::cerr, and FileLines reads the file back without its times. The RunLog objects
 * sit in inner blocks, because their destructors write the closing line and put the sink and
 * streams back. Captures therefore start before such a block and are read after it.
 */
#include "app/RunLog.h"

#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Cuts the first nine characters, which hold the time and differ from run to run. A line of nine
// characters or fewer is kept whole, since substr would throw on one shorter than nine.
std::vector<std::string> FileLines(const std::filesystem::path& path)
{
    std::istringstream text(TestSupport::ReadBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.size() > 9 ? line.substr(9) : line); // without the time
    return lines;
}

// Uses both routes a line can take, the log with its levels and the plain streams. The order
// matters: the file is later compared with these five lines in sequence.
void WriteOneOfEach()
{
    Engine::Log::Info("bullet received");
    Engine::Log::Warning("No display found: playing headless with the autopilot.");
    Engine::Log::Error("[Game] The save file \"x\" holds entries that could not be restored");
    std::cout << "Gravekeeper headless run: 60 frames\n";
    std::cerr << "   50% (300 of 600 frames)\n";
    // std::cout may hold its text in a buffer, while std::cerr writes out after every output and
    // needs no flush.
    std::cout.flush();
}

} // namespace

// The terminal shows warnings and errors, --verbose adds information, --quiet leaves what the run prints itself;
// the file gets every line, whatever the terminal shows.
TEST(RunLog, TheTerminalShowsLevelsByTheOptionsAndTheFileGetsEveryLine)
{
    struct Case {
        bool quiet, verbose;
        std::vector<std::string> terminalLevels;
    };
    // The last row settles the conflict: with both options set, quiet wins and no level is shown.
    const Case cases[] = {
        {false, false, {"[warning]", "[error]"}},
        {false, true, {"[info]", "[warning]", "[error]"}},
        {true, false, {}},
        {true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << ", verbose " << c.verbose);
        TestSupport::TempFolder folder;
        App::GameOptions options;
        options.quiet = c.quiet;
        options.verbose = c.verbose;
        std::filesystem::path path;
        // Both captures have to start before the RunLog is built, so that whatever it prints from
        // construction to destruction is caught.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            App::RunLog log(options, folder.Path());
            WriteOneOfEach();
            // Expected for all four option pairs: a message hidden from the terminal is still
            // counted.
            EXPECT_EQ(log.Errors(), 1u);
            EXPECT_EQ(log.Warnings(), 1u);
            path = log.FilePath();
        }
        // Read only after the block above has closed, or the closing line would be missing from
        // the output.
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(path, folder.File(App::RunLog::kFileName));
        const std::string closing = "  log: " + path.string() + " (1 errors, 1 warnings)";
        EXPECT_EQ(out, "Gravekeeper headless run: 60 frames\n" + closing + "\n") << "the summary's last line";
        EXPECT_THAT(err, testing::HasSubstr("   50% (300 of 600 frames)\n")) << "the run's own lines pass";
        for (const char* level : {"[info]", "[warning]", "[error]"}) {
            const bool shown = std::find(c.terminalLevels.begin(), c.terminalLevels.end(), level) !=
                               c.terminalLevels.end();
            // Works both ways: a listed level has to appear and an unlisted one has to be absent.
            EXPECT_EQ(err.find(level) != std::string::npos, shown) << level << " in:\n" << err;
        }
        // ElementsAre wants exactly these lines in this order, so a line written twice, as well as
        // a lost one, fails the test. Lines from the plain streams carry no level.
        EXPECT_THAT(FileLines(path),
                    testing::ElementsAre("[info] bullet received",
                                         "[warning] No display found: playing headless with the autopilot.",
                                         "[error] [Game] The save file \"x\" holds entries that could not be restored",
                                         "Gravekeeper headless run: 60 frames", "   50% (300 of 600 frames)",
                                         closing));
    }
}

// Tests read the log through sinks of their own; a run's log in place changes nothing of what they read, and it
// gives the sink and the streams back when it ends.
TEST(RunLog, CapturesOnTopStillReadTheExactLinesAndTheRunGivesEverythingBack)
{
    TestSupport::TempFolder folder;
    Engine::ILogSink* before = Engine::Log::Sink();
    std::streambuf* coutBefore = std::cout.rdbuf();
    testing::internal::CaptureStdout();
    {
        App::GameOptions options;
        options.quiet = true;
        App::RunLog log(options, folder.Path());
        // Declared after the RunLog and so destroyed before it: the sinks are taken off in the
        // reverse order of their placing, which lets the RunLog restore the one it found.
        Engine::ScopedLogCapture capture;
        Engine::Log::Error("[Dump] exact text");
        Engine::Log::Info("corpse placed");
        EXPECT_THAT(capture.Errors(), testing::ElementsAre("[Dump] exact text"));
        EXPECT_THAT(capture.Infos(), testing::ElementsAre("corpse placed"));
    }
    // Called to end the capture; the text itself is not needed.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Engine::Log::Sink(), before);
    EXPECT_EQ(std::cout.rdbuf(), coutBefore);
}

TEST(RunLog, WithoutAWritableFolderTheRunGoesOnAndTheTerminalSaysWhy)
{
    TestSupport::TempFolder folder;
    // A plain file stands where the log's folder should be, so no file can be created beneath it.
    TestSupport::WriteBytes(folder.File("plain"), "x");
    App::GameOptions options;
    testing::internal::CaptureStderr();
    std::filesystem::path path;
    {
        App::RunLog log(options, folder.File("plain"));
        path = log.FilePath();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // An empty path is how a caller can tell that the run has no log file.
    EXPECT_TRUE(path.empty());
    EXPECT_THAT(err, testing::HasSubstr("[warning] [Log] Cannot write the log file \"" +
                                        (folder.File("plain") / App::RunLog::kFileName).string() + "\""));
}
