#pragma once

#include <cstddef>
#include <vector>

namespace Persistence::Repositories::Abstract {

// A repository's keys as a live collection: it follows later changes of the repository.
template <class TKey>
class IKeyCollection {
public:
    virtual ~IKeyCollection() = default;

    virtual std::size_t Count() const = 0;
    virtual bool Contains(const TKey& key) const = 0;
    // A copy in the collection's order, safe to walk while the repository changes.
    virtual std::vector<TKey> ToVector() const = 0;
};

// A keyed store of values. Operations keep the order of the contract's slots.
template <class TKey, class TValue>
class IRepository {
public:
    virtual ~IRepository() = default;

    virtual bool Has(const TKey& key) const = 0;
    virtual void Add(const TKey& key, const TValue& value) = 0;
    virtual void Update(const TKey& key, const TValue& value) = 0;
    virtual void AddOrUpdate(const TKey& key, const TValue& value) = 0;
    virtual TValue Get(const TKey& key) const = 0;
    // False leaves value as the repository's empty value.
    virtual bool TryGet(const TKey& key, TValue& value) const = 0;
    virtual void Remove(const TKey& key) = 0;
    virtual const IKeyCollection<TKey>& Keys() const = 0;
};

} // namespace Persistence::Repositories::Abstract
