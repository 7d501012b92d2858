/*
 * Puts an item-carrying world, a corpse pool and a dependency container together so that tests can
 * run spawners against slots they choose. A test makes recipients, passes them to a spawner, steps
 * the world, then reads back what each slot holds. The container is installed in the scene by the
 * constructor, before a test can create a spawner that needs its pooling system.
 */
#pragma once

#include "ItemCarryingWorld.h"
#include "PooledItems.h"
#include "engine/inject/Container.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/StackSpawner.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ItemCarryingTests {

// Spawners get their pooling system from the container, as in the game.
struct SpawnWorld {
    using CarryableItemSpawner = Model::ItemCarrying::CarryableItemSpawner;
    using CarryableItemOnDemandSpawner = Model::ItemCarrying::CarryableItemOnDemandSpawner;
    using StackSpawner = Model::ItemCarrying::StackSpawner;

    ItemCarryingWorld world;
    // Built from world.scene, so world has to stay declared above it.
    PooledItems items{world.scene};
    Engine::Container container;

    SpawnWorld()
    {
        container.Bind<PoolingSystem>(items.system);
        container.Declare(&CarryableItemSpawner::poolingSystem, "poolingSystem");
        container.Declare(&CarryableItemOnDemandSpawner::poolingSystem, "poolingSystem");
        container.Install(world.scene);
    }

    // Recipients "r0", "r1", ..., taking corpses except those listed as refusing.
    std::vector<Engine::Ref<CarryableItemSlot>> Recipients(int count, std::vector<int> refusing = {})
    {
        std::vector<Engine::Ref<CarryableItemSlot>> slots;
        for (int i = 0; i < count; ++i) {
            // The list holds indexes, not names: Recipients(3, {1}) lets r0 and r2 take corpses
            // and gives r1 an empty list of accepted types.
            const bool refuses = std::find(refusing.begin(), refusing.end(), i) != refusing.end();
            std::string name = std::to_string(i);
            name.insert(0, 1, 'r'); // g++ 12 warns falsely (-Wrestrict) on "r" + std::to_string(i)
            slots.emplace_back(&world.MakeSlot(name,
                                               refuses ? std::vector<ECarryable>{} : std::vector{ECarryable::Corpse}));
        }
        return slots;
    }

    // With stack set, a StackSpawner on the same node is pointed at the new spawner; otherwise the
    // node carries the spawner alone. The setup guard lives until the return, so the recipients
    // and that link are in place before setup ends.
    CarryableItemSpawner& MakeSpawner(std::vector<Engine::Ref<CarryableItemSlot>> recipients, bool stack = false)
    {
        auto setup = world.scene.BeginSetup();
        Engine::Node& node = world.scene.CreateNode("spawner");
        auto& spawner = node.AddComponent<CarryableItemSpawner>();
        spawner.recepients = std::move(recipients);
        if (stack)
            node.AddComponent<StackSpawner>().spawner = &spawner;
        return spawner;
    }

    // Names of what the recipients hold, in order; "-" for an empty one.
    static std::vector<std::string> Held(const std::vector<Engine::Ref<CarryableItemSlot>>& slots)
    {
        std::vector<std::string> names;
        for (const auto& slot : slots)
            names.push_back(slot->Item() ? NameOf(*slot->Item()) : "-");
        return names;
    }
};

} // namespace ItemCarryingTests
