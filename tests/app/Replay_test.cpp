/*
 * Writes replay files into a temporary folder and reads them back through App::Replay::Read. The
 * first two tests build their text with the game's own HeaderText and FormatInput, so writer and
 * reader are held to one format. The last test feeds hand-written texts with one fault apiece and
 * compares the whole error message, line number included. A change to the wording or the format of
 * a replay therefore has to be matched here.
 */
#include "app/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>

#include <string>

namespace {

using App::Replay::EInput;
using App::Replay::Input;

// Builds a whole replay in memory: the header text first, then one line per input in the order
// given. FormatInput's result is passed to append as the length, so the text taken from the buffer
// does not depend on a terminator, and the one buffer can serve every input.
std::string Lines(const App::Replay::Header& header, const std::vector<Input>& inputs)
{
    std::string text = App::Replay::HeaderText(header);
    char line[App::Replay::kMaxLineLength];
    for (const Input& input : inputs)
        text.append(line, App::Replay::FormatInput(input, line));
    return text;
}

// What is written reads back bit for bit: floats a detour through double could round, texts JSON must escape.
TEST(ReplayFormat, ReadsBackWhatItWrote)
{
    TestSupport::TempFolder folder;
    App::Replay::Header header;
    // This is 2^53 + 1, the first positive whole number a double cannot hold. A reader that parsed
    // it as a double would give back 9007199254740992, and the seed comparison below would fail.
    header.seed = 9007199254740993ULL;
    header.level = "levels/a \"b\".json";
    header.stress = 2;
    header.autopilot = true;
    header.checksumEvery = 7;
    header.save.records = {{"best_score", 120}, {"score", -1}};
    // Covers an int, a float and texts, so the type of a value has to survive as well as the
    // value. The last text holds a line break: written unescaped, it would split its entry over
    // two lines of a format that keeps one object per line.
    header.save.entries = {{"Grave0", 3}, {"Grave0_DataType", std::string("System.Int32")}, {"x", 0.1f},
                   {"stack_1", std::string("Corpse,Corpse\n\u00e9")}};
    // Frames may repeat (0, 0 and 3, 3) but not fall, and the list has to finish with End, or Read
    // would refuse the file. The sum is set only for Checksum and End. -0.0f and 1e-7f are values
    // that a short decimal form would easily lose.
    const std::vector<Input> inputs = {
        {0, EInput::Size, 720, 1280, 0},
        {0, EInput::Stick, 0.70710677f, -0.0f, 0},
        {3, EInput::Stick, 1e-7f, 0.33333334f, 0},
        {3, EInput::Drop, 0, 0, 0},
        {4, EInput::Restart, 0, 0, 0},
        {5, EInput::Pause, 1, 0, 0},
        {5, EInput::AppPause, 0, 0, 0},
        {7, EInput::Checksum, 0, 0, 0x0123456789abcdefULL},
        {9, EInput::End, 1, 0, 0xfedcba9876543210ULL},
    };
    TestSupport::WriteBytes(folder.File("a.jsonl"), Lines(header, inputs));

    auto read = App::Replay::Read(folder.File("a.jsonl"));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read->header.seed, header.seed);
    EXPECT_EQ(read->header.level, header.level);
    EXPECT_EQ(read->header.stress, 2);
    EXPECT_TRUE(read->header.autopilot);
    EXPECT_EQ(read->header.checksumEvery, 7);
    EXPECT_EQ(read->header.save, header.save);
    // Stops the test on a different count, because the loop below indexes both lists by the same
    // i.
    ASSERT_EQ(read->inputs.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read->inputs[i].frame, inputs[i].frame);
        EXPECT_EQ(read->inputs[i].kind, inputs[i].kind);
        // Compares the bits, since -0.0f == 0.0f holds for floats: a lost minus sign would pass a
        // plain comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read->inputs[i].x), std::bit_cast<std::uint32_t>(inputs[i].x));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read->inputs[i].y), std::bit_cast<std::uint32_t>(inputs[i].y));
        EXPECT_EQ(read->inputs[i].sum, inputs[i].sum);
    }
}

