#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

namespace Model::ItemCarrying {
class CarryableItemSpawner;
}

namespace Gameplay {

// Tops a spawner's recipients up with one item every interval while any of them is free.
class PeriodicSpawner : public Engine::Component {
public:
    Engine::Ref<Model::ItemCarrying::CarryableItemSpawner> spawner;
    float interval = 5.0f;

    void OnStart() override;

private:
    Engine::Routine TopUp();
};

} // namespace Gameplay
