#pragma once

#include "engine/scene/ObjectTemplate.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/prefab_management/PrefabInstance.h"
#include "model/prefab_management/PrefabInstancePool.h"

#include <memory>
#include <string>
#include <vector>

namespace PoolTests {

// Writes its node's activations and deactivations into a shared log.
struct LifecycleSpy final : Engine::Component {
    std::vector<std::string>* log = nullptr;
    void OnActivation() override { Note("activated"); }
    void OnDeactivation() override { Note("deactivated"); }
    void Note(const std::string& what)
    {
        if (log)
            log->push_back(GetNode().Name() + " " + what);
    }
};

// A scene with a pool handle and one template pool of corpses, whose instances log their lifecycle.
struct PoolWorld {
    std::vector<std::string> log; // outlives the scene, whose teardown still deactivates
    Engine::Scene scene;
    Engine::Node& handle = scene.CreateNode("Pool");
    std::shared_ptr<Model::Prefab_management::PrefabInstanceStack> stack =
        std::make_shared<Model::Prefab_management::PrefabInstanceStack>();
    Engine::ObjectTemplate corpse = Engine::ObjectTemplate::WithRoot("Corpse", [this](Engine::Node& root) {
        root.AddComponent<Model::ItemCarrying::CarryableItem>();
        root.AddComponent<Model::Prefab_management::PrefabInstance>();
        root.AddComponent<LifecycleSpy>().log = &log;
    });
    Model::Prefab_management::PrefabInstancePool pool{stack, corpse, handle};

    PoolWorld() { scene.SetRethrowExceptions(true); }
};

} // namespace PoolTests
