/*
 * Makes the level's components known to the engine in two separate steps. RegisterLevelComponents
 * ties field and operation names to members in the shared component registry, while
 * DeclareLevelInjections tells a container which members it has to fill. A member belongs to one
 * step or the other: scene settings are registered as fields, services are declared as injections.
 */
#include "gameplay/level/LevelRegistration.h"

#include "engine/inject/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "gameplay/level/Autopilot.h"
#include "gameplay/level/CorpseDrop.h"
#include "gameplay/level/DropStackAction.h"
#include "gameplay/level/GraveFiller.h"
#include "gameplay/level/GraveLook.h"
#include "gameplay/level/PeriodicSpawner.h"
#include "gameplay/level/Shift.h"
#include "gameplay/level/ZombieAttack.h"
#include "gameplay/level/ZombieSpawner.h"
#include "engine/ui/Joystick.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PoolingSystem.h"

namespace Gameplay {

void RegisterLevelComponents()
{
    // Taken by reference: the registrations must land in the one shared instance. Each name is a
    // string of its own, so renaming a member leaves the registered name as it was, and data that
    // uses the name depends on that string.
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<DropStackAction>()
        .Field("manager", &DropStackAction::manager)
        .Field("carrier", &DropStackAction::carrier)
        .Field("offset", &DropStackAction::offset)
        .Operation("Drop", &DropStackAction::DropNow);
    registry.Register<GraveFiller>()
        .Field("dump", &GraveFiller::dump)
        .Field("spawner", &GraveFiller::spawner)
        .Field("reopenAfter", &GraveFiller::reopenAfter)
        .Field("capacity", &GraveFiller::capacity)
        .Check("capacity", [](const GraveFiller& grave) {
            return grave.capacity < 0 ? "expected 0 or more corpses, found " + std::to_string(grave.capacity)
                                      : std::string();
        });
    // Only the settings are listed. The running state, such as inFlight and lingering, is private
    // and starts afresh from the defaults in the class.
    registry.Register<GraveLook>()
        .Field("dump", &GraveLook::dump)
        .Field("title", &GraveLook::title)
        .Field("icon", &GraveLook::icon)
        .Field("capacity", &GraveLook::capacity)
        .Field("open", &GraveLook::open)
        .Field("closed", &GraveLook::closed)
        .Field("fill", &GraveLook::fill)
        .Field("heap", &GraveLook::heap)
        .Field("closeAfter", &GraveLook::closeAfter);
    // The interval may be registered without a check because TopUp raises anything below 0.1
    // seconds to 0.1.
    registry.Register<PeriodicSpawner>()
        .Field("spawner", &PeriodicSpawner::spawner)
        .Field("interval", &PeriodicSpawner::interval);
    // objectsFactory is left out here because the container fills it. The interval and firstDelay
    // need no check: SpawnLoop raises them to at least 0.1 and 0 seconds.
    registry.Register<ZombieSpawner>()
        .Field("zombiePrefab", &ZombieSpawner::zombiePrefab)
        .Field("target", &ZombieSpawner::target)
        .Field("spawnPoints", &ZombieSpawner::spawnPoints)
        .Field("interval", &ZombieSpawner::interval)
        .Field("maxAlive", &ZombieSpawner::maxAlive)
        .Field("firstDelay", &ZombieSpawner::firstDelay)
        .Field("looseItems", &ZombieSpawner::looseItems);
    // looseItems is not among the fields, since ZombieSpawner::SpawnOne hands its own to each
    // corpse drop it finds on a new zombie.
    registry.Register<CorpseDrop>()
        .Field("itemType", &CorpseDrop::itemType)
        .Field("removeAfter", &CorpseDrop::removeAfter)
        .Operation("Drop", &CorpseDrop::Drop);
    // records comes from the container. The record names are constants of the class, so they
    // cannot be set per scene.
    registry.Register<Shift>()
        .Field("health", &Shift::health)
        .Field("graves", &Shift::graves)
        .Field("lengthSeconds", &Shift::lengthSeconds)
        .Field("pointsPerCorpse", &Shift::pointsPerCorpse)
        .Field("pointsPerGrave", &Shift::pointsPerGrave);
    // Has an operation but no fields: Hit finds its target through the zombie's MoveTransform when
    // it is called.
    registry.Register<ZombieAttack>().Operation("Hit", &ZombieAttack::Hit);
    registry.Register<Autopilot>()
        .Field("joystick", &Autopilot::joystick)
        .Field("carrier", &Autopilot::carrier)
        .Field("wagon", &Autopilot::wagon)
        .Field("dropAction", &Autopilot::dropAction)
        .Field("dropEvery", &Autopilot::dropEvery)
        .Field("dropAtLeast", &Autopilot::dropAtLeast)
        .Field("thinkEvery", &Autopilot::thinkEvery);
}

void DeclareLevelInjections(Engine::Container& container)
{
    // Without the factory SpawnOne returns at once, so no zombies appear.
    container.Declare(&ZombieSpawner::objectsFactory, "objectsFactory");
    container.Declare(&CorpseDrop::poolingSystem, "poolingSystem");
    // Shift runs without a store too, but then nothing is restored or saved.
    container.Declare(&Shift::records, "records");
}

} // namespace Gameplay
