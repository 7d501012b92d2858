#include "model/item_carrying/ItemCarryingRegistration.h"

#include "ItemCarryingWorld.h"
#include "engine/scene/ComponentRegistry.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

TEST(ItemCarryingRegistration, SlotTargetTypeOperationsAreCallableByName)
{
    Model::ItemCarrying::RegisterItemCarryingComponents();
    const auto* info = Engine::ComponentRegistry::Instance().Find("Model.ItemCarrying.CarryableItemSlot");
    ASSERT_NE(info, nullptr);

    ItemCarryingWorld world;
    auto& slot = world.MakeSlot("S", {});
    auto& item = world.MakeItem("item");
    const Engine::Value corpse(static_cast<std::int32_t>(ECarryable::Corpse));

    info->FindOperation("AddTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_TRUE(slot.CanAccept(item));
    info->FindOperation("RemoveTargetItemType")->invoke(slot, std::span<const Engine::Value>(&corpse, 1));
    EXPECT_FALSE(slot.CanAccept(item));
    slot.targetItemTypes = {ECarryable::Corpse};
    info->FindOperation("RestoreTargetItemTypes")->invoke(slot, {});
    EXPECT_TRUE(slot.CanAccept(item));
}
