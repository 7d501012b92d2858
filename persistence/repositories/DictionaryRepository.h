/*
 * Implements the repository contract on a map held through a shared pointer. Add, Update and
 * AddOrUpdate differ in how they treat a key that is already there, Get and TryGet in how they
 * report one that is missing. Keys returns a live view of the same map, so it follows each change
 * without being refreshed.
 */
#pragma once

#include "engine/core/Errors.h"
#include "persistence/repositories/abstract/IRepository.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Persistence::Repositories {

// An in-memory repository over a dictionary its owner supplies. The dictionary is shared, never copied: what the
// owner changes the repository sees, and the other way round. Each operation is one dictionary operation.
template <class TKey, class TValue, class TMap = std::map<TKey, TValue>>
class DictionaryRepository : public Abstract::IRepository<TKey, TValue> {
public:
    explicit DictionaryRepository(std::shared_ptr<TMap> storage) : storage(std::move(storage)), keys(this->storage.get())
    {
        // Tested on the member, because the parameter of the same name has been moved from and is
        // null by now.
        if (!this->storage)
            throw Engine::ArgumentException("Value cannot be null. (Parameter 'storage')");
    }

    bool Has(const TKey& key) const override { return storage->contains(key); }

    void Add(const TKey& key, const TValue& value) override
    {
        // With {a: 1} stored, Add(a, 2) throws and leaves 1, since try_emplace does not touch an
        // existing entry; Update(a, 2) stores 2, and Update(b, 3) adds b without complaint.
        if (!storage->try_emplace(key, value).second)
            throw Engine::ArgumentException("An item with the same key has already been added.");
    }

    void Update(const TKey& key, const TValue& value) override { storage->insert_or_assign(key, value); }

    void AddOrUpdate(const TKey& key, const TValue& value) override
    {
        if (Has(key))
            Update(key, value);
        else
            Add(key, value);
    }

    TValue Get(const TKey& key) const override
    {
        auto found = storage->find(key);
        if (found == storage->end())
            throw Engine::KeyNotFoundException("The given key was not present in the dictionary.");
        return found->second;
    }

    bool TryGet(const TKey& key, TValue& value) const override
    {
        auto found = storage->find(key);
        if (found == storage->end()) {
            // A miss also overwrites the caller's variable, so no value from an earlier read
            // survives in it.
            value = TValue{};
            return false;
        }
        value = found->second;
        return true;
    }

    // Erasing a key that is not there does nothing.
    void Remove(const TKey& key) override { storage->erase(key); }

    const Abstract::IKeyCollection<TKey>& Keys() const override { return keys; }

protected:
    std::shared_ptr<TMap> storage;

private:
    class KeyCollection final : public Abstract::IKeyCollection<TKey> {
    public:
        explicit KeyCollection(const TMap* map) : map(map) {}
        std::size_t Count() const override { return map->size(); }
        bool Contains(const TKey& key) const override { return map->contains(key); }
        // Returns a copy, so entries can be removed from the repository while walking the result.
        // The order is that of the map: sorted by key with the default std::map.
        std::vector<TKey> ToVector() const override
        {
            std::vector<TKey> result;
            result.reserve(map->size());
            for (const auto& entry : *map)
                result.push_back(entry.first);
            return result;
        }

    private:
        // Not owned; the repository's storage keeps the map alive. A derived class that pointed
        // storage at another map would leave this view on the old one.
        const TMap* map;
    };

    // Declared after storage because members are initialised in declaration order and this one
    // takes its pointer from storage.
    KeyCollection keys;
};

} // namespace Persistence::Repositories
