/*
 * Writes log lines to files in a temporary folder and reads them back from disk. The tests cover
 * the line format, emptying an old file on opening, moving a full file aside and the error for a
 * path that cannot be opened. Reading happens while the log is still open, so what a test sees
 * depends on what has been flushed by then.
 */
#include "engine/core/LogFile.h"

#include "engine/scene/Scene.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The file's lines without their times.
std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::istringstream text(TestSupport::ReadBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_search(line, std::regex("^\\d\\d:\\d\\d:\\d\\d "))) << line;
        // Drops the eight characters of the time and the space after them.
        lines.push_back(line.substr(9));
    }
    return lines;
}

} // namespace

TEST(LogFile, WritesEveryLineWithItsLevelAndContextAndEmptiesTheFileWhenOpened)
{
    TestSupport::TempFolder folder;
    const auto path = folder.File("logs/gravekeeper.log");
    std::filesystem::create_directories(path.parent_path());
    // Content left from before, which must be gone once the log is opened.
    TestSupport::WriteBytes(path, "the last run's lines\n");
    Engine::Scene scene;
    Engine::Node& grave = scene.CreateNode("Grave0");
    auto opened = Engine::LogFile::Open(path);
    ASSERT_TRUE(opened) << opened.error;
    auto& file = opened.value;
    file->Write(Engine::ELogLevel::Info, "bullet received", nullptr);
    file->Write(Engine::ELogLevel::Warning, "No display found", nullptr);
    // The node given as context adds "(in Grave0)" to the line; the two calls above pass none and
    // get no such ending.
    file->Write(Engine::ELogLevel::Error, "[Dump] no slot", &grave);
    // Warnings and errors are on disk at once, so that a killed game keeps them.
    EXPECT_THAT(Lines(path), testing::ElementsAre("[info] bullet received", "[warning] No display found",
                                                  "[error] [Dump] no slot (in Grave0)"));
    file->WriteLine("Gravekeeper headless run: 60 frames");
    // This line carries no level, so it is flushed explicitly before the file is read again.
    file->Flush();
    EXPECT_EQ(Lines(path).back(), "Gravekeeper headless run: 60 frames");
}

// Past its bound the file moves aside and starts afresh: a run of any length leaves at most two bounds.
TEST(LogFile, PastItsBoundTheFileMovesAsideAndStartsAfresh)
{
    TestSupport::TempFolder folder;
    const auto path = folder.File("gravekeeper.log");
    auto opened = Engine::LogFile::Open(path, 1000);
    ASSERT_TRUE(opened) << opened.error;
    auto& file = opened.value;
    // A hundred lines of about 25 bytes make some 2500 bytes, more than two files of 1000 can
    // hold. The file therefore moves aside more than once and the earliest lines are gone at the
    // end.
    for (int i = 0; i < 100; ++i)
        file->Write(Engine::ELogLevel::Error, "line " + std::to_string(i), nullptr);
    const auto moved = folder.File("gravekeeper.log.1");
    EXPECT_LE(std::filesystem::file_size(path), 1000u);
    EXPECT_LE(std::filesystem::file_size(moved), 1000u);
    EXPECT_EQ(Lines(path).back(), "[error] line 99");
    const auto older = Lines(moved);
    ASSERT_FALSE(older.empty());
    EXPECT_EQ(Lines(path).front(), "[error] line " + std::to_string(100 - Lines(path).size()));
    EXPECT_EQ(older.back(), "[error] line " + std::to_string(99 - Lines(path).size())) << "no line lost between";
}

TEST(LogFile, AFileThatCannotBeWrittenIsRefusedWithItsPath)
{
    TestSupport::TempFolder folder;
    // A plain file stands where the path needs a folder, so opening fails with the system's "Not a
    // directory" text.
    TestSupport::WriteBytes(folder.File("plain"), "x");
    const auto path = folder.File("plain") / "gravekeeper.log";
    const auto opened = Engine::LogFile::Open(path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, "[Log] Cannot write the log file \"" + path.string() +
                                "\" (Not a directory); lines go to the terminal only.");
}
