#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace Engine {
class Node;
}
namespace Model::ItemCarrying {
class CarryableItem;
class CarryableItemDump;
} // namespace Model::ItemCarrying

namespace Gameplay {

// How a grave shows where it stands: an open pit beside its heap of dirt while the dump takes corpses, the pit
// filling and the heap shrinking as they arrive, a closed mound once the last has arrived and settled. It also
// gives the grave the name the player reads. It only reads the dump, never changes it.
class GraveLook : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> dump;
    std::string title;
    std::string icon = "Grave"; // the HUD's sprite name
    // Corpses a fresh grave takes; 0: the most the dump has been seen to take.
    std::int32_t capacity = 0;
    Engine::Ref<Engine::Node> open;   // shown while the dump takes more
    Engine::Ref<Engine::Node> closed; // shown while it is full
    Engine::Ref<Engine::Node> fill;   // its depth (local z) grows with the share taken
    Engine::Ref<Engine::Node> heap;   // shrinks as the pit fills

    // Seconds the pit stays open after the last corpse arrived, while it drops in.
    float closeAfter = 1.0f;

    void OnStart() override;
    void EveryFrame() override;
    void OnDestruction() override;

    // 0 for an empty grave, 1 for a full one; corpses on their way in are not counted yet.
    float Filled() const;
    // Takes more, or has not closed over the last yet.
    bool Open() const;
    // Takes more: what the player walks to.
    bool Takes() const;
    const std::string& Title() const { return title; }
    const std::string& Icon() const { return icon; }

private:
    void OnItemAccepted(Model::ItemCarrying::CarryableItem& item);
    void OnItemDumped(Model::ItemCarrying::CarryableItem& item);
    void Show();
    Engine::Ref<Model::ItemCarrying::CarryableItemDump> subscribed;
    std::int32_t shownAmount = -1;
    std::int32_t mostSeen = 0;
    std::int32_t inFlight = 0;
    std::int32_t shownInFlight = -1;
    float lingering = 0;
    bool shownOpen = false;
};

} // namespace Gameplay
