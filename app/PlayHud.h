#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace Engine {
class Node;
}
namespace Gameplay {
class GraveLook;
}
namespace Model::ItemCarrying {
class CarryableItemSlot;
class ItemCarrier;
} // namespace Model::ItemCarrying

namespace App {

class Game;

// What the player reads while playing: the column, the wagon's load, the zombies killed and the graves by
// their names; a marker towards where to go next when it is off screen; a badge over the gravekeeper with
// the column's count; a toast when the wagon takes the column. It only reads the scene.
class PlayHud {
public:
    explicit PlayHud(Game& game) : game(game) {}

    // Finds what it shows in the game's scene; again after a restart, which builds a new scene.
    void Bind();

    // Between the HUD's BeginFrame and EndFrame. viewProjection is the camera's for this window's aspect;
    // seconds is the game time since the last frame. Without play (the run is over) only the counters show.
    void Draw(Engine::Vec2 screen, const glm::mat4& viewProjection, float seconds, bool playing = true);

    // The column's count and the wagon's, as the HUD shows them.
    static int Occupied(const Model::ItemCarrying::ItemCarrier* carrier);

    // The counters panel's bottom-right corner as last drawn, in window points.
    Engine::Vec2 CountersCorner() const { return countersCorner; }

private:
    void DrawCounters(Engine::Vec2 screen);
    void DrawMarkers(Engine::Vec2 screen, const glm::mat4& viewProjection);
    void DrawBadge(const glm::mat4& viewProjection, Engine::Vec2 screen);
    void FollowWagon(float seconds);
    void DrawToast(Engine::Vec2 screen);

    Game& game;
    Engine::Ref<Engine::Node> player;
    Engine::Ref<Engine::Node> badge;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> carrier;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> wagon;
    std::vector<Engine::Ref<Gameplay::GraveLook>> graves;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemSlot>> rackSlots;

    int wagonSeen = -1;
    int toastCount = 0;
    float toastAge = 1e9f;
    std::string toastText;
    Engine::Vec2 countersCorner{0, 0};
    float countersScale = 1;
};

} // namespace App
