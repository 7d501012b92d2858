/*
 * Pins the full type name, the enumerator names and the number 1 for WAGON, and checks that a name
 * parses back to its enumerator.
 */
#include "model/item_carrying/ECarrierType.h"

#include "engine/core/TypeName.h"

#include <gtest/gtest.h>

using Model::ItemCarrying::ECarrierType;

TEST(ECarrierType, NamesAndNumbers)
{
    EXPECT_EQ(Engine::FullTypeNameOf<ECarrierType>(), "Model.ItemCarrying.ECarrierType");
    EXPECT_EQ(Engine::EnumName(ECarrierType::PLAYER), "PLAYER");
    EXPECT_EQ(Engine::EnumName(ECarrierType::WAGON), "WAGON");
    EXPECT_EQ(static_cast<int>(ECarrierType::WAGON), 1);
    EXPECT_EQ(Engine::ParseEnum<ECarrierType>("WAGON"), ECarrierType::WAGON);
}
