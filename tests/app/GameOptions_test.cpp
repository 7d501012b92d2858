/*
 * Feeds command lines to App::ParseCommandLine and checks the exit code, the text on stderr and
 * the options that come out. The tests go through Parse, which builds an argv, captures stderr
 * around the call and returns all three results in one Parsed. An empty exit code means the line
 * was accepted and the program may go on; a value means it has to stop with that code. Parse
 * starts from default options, so no case sees what an earlier one set.
 */
#include "app/GameOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    std::optional<int> exitCode;
    std::string printed; // CLI11 writes its errors to stderr
    App::GameOptions options;
};

Parsed Parse(std::vector<std::string> args)
{
    // The parser takes argv[0] as the program's name, so without this the first real argument
    // would be skipped.
    args.insert(args.begin(), "gravekeeper");
    // These pointers lead into the strings of args, so they are taken only after the insert, which
    // moves the strings, and args must stay unchanged until the parser returns.
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    Parsed parsed;
    // The capture has to be closed by GetCapturedStderr before another begins, so nothing between
    // the two may return early.
    testing::internal::CaptureStderr();
    parsed.exitCode = App::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), parsed.options);
    parsed.printed = testing::internal::GetCapturedStderr();
    return parsed;
}

} // namespace

// Every bad value stops the program with a line that names the option and what it takes, never with an
// exception or a run of a nonsensical length.
TEST(GameOptions, BadValuesStopWithAMessageNamingTheOption)
{
    // CLI11 ends its own errors with this line. The refusals of contradicting options further down
    // are compared without it.
    const std::string help = "Run with --help or --help-all for more information.\n";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The values fail in different ways: 99999999999999999999 does not fit in 64 bits, 12abc
    // starts as a valid number, and 1e300 is a valid double far above the limit.
    const Case cases[] = {
        {{"--bogus"}, "The following argument was not expected: --bogus\n"},
        {{"--frames", "-1"}, "--frames: expected a whole number from 1 to 600000000, got \"-1\"\n"},
        {{"--frames", "0"}, "--frames: expected a whole number from 1 to 600000000, got \"0\"\n"},
        {{"--frames", "99999999999999999999"},
         "--frames: expected a whole number from 1 to 600000000, got \"99999999999999999999\"\n"},
        {{"--frames", "12abc"}, "--frames: expected a whole number from 1 to 600000000, got \"12abc\"\n"},
        {{"--seconds", "abc"}, "--seconds: expected a number of seconds above 0, up to 10000000, got \"abc\"\n"},
        {{"--seconds", "0"}, "--seconds: expected a number of seconds above 0, up to 10000000, got \"0\"\n"},
        {{"--seconds", "nan"}, "--seconds: expected a number of seconds above 0, up to 10000000, got \"nan\"\n"},
        {{"--seconds", "1e300"},
         "--seconds: expected a number of seconds above 0, up to 10000000, got \"1e300\"\n"},
        {{"--warmup", "-1"}, "--warmup: expected a whole number from 0 to 600000000, got \"-1\"\n"},
        {{"--stress", "100000"}, "--stress: expected a whole number from 0 to 32, got \"100000\"\n"},
        {{"--save", ""}, "--save: expected a save file, got an empty text\n"},
        {{"reset", "--save", ""}, "--save: expected a save file, got an empty text\n"},
        {{"--level", ""}, "--level: expected a level file, got an empty text\n"},
        {{"--assets", ""}, "--assets: expected a folder, got an empty text\n"},
        {{"--seed", "-5"}, "--seed: expected a whole number from 0 to 9223372036854775807, got \"-5\"\n"},
        {{"--window", "720"},
         "--window: expected a width and a height in window points from 200 to 8192, such as 720x1280, got \"720\"\n"},
        {{"--window", "100x1280"},
         "--window: expected a width and a height in window points from 200 to 8192, such as 720x1280, got "
         "\"100x1280\"\n"},
        {{"--window", "720x-1280"},
         "--window: expected a width and a height in window points from 200 to 8192, such as 720x1280, got "
         "\"720x-1280\"\n"},
        {{"check"}, "files is required\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Parsed parsed = Parse(c.args);
        // Stops the test here, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.exitCode.has_value());
        EXPECT_NE(*parsed.exitCode, 0);
        EXPECT_EQ(parsed.printed, c.message + help);
    }
}

TEST(GameOptions, TheBoundsThemselvesAreAccepted)
{
    // The seed is the largest signed 64-bit number, 2^63 - 1. The 0.5 shows that seconds may be a
    // fraction; their lower bound, 0, is itself refused.
    Parsed parsed = Parse({"--headless", "--seconds", "0.5", "--seed", "9223372036854775807", "--warmup", "0",
                           "--stress", "32", "--report-memory"});
    EXPECT_FALSE(parsed.exitCode.has_value()) << parsed.printed;
    // Zero frames cannot be asked for, so 0 here means that no frame count was given.
    EXPECT_EQ(parsed.options.frames, 0);
    EXPECT_EQ(parsed.options.seconds, 0.5);
    EXPECT_EQ(parsed.options.stress, 32);
    EXPECT_EQ(parsed.options.seed, 9223372036854775807u);
    EXPECT_TRUE(parsed.options.reportMemory);
    // The frame bounds need command lines of their own, because --frames is refused next to
    // --seconds.
    EXPECT_EQ(Parse({"--frames", "600000000"}).options.frames, 600000000);
    EXPECT_EQ(Parse({"--frames", "1"}).options.frames, 1);
}

// One option of each pair used to be ignored without a word.
TEST(GameOptions, OptionsThatContradictEachOtherAreRefusedTogether)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frames", "10", "--seconds", "2"},
         "--frames and --seconds cannot be given together: a run stops after one of them.\n"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot needs a window: leave out --headless.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed parsed = Parse(c.args);
        // An empty optional never equals 2, so an accepted line fails here without a separate
        // check.
        EXPECT_EQ(parsed.exitCode, 2);
        EXPECT_EQ(parsed.printed, c.message);
    }
}

TEST(GameOptions, ResetTakesTheSaveBeforeOrAfterTheCommand)
{
    // The save option is read both ahead of the subcommand and among its own arguments, and must
    // end up in the same field.
    for (const auto& args : {std::vector<std::string>{"--save", "here.db", "reset", "--yes"},
                             std::vector<std::string>{"reset", "--save", "here.db", "--yes"},
                             std::vector<std::string>{"reset", "--yes", "--save", "here.db"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Parsed parsed = Parse(args);
        EXPECT_EQ(parsed.exitCode, std::nullopt) << parsed.printed;
        EXPECT_EQ(parsed.options.command, App::ECommand::Reset);
        EXPECT_EQ(parsed.options.savePath, "here.db");
        EXPECT_TRUE(parsed.options.yes);
    }
}

TEST(GameOptions, WindowSizeTakesBothSidesInEitherCaseOfTheCross)
{
    struct Case {
        std::string text;
        int width, height;
    };
    // The last case puts one side on each bound, 200 and 8192.
    for (const Case& c : {Case{"720x1280", 720, 1280}, Case{"1280X720", 1280, 720}, Case{"200x8192", 200, 8192}}) {
        Parsed parsed = Parse({"--window", c.text});
        EXPECT_FALSE(parsed.exitCode.has_value()) << parsed.printed;
        EXPECT_EQ(parsed.options.windowWidth, c.width) << c.text;
        EXPECT_EQ(parsed.options.windowHeight, c.height) << c.text;
    }
    EXPECT_EQ(Parse({}).options.windowWidth, 0) << "no option keeps the default";
}
