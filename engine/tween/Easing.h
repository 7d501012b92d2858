#pragma once

#include "engine/core/Enum.h"

#include <array>

namespace Engine {

// Penner's easings. OutBack overshoots the end and settles; InBack first pulls back past the start. Both use
// the overshoot 1.70158.
enum class EEase { Linear, OutQuad, OutBack, InBack };

template <>
struct EnumTraits<EEase> {
    static constexpr std::string_view FullName = "Engine.EEase";
    static constexpr std::array<std::pair<EEase, std::string_view>, 4> Values{
        {{EEase::Linear, "Linear"}, {EEase::OutQuad, "OutQuad"}, {EEase::OutBack, "OutBack"}, {EEase::InBack, "InBack"}}};
};

// The tweening library's default.
inline constexpr EEase kDefaultEase = EEase::OutQuad;

// Eased progress for t in [0, 1]: 0 at 0 and 1 at 1; back easings leave [0, 1] in between.
float Ease(EEase ease, float t);

} // namespace Engine
