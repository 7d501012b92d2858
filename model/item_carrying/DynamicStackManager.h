#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/scene/Component.h"
#include "engine/scene/ObjectTemplate.h"
#include "model/abstract/IPersistentStateSerializer.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class ObjectsFactory;

namespace Model::ItemCarrying {

class DynamicStack;
class ItemCarrier;

// Creates, registers, saves and restores the dropped stacks. Every live dropped stack has an index, unique
// among the live ones; its contents record lives under keyPrefix + the index. The stack list record, under the
// manager's own key, holds "index@(x, y, z)" per live stack, joined by "|".
class DynamicStackManager : public Engine::Component {
public:
    // Filled by the dependency container.
    Engine::Inject<ObjectsFactory> objectsFactory;
    // Settings, set by the scene data. The serializer is required.
    Engine::Ref<Abstract::IPersistentStateSerializer> serializer;
    std::string keyPrefix;
    // Its root carries a DynamicStack; the root's own height is where dropped stacks lie.
    Engine::ObjectTemplate dynamicStackPrefab;

    // Drops the carrier's whole stack at the coordinates' x and z: a new stack gets new items of the same types
    // from the pools, and the carrier's own items go back to theirs. Called by the game's drop action.
    void SpawnStack(Engine::Vec3 coordinates, ItemCarrier* carrier);

    // The live dropped stacks by index.
    const std::map<std::int32_t, Engine::Ref<DynamicStack>>& Stacks() const { return stackDatabase; }

    void OnStart() override;
    void OnDestruction() override;

private:
    void Restore();
    void RestoreEntry(std::string_view entry);
    void ReportDamagedEntry(std::string_view entry, const std::string& reason) const;
    DynamicStack* CreateStack(std::int32_t index, Engine::Vec3 position);
    Engine::Delegate<> CollectedHandler(std::int32_t index);
    std::string ContentsKey(std::int32_t index) const;
    // Writes the stack list record.
    void Save();

    // In index order, so the list record is written the same way every time.
    std::map<std::int32_t, Engine::Ref<DynamicStack>> stackDatabase;
    // List entries that could not be restored (damaged, or naming contents that cannot be read), as they were
    // read: every list the manager writes keeps them, and a drop never takes their indices, so that what could not
    // be read stays in the save for the player instead of being lost at the next drop or collection.
    std::vector<std::string> keptEntries;
    std::set<std::int32_t> keptIndices;
};

} // namespace Model::ItemCarrying
