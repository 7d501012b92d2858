#pragma once

#include <cstdint>
#include <optional>

namespace Model::ItemCarrying {

// What a dump keeps of its count between runs; the saved-contents behaviour implements it over the dump's
// state serializer. Implementers are Objects, so that the dump's handle reads empty once one is destroyed.
class IDumpCountStore {
public:
    virtual ~IDumpCountStore() = default;
    virtual void SaveCount(std::int32_t count) = 0;
    // The count saved by an earlier run, if any.
    virtual std::optional<std::int32_t> RestoreCount() = 0;
};

} // namespace Model::ItemCarrying
