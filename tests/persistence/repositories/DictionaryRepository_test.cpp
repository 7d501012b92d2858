/*
 * Tests a repository that works directly on a map shared with its owner, so a change made on
 * either side shows on the other. The cases cover the live view of the keys, the difference
 * between Add and the replacing writes, and what happens with absent keys.
 */
#include "persistence/repositories/DictionaryRepository.h"

#include "engine/core/Errors.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Persistence::Repositories::DictionaryRepository;

namespace {

class DictionaryRepositoryTest : public testing::Test {
protected:
    // Declared before the repository, whose initialiser takes this pointer.
    std::shared_ptr<std::map<int, std::string>> storage = std::make_shared<std::map<int, std::string>>();
    DictionaryRepository<int, std::string> repository{storage};
};

} // namespace

TEST_F(DictionaryRepositoryTest, SharesTheOwnersDictionaryAndItsKeysStayLive)
{
    (*storage)[4] = "owner's";
    EXPECT_TRUE(repository.Has(4));
    // The view is taken once and must follow the later changes: from {4} to {1, 4}, then {1}, then
    // {0, 1} in key order.
    const auto& keys = repository.Keys();
    repository.Add(1, "a");
    EXPECT_EQ(storage->at(1), "a");
    storage->erase(4);
    EXPECT_EQ(keys.Count(), 1u);
    EXPECT_TRUE(keys.Contains(1));
    EXPECT_FALSE(keys.Contains(4));
    repository.Add(0, "b");
    EXPECT_EQ(keys.ToVector(), (std::vector<int>{0, 1}));
}

TEST_F(DictionaryRepositoryTest, AddRefusesAPresentKeyWhileUpdateAndAddOrUpdateReplace)
{
    repository.AddOrUpdate(2, "first");
    EXPECT_EQ(repository.Get(2), "first");
    repository.AddOrUpdate(2, "second");
    EXPECT_EQ(repository.Get(2), "second");
    EXPECT_THROW(repository.Add(2, "third"), Engine::ArgumentException);
    EXPECT_EQ(repository.Get(2), "second") << "a refused Add changes nothing";
    repository.Update(3, "added by update");
    EXPECT_EQ(repository.Get(3), "added by update");
}

TEST_F(DictionaryRepositoryTest, AbsentKeys)
{
    EXPECT_THROW((void)repository.Get(9), Engine::KeyNotFoundException);
    std::string value = "stale";
    EXPECT_FALSE(repository.TryGet(9, value));
    EXPECT_EQ(value, "") << "a miss leaves the empty value, not the caller's old one";
    // Removing an absent key is no error, and the key can still be added afterwards.
    repository.Remove(9);
    repository.Add(9, "x");
    EXPECT_TRUE(repository.TryGet(9, value));
    EXPECT_EQ(value, "x");
    repository.Remove(9);
    EXPECT_FALSE(repository.Has(9));
}
