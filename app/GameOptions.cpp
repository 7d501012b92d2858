/*
 * Turns an argument vector into the settings structs, using CLI11 for the parsing and small
 * validators for the wording of the errors. Each option is bound to a field of the caller's
 * struct, so a field whose option is absent keeps its default. Validators judge the raw text
 * first, then the value is stored, and rules that span several options are checked by hand once
 * parsing has succeeded. Both parse functions return an exit code when the program should stop,
 * even if that code is 0, and nullopt when it should go on.
 */
#include "app/GameOptions.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>

namespace App {

namespace {

// A bound far beyond any run anyone would wait for, and small enough that frame counts stay exact.
constexpr double kMaxSeconds = 1e7;

// The largest stress level measured (README); each yard holds some 1,250 items and their nodes.
constexpr std::int64_t kMaxStressYards = 32;

// CLI11's own range checks print the largest double there is; these say what is wanted.
CLI::Validator WholeNumberUpTo(std::int64_t most, std::int64_t least = 0)
{
    // CLI11 takes an empty result as acceptance and other text as the error to print. The bounds
    // are captured by value because the validator outlives this call.
    return CLI::Validator(
        [most, least](std::string& text) -> std::string {
            std::size_t used = 0;
            long long value = 0;
            try {
                // stoll stops quietly at the first character it cannot use and reports how many it
                // read. It throws when there is no number at all or when the number does not fit.
                value = std::stoll(text, &used);
            } catch (const std::exception&) {
                // A successful parse reads at least one character, so 0 can stand for failure in
                // the test below.
                used = 0;
            }
            // Comparing the characters read with the text's length refuses trailing junk: "12x"
            // reads 2 of 3 characters and fails, though stoll itself returns 12.
            if (used == 0 || used != text.size() || value < least || value > most)
                return "expected a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                       ", got \"" + text + "\"";
            return {};
        },
        std::to_string(least) + ".." + std::to_string(most));
}

// An empty path used to fall back on the default without a word.
CLI::Validator NotEmpty(const char* what)
{
    // Only the pointer is captured, so the description must live as long as the validator does.
    // The callers pass string literals.
    return CLI::Validator(
        [what](std::string& text) -> std::string {
            if (text.empty())
                return std::string("expected ") + what + ", got an empty text";
            return {};
        },
        "PATH");
}

// Like WholeNumberUpTo, but for fractions: 0.5 passes while 0 does not, the lower bound being
// exclusive.
CLI::Validator SecondsUpTo(double most)
{
    return CLI::Validator(
        [most](std::string& text) -> std::string {
            std::size_t used = 0;
            double value = -1;
            try {
                value = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // stod also accepts "inf" and "nan". A NaN is neither <= 0 nor > most, so without the
            // isfinite test it would pass as a valid length.
            if (used == 0 || used != text.size() || !std::isfinite(value) || value <= 0 || value > most)
                return "expected a number of seconds above 0, up to " +
                       std::to_string(static_cast<long long>(most)) + ", got \"" + text + "\"";
            return {};
        },
        "SECONDS");
}

CLI::Validator WindowSize()
{
    // The two sides parsed here are thrown away; the parse only decides whether the text is
    // acceptable. The --window callback parses it again to store them.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int width = 0, height = 0;
            if (!ParseWindowSize(text, width, height))
                return "expected a width and a height in window points from " + std::to_string(kMinWindowSide) +
                       " to " + std::to_string(kMaxWindowSide) + ", such as 720x1280, got \"" + text + "\"";
            return {};
        },
        "WxH");
}

} // namespace

