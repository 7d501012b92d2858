/*
 * Pins the type and enumerator names, and checks that the comparer works for equality and hashing.
 */
#include "model/item_carrying/ECarryable.h"

#include "engine/core/TypeName.h"

#include <gtest/gtest.h>

#include <unordered_map>

using Model::ItemCarrying::ECarryable;
using Model::ItemCarrying::ECarryableComparer;

// Saved contents store these names, so they are part of the save format.
TEST(ECarryable, NamesAndComparer)
{
    EXPECT_EQ(Engine::FullTypeNameOf<ECarryable>(), "Model.ItemCarrying.ECarryable");
    EXPECT_EQ(Engine::EnumName(ECarryable::Corpse), "Corpse");
    EXPECT_EQ(Engine::ParseEnum<ECarryable>("Corpse"), ECarryable::Corpse);
    // Parsing is case-sensitive, and an unknown spelling gives an empty result.
    EXPECT_EQ(Engine::ParseEnum<ECarryable>("corpse"), std::nullopt);

    ECarryableComparer comparer;
    EXPECT_TRUE(comparer.Equals(ECarryable::Corpse, ECarryable::Corpse));
    EXPECT_EQ(comparer.GetHashCode(ECarryable::Corpse), 0);
    // The comparer is passed twice, as hash and as equality, so it must be callable in both roles.
    std::unordered_map<ECarryable, int, ECarryableComparer, ECarryableComparer> counts;
    counts[ECarryable::Corpse] += 2;
    EXPECT_EQ(counts.at(ECarryable::Corpse), 2);
}
