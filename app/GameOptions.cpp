#include "app/GameOptions.h"

#include <CLI/CLI.hpp>

namespace App {

std::optional<int> ParseCommandLine(int argc, char** argv, GameOptions& options)
{
    CLI::App app{"Gravekeeper: carry the corpses to their graves before the zombies get you."};
    app.set_help_all_flag("--help-all", "Every option of every command");

    auto addPlayOptions = [&options](CLI::App& target) {
        target.add_flag("--headless", options.headless, "Run without a window");
        target.add_flag("--autoplay", options.autoplay, "Let a bot steer the gravekeeper");
        target.add_option("--frames", options.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
        target.add_option("--warmup", options.warmup, "Run this many frames first, left out of the frame times")
            ->check(CLI::NonNegativeNumber);
        target.add_option("--seconds", options.seconds, "Stop after this many simulated seconds")
            ->check(CLI::NonNegativeNumber);
        target.add_option("--seed", options.seed, "Seed of the run: the same seed and save give the same run");
        target.add_option("--level", options.levelPath, "Level file to play (scene data, JSON)");
        target.add_option("--stress", options.stress,
                          "Play a generated stress level of this many yards (each one a graveyard with big racks)")
            ->check(CLI::NonNegativeNumber);
        target.add_option("--screenshot", options.screenshotPath, "Write a PNG of the last frame (needs a window)");
        target.add_flag("--quiet", options.quiet, "Print only the summary");
    };
    app.add_option("--save", options.savePath, "Save file (SQLite); default under the user's data folder");
    app.add_option("--assets", options.assetsPath, "Folder of the game's assets");
    addPlayOptions(app);

    CLI::App* check = app.add_subcommand("check", "Validate scene files and exit non-zero on errors");
    check->add_option("files", options.checkFiles, "Scene or template files")->required();

    CLI::App* reset = app.add_subcommand("reset", "Start a fresh save (asks first)");
    reset->add_flag("--yes,-y", options.yes, "Do not ask");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    if (check->parsed())
        options.command = ECommand::Check;
    else if (reset->parsed())
        options.command = ECommand::Reset;
    return std::nullopt;
}

} // namespace App
