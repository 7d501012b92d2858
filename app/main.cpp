/*
 * Turns the command line into one of three jobs: checking files, resetting the save, or playing
 * the game in a window or headless. The first two return before any log, replay or game exists.
 * For play, the options are settled first, then the game is built and started, then the autopilot
 * and the tape are attached, and only then does the run begin. A failed start exits with 2 and an
 * exception during the run with 3.
 */
#include "app/CheckCommand.h"
#include "app/Game.h"
#include "app/GameOptions.h"
#include "app/HeadlessRun.h"
#include "app/ReplayTape.h"
#include "app/ResetSave.h"
#include "app/RunLog.h"
#include "app/WindowedRun.h"
#include "engine/core/Heap.h"
#include "engine/core/Log.h"
#include "engine/prefs/SqlitePreferenceStore.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "gameplay/GameComponents.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int Check(const App::GameOptions& options)
{
    return App::CheckFiles(options.checkFiles, App::Game::FindAssets(options.assetsPath), std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv)
{
    Engine::Heap::Configure();
    App::GameOptions options;
    // Tests whether a code is present, not its value, so an exit code of 0 also ends the process
    // here.
    if (auto exitCode = App::ParseCommandLine(argc, argv, options))
        return *exitCode;
    if (options.command == App::ECommand::Check)
        return Check(options);
    if (options.command == App::ECommand::Reset)
        return App::ResetSave(options, std::cin, std::cout, std::cerr);
    // Every line of the run, from the save's opening to the summary, also goes to the log file beside the save.
    App::RunLog runLog(options, App::RunLog::FolderFor(options));
    std::optional<App::Replay::Recording> recording;
    if (auto exitCode = App::PrepareReplay(options, recording, std::cerr))
        return *exitCode;

    bool windowed = !options.headless && App::DisplayAvailable();
    if (!options.headless && !windowed) {
        Engine::Log::Warning("No display found: playing headless with the autopilot.");
        if (!options.screenshotPath.empty())
            Engine::Log::Warning("No screenshot is written without a window: " + options.screenshotPath);
        // Both options change before the game is built from them, and the autopilot step below
        // reads autoplay again.
        options.headless = true;
        options.autoplay = true;
    }

    App::Game game(options);
    // The save must be chosen before Start, and read here because the recording is moved away into
    // AttachTape later.
    if (recording)
        game.PlayOnSave(recording->header.save);
    try {
        // Start can fail by returning an error or by throwing; both end with exit code 2.
        if (Engine::Result<> started = game.Start(); !started) {
            std::cerr << started.error << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "The game could not start: " << e.what() << "\n";
        return 2;
    }
    for (const auto& notice : game.Notices())
        Engine::Log::Warning(notice);
    // EnableAutopilot is called only when autoplay is set, and its failure costs a warning, not
    // the run.
    if (options.autoplay && !App::EnableAutopilot(game))
        Engine::Log::Warning("The level has no player and joystick for the autopilot; it stays off.");

    if (auto exitCode = App::AttachTape(game, options, std::move(recording), windowed, std::cout, std::cerr))
        return *exitCode;

    try {
        const int exitCode = windowed ? App::RunWindowed(game, options)
                                      : App::RunHeadless(game, options, std::cout, std::cerr);
        // With a tape, Finish receives the run's exit code and decides the final one; an exception
        // from it also lands in the handler below.
        return game.Tape() ? game.Tape()->Finish(game, exitCode) : exitCode;
    } catch (const std::exception& e) {
        std::cerr << "The game stopped: " << e.what() << "\n";
        // The game is declared outside the try block, so it and its tape still exist here. If
        // writing the replay returns an error, that is printed and the exit code stays 3.
        if (const App::ReplayTape* tape = game.Tape(); tape && !tape->CrashPath().empty()) {
            if (Engine::Result<> written = tape->WriteRing(tape->CrashPath()))
                std::cerr << "The replay of its last minutes is in " << tape->CrashPath() << "\n";
            else
                std::cerr << written.error << "\n";
        }
        return 3;
    }
}