// An End with x at 0 is written as null in place of a sum, while the End with x at 1 in the test
// above carries its 16 hex digits. The default header is used here, so its values have to be ones
// that Read accepts.
TEST(ReplayFormat, ACrashTailEndsWithoutAChecksum)
{
    TestSupport::TempFolder folder;
    TestSupport::WriteBytes(folder.File("a.jsonl"), Lines({}, {{4, EInput::End, 0, 0, 0}}));
    auto read = App::Replay::Read(folder.File("a.jsonl"));
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read->inputs.back().x, 0);
    const std::string text = TestSupport::ReadBytes(folder.File("a.jsonl"));
    // The last line holds a single opening brace, so searching backwards for one finds where that
    // line starts.
    EXPECT_EQ(text.substr(text.rfind('{')), "{\"f\":4,\"end\":null}\n");
}

TEST(ReplayFormat, ReportsTheLineAtFaultAndWhatItExpected)
{
    const std::string header =
        "{\"gravekeeper_replay\":1,\"seed\":1,\"level\":\"\",\"stress\":0,\"autopilot\":false,\"checksum_every\":60}\n";
    // Closes the broken replays properly, so that a missing end is not what gets reported. Its
    // frame 9 is not below any frame used before it, which keeps the frame order valid too.
    const std::string end = "{\"f\":9,\"end\":\"0000000000000001\"}\n";
    struct Case {
        const char* name;
        std::string text;
        // Starts with the number of the faulty line; the path and a colon are put in front when
        // the messages are compared.
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "1: the file is empty; a replay starts with its header line"},
        {"not json", "hello\n", "1: not a JSON object; every line of a replay is one"},
        {"another file", "{\"seed\":1}\n", "1: not a replay of the game: the first line lacks \"gravekeeper_replay\""},
        {"newer version", "{\"gravekeeper_replay\":2}\n", "1: replay format version 2; this game reads version 1 only"},
        {"no interval", "{\"gravekeeper_replay\":1,\"seed\":1,\"level\":\"\",\"stress\":0,\"autopilot\":false,"
                        "\"checksum_every\":0}\n",
         "1: \"checksum_every\" must be a whole number above 0"},
        {"cut short", header + "{\"f\":1,\"drop\":true}\n",
         "2: the replay stops before its \"end\" line (was the game killed while it wrote?)"},
        {"backwards", header + "{\"f\":5,\"drop\":true}\n{\"f\":4,\"drop\":true}\n" + end,
         "3: frame 4 comes after frame 5; inputs are in frame order"},
        {"no frame", header + "{\"drop\":true}\n" + end, "2: an input without its frame \"f\" (a whole number from 0)"},
        {"unknown", header + "{\"f\":1,\"jump\":true}\n" + end,
         "2: an input of no known kind (stick, drop, restart, pause, app_pause, size, sum, end)"},
        {"bad stick", header + "{\"f\":1,\"stick\":[1]}\n" + end, "2: the \"stick\" of this line cannot be read"},
        {"bad sum", header + "{\"f\":1,\"sum\":\"12\"}\n" + end, "2: the \"sum\" of this line cannot be read"},
        {"late entry", header + "{\"f\":1,\"drop\":true}\n{\"entry\":\"a\",\"int\":1}\n" + end,
         "3: a save entry after the first input; entries come right after the header"},
        {"late record", header + "{\"f\":1,\"drop\":true}\n{\"record\":\"a\",\"value\":1}\n" + end,
         "3: a record after the first input; records come right after the header"},
        {"bad record", header + "{\"record\":\"a\",\"value\":1.5}\n" + end,
         "2: a record needs its \"record\" name and a whole number \"value\""},
        {"untyped entry", header + "{\"entry\":\"a\"}\n" + end,
         "2: the save entry \"a\" has no \"int\", \"float\" or \"text\""},
        {"after the end", header + end + "{\"f\":9,\"drop\":true}\n",
         "3: a line after \"end\"; the end is the last line"},
    };
    TestSupport::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder.File("bad.jsonl");
        TestSupport::WriteBytes(path, c.text);
        const auto read = App::Replay::Read(path);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.error, path.string() + ":" + c.error);
    }
    // No line was read here, so the message has the path but no line number.
    const auto missing = App::Replay::Read(folder.File("missing.jsonl"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, folder.File("missing.jsonl").string() + ": cannot open the replay (does the file exist?)");
}

} // namespace
