/*
 * Gathers the registration functions of the engine and of the game's modules behind one call, so
 * that start-up code needs a single entry point instead of every module's header. The engine's own
 * components go first, then those of persistence, model, gameplay and the views. A new module's
 * components become known through this function only once its call is added to the list.
 */
#include "gameplay/GameComponents.h"

#include "engine/scene_data/EngineComponents.h"
#include "gameplay/CombatRegistration.h"
#include "gameplay/MovementRegistration.h"
#include "gameplay/SceneReactionRegistration.h"
#include "gameplay/level/LevelRegistration.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "model/physics/verlet/VerletRegistration.h"
#include "model/prefab_management/PrefabManagementRegistration.h"
#include "persistence/PersistenceRegistration.h"
#include "view/AnimatedViewRegistration.h"
#include "view/WheelViewRegistration.h"
#include "view_model/ViewModelRegistration.h"

namespace Gameplay {

void RegisterGameComponents()
{
    Engine::RegisterEngineComponents();
    Persistence::RegisterPersistenceComponents();
    Model::ItemCarrying::RegisterItemCarryingComponents();
    Model::Prefab_management::RegisterPrefabManagementComponents();
    Model::Physics::Verlet_integration::RegisterVerletComponents();
    RegisterMovementComponents();
    RegisterCombatComponents();
    RegisterSceneReactionComponents();
    RegisterLevelComponents();
    View::RegisterWheelViewComponents();
    ViewModel::RegisterViewModelComponents();
    View::RegisterAnimatedViewComponents();
}

} // namespace Gameplay
