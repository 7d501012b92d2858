#include "gameplay/GameComponents.h"

#include "engine/scene_data/EngineComponents.h"
#include "gameplay/CombatRegistration.h"
#include "gameplay/MovementRegistration.h"
#include "gameplay/SceneReactionRegistration.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "model/physics/verlet/VerletRegistration.h"
#include "persistence/PersistenceRegistration.h"
#include "view/WheelViewRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    Engine::RegisterEngineComponents();
    Persistence::RegisterPersistenceComponents();
    Model::ItemCarrying::RegisterItemCarryingComponents();
    Model::Physics::Verlet_integration::RegisterVerletComponents();
    RegisterMovementComponents();
    RegisterCombatComponents();
    RegisterSceneReactionComponents();
    View::RegisterWheelViewComponents();
}

} // namespace Gameplay
