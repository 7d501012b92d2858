#pragma once

class PoolingSystem;

namespace Engine {
class Container;
class Scene;
} // namespace Engine

namespace Persistence::Settings {

class CarryableItemsSettings;

// The composition of pooling, run by the game's start-up before any slot or spawner starts (before the level
// loads): one template pool per item type of the settings, each with a holding node of its own, the pooling
// system initialised with them, and the pooling system and the object factory bound in the container along
// with the injected fields that use them. No user-interface pool: nothing in the game asks for one.
class PoolingInstaller {
public:
    // The pooling system lives on a node of `scene`, which owns the pools; the container must outlive it.
    static PoolingSystem& Install(const CarryableItemsSettings& settings, Engine::Container& container,
                                  Engine::Scene& scene);
};

} // namespace Persistence::Settings
