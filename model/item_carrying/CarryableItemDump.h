#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "model/abstract/IPersistentStateSerializer.h"
#include "model/item_carrying/ECarryable.h"
#include "model/item_carrying/ISlot.h"

#include <cstdint>
#include <vector>

namespace Model::ItemCarrying {

// A place that takes items, a given number more or without limit, and on each item's arrival releases it
// and returns it to its pool. Never occupied: any number of items can belong to it between acceptance and
// arrival.
class CarryableItemDump final : public Engine::Component, public ISlot {
public:
    // Settings, set by the scene data.
    std::vector<ECarryable> targetItemTypes;
    Engine::Ref<Engine::Node> placeTarget;
    // Negative: no limit; 0: full.
    std::int32_t amountCanAccept = -1;
    // When set, the count is kept between runs.
    Engine::Ref<Abstract::IPersistentStateSerializer> serializer;

    // Where arriving items fly to.
    Engine::Node& Transform() const override { return *placeTarget; }
    void SetTransform(Engine::Node& value) { placeTarget = value; }

    std::int32_t AmountCanAccept() const { return amountCanAccept; }
    // Saved when a serializer is set; raises nothing.
    void SetAmountCanAccept(std::int32_t value);

    bool CanAccept(CarryableItem& item) const override;
    void AcceptItem(CarryableItem& item) override;
    // Checks nothing: releases whatever item it is given.
    void FreeItem(CarryableItem& item) override;

    Engine::Event<CarryableItem&>& OnItemAccepted() override { return onItemAccepted; }
    Engine::Event<CarryableItem&>& OnItemFreed() override { return onItemFreed; }
    Engine::Event<CarryableItem&>& OnItemPlaced() override { return onItemPlaced; }
    Engine::Event<CarryableItem&>& OnItemDisplaced() override { return onItemDisplaced; }

    Engine::Event<CarryableItem&> OnItemDumped;
    Engine::Event<std::int32_t> OnAmountCanAcceptChanged;
    Engine::Event<> OnFull;

    void OnStart() override;
    void OnDestruction() override;

private:
    // An arrived item: released, announced, back to its pool.
    void DumpItem(CarryableItem& item);

    Engine::Event<CarryableItem&> onItemAccepted;
    Engine::Event<CarryableItem&> onItemFreed;
    Engine::Event<CarryableItem&> onItemPlaced;
    Engine::Event<CarryableItem&> onItemDisplaced;
};

} // namespace Model::ItemCarrying
