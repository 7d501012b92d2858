/*
 * Binds the item-carrying components to the engine by name. One function gives the component
 * registry the fields that scene data may set, the operations that scene events may call and the
 * checks on some settings; the other tells the dependency container which members to fill. The two
 * sets do not overlap: an injected member is not a scene field.
 */
#include "model/item_carrying/ItemCarryingRegistration.h"

#include "engine/inject/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "model/item_carrying/AdjustableSlotPositions.h"
#include "model/item_carrying/CarryableDetector.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemOnDemandSpawner.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/CarryableItemSlotDumpWrap.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"
#include "model/item_carrying/StackSpawner.h"
#include "model/prefab_management/ObjectsFactory.h"
#include "model/prefab_management/PoolingSystem.h"

namespace Model::ItemCarrying {

void RegisterItemCarryingComponents()
{
    // Each Register call opens a chain, and the Field, Operation and Check calls that follow in it
    // belong to that component. The quoted names are what scene data refers to, so renaming a C++
    // member is harmless while its string stays the same.
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<CarryableItem>()
        .Field("itemType", &CarryableItem::itemType)
        .Field("onInitialized", &CarryableItem::onInitialized)
        .Field("onCleanedUp", &CarryableItem::onCleanedUp)
        .Field("speedModifier", &CarryableItem::speedModifier)
        .Field("height", &CarryableItem::height);
    // The three operations are what lets a scene event change the slot's accepted item types at
    // run time; a method not listed here cannot be called by name.
    registry.Register<CarryableItemSlot>()
        .Field("targetItemTypes", &CarryableItemSlot::targetItemTypes)
        .Field("serializer", &CarryableItemSlot::serializer)
        .Operation("AddTargetItemType", &CarryableItemSlot::AddTargetItemType)
        .Operation("RemoveTargetItemType", &CarryableItemSlot::RemoveTargetItemType)
        .Operation("RestoreTargetItemTypes", &CarryableItemSlot::RestoreTargetItemTypes);
    // A check returns an empty string when the setting is fine and otherwise the text of the
    // complaint. It covers scene data only, so ItemCarrier::OnStart still handles a stack without
    // slots.
    registry.Register<ItemStack>().Field("slots", &ItemStack::slots).Check("slots", [](const ItemStack& stack) {
        return stack.slots.empty() ? std::string("expected at least one slot: a stack without slots carries nothing")
                                   : std::string();
    });
    // The event is registered like a plain setting, which lets scene data attach listeners to it.
    // The stack is checked because ItemCarrier dereferences it from creation on without testing
    // it.
    registry.Register<ItemCarrier>()
        .Field("stack", &ItemCarrier::stack)
        .Field("onInitialized", &ItemCarrier::onInitialized)
        .Field("carrierType", &ItemCarrier::carrierType)
        .Check("stack", [](const ItemCarrier& carrier) {
            return carrier.stack ? std::string() : std::string("expected the path of the node whose ItemStack it fills");
        });
    registry.Register<CarryableDetector>()
        .Field("carrier", &CarryableDetector::carrier)
        .Field("unloadingToDumpsAllowed", &CarryableDetector::unloadingToDumpsAllowed)
        .Field("carriersUnloadingToAllowed", &CarryableDetector::carriersUnloadingToAllowed);
    registry.Register<CarryableItemDump>()
        .Field("targetItemTypes", &CarryableItemDump::targetItemTypes)
        .Field("placeTarget", &CarryableItemDump::placeTarget)
        .Field("amountCanAccept", &CarryableItemDump::amountCanAccept)
        .Field("serializer", &CarryableItemDump::serializer);
    registry.Register<CarryableItemSlotDumpWrap>().Field("_carryableItemSlot",
                                                         &CarryableItemSlotDumpWrap::_carryableItemSlot);
    // The spelling "recepients" is part of the name that scene data uses, here and in the
    // on-demand spawner.
    registry.Register<CarryableItemSpawner>()
        .Field("itemType", &CarryableItemSpawner::itemType)
        .Field("recepients", &CarryableItemSpawner::recepients);
    registry.Register<StackSpawner>().Field("spawner", &StackSpawner::spawner);
    registry.Register<CarryableItemOnDemandSpawner>().Field("recepients", &CarryableItemOnDemandSpawner::recepients);
    registry.Register<AdjustableSlotPositions>()
        .Field("stack", &AdjustableSlotPositions::stack)
        .Field("defaultHeight", &AdjustableSlotPositions::defaultHeight);
    registry.Register<DynamicStack>()
        .Field("serializer", &DynamicStack::serializer)
        .Field("spawner", &DynamicStack::spawner)
        .Field("itemStack", &DynamicStack::itemStack);
    // SpawnStack is not callable by name: the registry cannot pass a vector argument. The drop action calls it.
    registry.Register<DynamicStackManager>()
        .Field("serializer", &DynamicStackManager::serializer)
        .Field("keyPrefix", &DynamicStackManager::keyPrefix)
        .Field("dynamicStackPrefab", &DynamicStackManager::dynamicStackPrefab);
}

// Takes pointers to the Inject members themselves, so the component headers must be included in
// full. An Inject member added to one of these components needs its own line here to be filled.
void DeclareItemCarryingInjections(Engine::Container& container)
{
    container.Declare(&CarryableItemSlot::poolingSystem, "poolingSystem");
    container.Declare(&CarryableItemSpawner::poolingSystem, "poolingSystem");
    container.Declare(&CarryableItemOnDemandSpawner::poolingSystem, "poolingSystem");
    container.Declare(&DynamicStackManager::objectsFactory, "objectsFactory");
}

} // namespace Model::ItemCarrying
