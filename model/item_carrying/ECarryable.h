#pragma once

#include "engine/core/Enum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Model::ItemCarrying {

// Item types. Saved contents store the value's name, so names are part of the save format.
enum class ECarryable : std::int32_t {
    Corpse = 0,
};

// Equality and hash for maps and sets keyed by item type: use it as both the hasher and the key-equal.
struct ECarryableComparer {
    bool Equals(ECarryable a, ECarryable b) const { return a == b; }
    std::int32_t GetHashCode(ECarryable obj) const { return static_cast<std::int32_t>(obj); }

    bool operator()(ECarryable a, ECarryable b) const { return Equals(a, b); }
    std::size_t operator()(ECarryable obj) const { return static_cast<std::size_t>(GetHashCode(obj)); }
};

} // namespace Model::ItemCarrying

template <>
struct Engine::EnumTraits<Model::ItemCarrying::ECarryable> {
    static constexpr std::string_view FullName = "Model.ItemCarrying.ECarryable";
    static constexpr std::array<std::pair<Model::ItemCarrying::ECarryable, std::string_view>, 1> Values{{
        {Model::ItemCarrying::ECarryable::Corpse, "Corpse"},
    }};
};
