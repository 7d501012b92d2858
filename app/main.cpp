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
    Gameplay::RegisterGameComponents();
    Engine::TemplateLibrary templates(App::Game::FindAssets(options.assetsPath));
    Engine::SceneLoader loader(&templates);
    int failed = 0;
    for (const auto& file : options.checkFiles) {
        std::vector<std::string> errors;
        nlohmann::json document;
        std::string error;
        if (!Engine::SceneLoader::ReadJson(file, document, error))
            errors.push_back(error);
        else if (document.is_object() && document.contains("Data") && !document.contains("nodes"))
            continue; // the item settings asset, checked when the game starts
        else
            errors = loader.Check(document, file);
        if (errors.empty()) {
            fmt::print("{}: ok\n", file);
            continue;
        }
        ++failed;
        for (const auto& line : errors)
            fmt::print(stderr, "{}\n", line);
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Engine::Heap::Configure();
    App::GameOptions options;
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
        options.headless = true;
        options.autoplay = true;
    }

    App::Game game(options);
    if (recording)
        game.PlayOnSave(recording->header.save);
    std::string error;
    try {
        if (!game.Start(error)) {
            std::cerr << error << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "The game could not start: " << e.what() << "\n";
        return 2;
    }
    for (const auto& notice : game.Notices())
        Engine::Log::Warning(notice);
    if (options.autoplay && !App::EnableAutopilot(game))
        Engine::Log::Warning("The level has no player and joystick for the autopilot; it stays off.");

    if (auto exitCode = App::AttachTape(game, options, std::move(recording), windowed, std::cout, std::cerr))
        return *exitCode;

    try {
        const int exitCode = windowed ? App::RunWindowed(game, options)
                                      : App::RunHeadless(game, options, std::cout, std::cerr);
        return game.Tape() ? game.Tape()->Finish(game, exitCode) : exitCode;
    } catch (const std::exception& e) {
        std::cerr << "The game stopped: " << e.what() << "\n";
        if (const App::ReplayTape* tape = game.Tape(); tape && !tape->CrashPath().empty()) {
            if (tape->WriteRing(tape->CrashPath(), error))
                std::cerr << "The replay of its last minutes is in " << tape->CrashPath() << "\n";
            else
                std::cerr << error << "\n";
        }
        return 3;
    }
}