// Splits at the first x: "720x1280" has it at index 3, giving "720" and "1280". A second x, as in
// "720x1280x2", lands in the height's text and is refused there as a non-digit.
bool ParseWindowSize(const std::string& text, int& width, int& height)
{
    const std::size_t cross = text.find_first_of("xX");
    // Both sides need at least one digit, because stoi below throws on an empty string.
    if (cross == std::string::npos || cross == 0 || cross + 1 >= text.size())
        return false;
    auto side = [](const std::string& digits, int& out) {
        // Five digits cannot overflow an int, so stoi cannot throw for range. Requiring digits
        // alone also turns away signs and spaces, which stoi would accept.
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(digits);
        return out >= kMinWindowSide && out <= kMaxWindowSide;
    };
    // Parsed into locals first, so that a good width with a bad height leaves the caller's values
    // untouched.
    int w = 0, h = 0;
    if (!side(text.substr(0, cross), w) || !side(text.substr(cross + 1), h))
        return false;
    width = w;
    height = h;
    return true;
}

std::optional<int> ParseCommandLine(int argc, char** argv, GameOptions& options)
{
    CLI::App app{"Gravekeeper: carry the corpses to their graves before the zombies get you."};
    app.set_help_all_flag("--help-all", "Every option of every command");

    auto addPlayOptions = [&options](CLI::App& target) {
        target.add_flag("--headless", options.headless, "Run without a window");
        target.add_flag("--autoplay", options.autoplay, "Let a bot steer the gravekeeper");
        // 0 frames or seconds used to play the default run.
        target.add_option("--frames", options.frames, "Stop after this many frames")
            ->check(WholeNumberUpTo(static_cast<std::int64_t>(kMaxSeconds * 60), 1));
        // Unlike --frames, 0 is allowed here, as it simply means no warm-up. The upper bound is
        // 1e7 seconds at 60 frames each, or 600,000,000 frames.
        target.add_option("--warmup", options.warmup, "Run this many frames first, left out of the frame times")
            ->check(WholeNumberUpTo(static_cast<std::int64_t>(kMaxSeconds * 60)));
        target.add_option("--seconds", options.seconds, "Stop after this many simulated seconds")
            ->check(SecondsUpTo(kMaxSeconds));
        // The field is unsigned, but the validator compares signed 64-bit numbers, so seeds stop
        // at the largest signed value.
        target.add_option("--seed", options.seed, "Seed of the run: the same seed and save give the same run")
            ->check(WholeNumberUpTo(std::numeric_limits<std::int64_t>::max()));
        target.add_option("--level", options.levelPath, "Level file to play (scene data, JSON)")
            ->check(NotEmpty("a level file"));
        target.add_option("--stress", options.stress,
                          "Play a generated stress level of this many yards (each one a graveyard with big racks)")
            ->check(WholeNumberUpTo(kMaxStressYards));
        target.add_option("--screenshot", options.screenshotPath, "Write a PNG of the last frame (needs a window)")
            ->check(NotEmpty("a PNG file to write"));
        target
            .add_option_function<std::string>(
                "--window",
                [&options](const std::string& text) {
                    // The result can be ignored: the WindowSize check has already accepted this
                    // text by the time the callback runs.
                    ParseWindowSize(text, options.windowWidth, options.windowHeight);
                },
                "Window size in points, such as 720x1280 for a phone held upright (default 1280x720)")
            ->check(WindowSize());
        target.add_flag("--quiet", options.quiet, "Print only the summary");
        target.add_option("--kill-after-commit", options.killAfterCommit,
                          "Crash tests: kill the process with SIGKILL right after its Nth commit to the save")
            ->check(CLI::NonNegativeNumber);
        target.add_flag("--report-memory", options.reportMemory,
                        "Headless: print the memory in use after the first simulated minute and at the end");
    };
    auto addOutputOptions = [&options](CLI::App& target) {
        target.add_option("--volume", options.volume, "Sound volume in percent (M mutes, - and + change it)")
            ->check(CLI::Range(0, 100));
        target.add_flag("--verbose", options.verbose, "Also print the information lines (always in the log file)");
    };
    // Replays.
    app.add_option("--record", options.recordPath, "Record the game's input and world checksums into this file");
    app.add_option("--replay", options.replayPath,
                   "Play a recorded game back (its seed, level and save) and compare the world checksums");
    // The bound is shifted as a 64-bit value, since shifting a plain int by 40 would be undefined.
    // Starting at 1 rules out an interval of 0 frames.
    app.add_option("--checksum-every", options.checksumEvery, "Frames between the world checksums a recording keeps")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
    app.add_option("--drive", options.drive, "A scripted player steers the recording: careful or reckless")
        ->check(CLI::IsMember({"careful", "reckless"}));
    app.add_option("--save", options.savePath, "Save file (SQLite); default under the user's data folder")
        ->check(NotEmpty("a save file"));
    app.add_option("--assets", options.assetsPath, "Folder of the game's assets")->check(NotEmpty("a folder"));
    // These options belong to the app itself and not to a subcommand, so playing needs no command
    // word.
    addPlayOptions(app);
    addOutputOptions(app);

    CLI::App* check = app.add_subcommand("check", "Validate scene files and exit non-zero on errors");
    // Required only once "check" has been given; a plain run is not asked for files.
    check->add_option("files", options.checkFiles, "Scene or template files")->required();

    CLI::App* reset = app.add_subcommand("reset", "Start a fresh save (asks first)");
    reset->add_flag("--yes,-y", options.yes, "Do not ask");
    // Writes the same field as the app's own --save, so later code has one place to look for the
    // path.
    reset->add_option("--save", options.savePath, "Save file to reset; default under the user's data folder")
        ->check(NotEmpty("a save file"));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help arrives here as an exception too. exit() prints the help or the error
        // and returns the matching code, 0 for help.
        return app.exit(error);
    }
    // Given together, one of each pair used to be ignored without a word.
    if (options.frames > 0 && options.seconds > 0) {
        // Both fields default to 0 and both validators refuse 0, so two values above 0 mean that
        // both options were given.
        fmt::print(stderr, "--frames and --seconds cannot be given together: a run stops after one of them.\n");
        return 2;
    }
    if (options.headless && !options.screenshotPath.empty()) {
        fmt::print(stderr, "--screenshot needs a window: leave out --headless.\n");
        return 2;
    }
    if (!options.recordPath.empty() && !options.replayPath.empty()) {
        fmt::print(stderr, "--record and --replay cannot be given together: a replay is checked against its own "
                           "recording.\n");
        return 2;
    }
    // The scripted player needs a recording to steer, and the autoplay bot would compete with it
    // for the controls.
    if (!options.drive.empty() && (options.recordPath.empty() || options.autoplay)) {
        fmt::print(stderr, "--drive steers a recording in the player's place: give --record FILE, and no "
                           "--autoplay.\n");
        return 2;
    }
    // With neither subcommand the command keeps its default, Play. If both were parsed, check wins
    // by being tested first.
    if (check->parsed())
        options.command = ECommand::Check;
    else if (reset->parsed())
        options.command = ECommand::Reset;
    return std::nullopt;
}

std::optional<int> ParseSaveCheckCommandLine(int argc, char** argv, SaveCheckOptions& options)
{
    CLI::App cli{"Checks that a Gravekeeper save can be restored as it stands."};
    auto* saveOption = cli.add_option("--save", options.savePath, "The save file to check");
    // Writing the closed level needs no save, so the two options exclude each other.
    cli.add_option("--closed-level", options.closedLevelPath,
                   "Write a copy of the level without spawners, zombies or dumps that take corpses, and stop")
        ->excludes(saveOption);
    cli.add_option("--level", options.levelPath, "Level the save belongs to (default: the game's level)");
    cli.add_option("--assets", options.assetsPath, "Folder of the game's assets");
    cli.add_option("--counts", options.countsPath, "Dump counts of the previous check; rewritten with this one's");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 has different codes for different errors; they are folded into 2 here, while help
        // keeps 0.
        return cli.exit(error) == 0 ? 0 : 2;
    }
    // --save cannot be marked as required in CLI11, because --closed-level stands in for it. The
    // need for one of the two is checked here instead.
    if (options.closedLevelPath.empty() && options.savePath.empty()) {
        fmt::print(stderr, "--save is required\n{}", cli.help());
        return 2;
    }
    return std::nullopt;
}

} // namespace App
