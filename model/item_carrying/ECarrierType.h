#pragma once

#include "engine/core/Enum.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace Model::ItemCarrying {

// Kinds of carriers; a detector lists the kinds its carrier hands items to.
enum class ECarrierType : std::int32_t {
    PLAYER = 0,
    WAGON = 1,
};

} // namespace Model::ItemCarrying

template <>
struct Engine::EnumTraits<Model::ItemCarrying::ECarrierType> {
    static constexpr std::string_view FullName = "Model.ItemCarrying.ECarrierType";
    static constexpr std::array<std::pair<Model::ItemCarrying::ECarrierType, std::string_view>, 2> Values{{
        {Model::ItemCarrying::ECarrierType::PLAYER, "PLAYER"},
        {Model::ItemCarrying::ECarrierType::WAGON, "WAGON"},
    }};
};
