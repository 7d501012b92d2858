#include "model/item_carrying/ItemCarryingRegistration.h"

#include "engine/scene_data/FieldCodec.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

namespace Model::ItemCarrying {

void RegisterItemCarryingComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<CarryableItem>()
        .Field("itemType", &CarryableItem::itemType)
        .Field("onInitialized", &CarryableItem::onInitialized)
        .Field("onCleanedUp", &CarryableItem::onCleanedUp)
        .Field("speedModifier", &CarryableItem::speedModifier)
        .Field("height", &CarryableItem::height);
    registry.Register<CarryableItemSlot>()
        .Field("targetItemTypes", &CarryableItemSlot::targetItemTypes)
        .Operation("AddTargetItemType", &CarryableItemSlot::AddTargetItemType)
        .Operation("RemoveTargetItemType", &CarryableItemSlot::RemoveTargetItemType)
        .Operation("RestoreTargetItemTypes", &CarryableItemSlot::RestoreTargetItemTypes);
    registry.Register<ItemStack>().Field("slots", &ItemStack::slots);
    registry.Register<ItemCarrier>()
        .Field("stack", &ItemCarrier::stack)
        .Field("onInitialized", &ItemCarrier::onInitialized)
        .Field("carrierType", &ItemCarrier::carrierType);
    registry.Register<CarryableDetector>()
        .Field("carrier", &CarryableDetector::carrier)
        .Field("unloadingToDumpsAllowed", &CarryableDetector::unloadingToDumpsAllowed)
        .Field("carriersUnloadingToAllowed", &CarryableDetector::carriersUnloadingToAllowed);
}

} // namespace Model::ItemCarrying
