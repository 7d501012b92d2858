#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace Engine {
class Node;
}
namespace Model::ItemCarrying {
class CarryableItemDump;
}

namespace Gameplay {

// How a grave shows where it stands: an open pit beside its heap of dirt while the dump takes corpses, the pit
// filling and the heap shrinking as it takes them, a closed mound once it is full. It also gives the grave the
// name the player reads. It only reads the dump, never changes it.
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

    void OnStart() override;
    void EveryFrame() override;

    // 0 for an empty grave, 1 for a full one.
    float Filled() const;
    bool Open() const;
    const std::string& Title() const { return title; }
    const std::string& Icon() const { return icon; }

private:
    void Show();
    std::int32_t shownAmount = -1;
    std::int32_t mostSeen = 0;
};

} // namespace Gameplay
