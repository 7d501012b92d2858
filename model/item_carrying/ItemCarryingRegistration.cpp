#include "model/item_carrying/ItemCarryingRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene_data/FieldCodec.h"
#include "model/item_carrying/AdjustableSlotPositions.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

namespace Model::ItemCarrying {

void RegisterItemCarryingComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<CarryableItem>();
    registry.Register<CarryableItemSlot>()
        .Operation("AddTargetItemType", &CarryableItemSlot::AddTargetItemType)
        .Operation("RemoveTargetItemType", &CarryableItemSlot::RemoveTargetItemType)
        .Operation("RestoreTargetItemTypes", &CarryableItemSlot::RestoreTargetItemTypes);
    registry.Register<ItemStack>();
    registry.Register<ItemCarrier>();
    registry.Register<CarryableDetector>();
    registry.Register<AdjustableSlotPositions>()
        .Field("stack", &AdjustableSlotPositions::stack)
        .Field("defaultHeight", &AdjustableSlotPositions::defaultHeight);
}

} // namespace Model::ItemCarrying
