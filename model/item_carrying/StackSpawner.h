#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Model::ItemCarrying {

class CarryableItemSpawner;

// Gives every free recipient of its spawner one item, once. It waits until every recipient has started, so
// that contents restored by a recipient's own start are in place first and nothing is spawned over them.
class StackSpawner : public Engine::Component {
public:
    // Setting, set by the scene data.
    Engine::Ref<CarryableItemSpawner> spawner;

    void OnStart() override;
    void OnDestruction() override;

private:
    void OnRecipientInitialized();
    bool AllRecipientsInitialized() const;
    void Unsubscribe();
    void SpawnAll();

    bool waiting = false;
};

} // namespace Model::ItemCarrying
