#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

// The game's own records (a best score), kept apart from the preference entries in a table of their own, so
// that the entries' layout never changes for them. A record is written with the frame's other changes.
class IRecordStore {
public:
    virtual ~IRecordStore() = default;

    virtual std::optional<std::int64_t> Record(std::string_view name) const = 0;
    virtual void SetRecord(std::string_view name, std::int64_t value) = 0;
};

} // namespace Engine
