// The game in a browser page. The page passes the options in its address (?autoplay&frames=7200&seed=3);
// the save lives in a folder the page keeps in IndexedDB.
#include "app/Game.h"
#include "app/GameOptions.h"
#include "app/HeadlessRun.h"
#include "app/ReplayTape.h"
#include "app/WindowedRun.h"
#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <emscripten.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Outlive main: the page's animation frames run the game after main returned.
App::GameOptions* options = nullptr;
App::Game* game = nullptr;

} // namespace

// Queries for the page's test: where the gravekeeper stands and how many corpses they carry.
extern "C" {

EMSCRIPTEN_KEEPALIVE float gk_player_x()
{
    Engine::Node* player = game ? game->GetScene().Find("Player") : nullptr;
    return player ? player->Position().x : 0;
}

EMSCRIPTEN_KEEPALIVE float gk_player_z()
{
    Engine::Node* player = game ? game->GetScene().Find("Player") : nullptr;
    return player ? player->Position().z : 0;
}

EMSCRIPTEN_KEEPALIVE int gk_carried()
{
    Engine::Node* player = game ? game->GetScene().Find("Player") : nullptr;
    auto* carrier = player ? player->GetComponent<Model::ItemCarrying::ItemCarrier>() : nullptr;
    if (!carrier)
        return -1;
    int carried = 0;
    for (const auto& slot : carrier->Stack().Slots())
        if (slot && slot->Occupied())
            ++carried;
    return carried;
}

// What the game found in its save at start: slot contents, grave counts, dropped stacks.
EMSCRIPTEN_KEEPALIVE int gk_restored_slots() { return game ? static_cast<int>(game->Stats().restoredSlots) : -1; }
EMSCRIPTEN_KEEPALIVE int gk_restored_graves() { return game ? static_cast<int>(game->Stats().restoredDumps) : -1; }
EMSCRIPTEN_KEEPALIVE int gk_restored_stacks() { return game ? static_cast<int>(game->Stats().restoredStacks) : -1; }

// Lines the game shows the player at start (a save that could not be used).
EMSCRIPTEN_KEEPALIVE int gk_notices() { return game ? static_cast<int>(game->Notices().size()) : -1; }

EMSCRIPTEN_KEEPALIVE int gk_frames() { return game ? static_cast<int>(game->GetScene().FrameCount()) : 0; }

} // extern "C"

int main(int argc, char** argv)
{
    options = new App::GameOptions();
    if (auto exitCode = App::ParseCommandLine(argc, argv, *options))
        return *exitCode;
    // A bounded autoplay is the headless run, as fast as the page goes; its summary goes to the console.
    const bool headless = options->headless || (options->autoplay && (options->frames > 0 || options->seconds > 0));
    options->headless = headless;
    std::optional<App::Replay::Recording> recording;
    if (auto exitCode = App::PrepareReplay(*options, recording, std::cerr))
        return *exitCode;
    game = new App::Game(*options);
    if (recording)
        game->PlayOnSave(recording->header.save);
    try {
        if (Engine::Result<> started = game->Start(); !started) {
            std::cerr << started.error << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "The game could not start: " << e.what() << "\n";
        return 2;
    }
    for (const auto& notice : game->Notices())
        std::cerr << notice << "\n";
    if (options->autoplay && !App::EnableAutopilot(*game))
        std::cerr << "The level has no player and joystick for the autopilot; it stays off.\n";
    if (auto exitCode = App::AttachTape(*game, *options, std::move(recording), !headless, std::cout, std::cerr))
        return *exitCode;
    try {
        if (!headless)
            return App::RunWindowed(*game, *options);
        const int exitCode = App::RunHeadless(*game, *options, std::cout, std::cerr);
        return game->Tape() ? game->Tape()->Finish(*game, exitCode) : exitCode;
    } catch (const std::exception& e) {
        std::cerr << "The game stopped: " << e.what() << "\n";
        return 3;
    }
}
