#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/tween/Easing.h"

#include <cstdint>

namespace Engine {

// One timed change of a value towards a target, from whatever the value is when the tween begins. Played on
// its own (TweenSystem::Play) or as a step of a Sequence.
class Tween {
public:
    // The node's local scale.
    static Tween Scale(Node& node, Vec3 target, float seconds, EEase ease = kDefaultEase);
    // The material's main colour.
    static Tween Color(Material& material, Rgba target, float seconds, EEase ease = kDefaultEase);

    float Duration() const { return duration; }
    EEase Easing() const { return ease; }

private:
    friend class Sequence;
    enum class EKind : std::uint8_t { Scale, Color };

    Tween(EKind kind, float seconds, EEase ease) : kind(kind), duration(seconds), ease(ease) {}

    // Each returns false, changing nothing, when the target is gone.
    bool Begin();
    bool Apply(float progress);
    bool Finish();

    EKind kind;
    float duration;
    EEase ease;
    Ref<Node> node;
    Ref<Material> material;
    Vec3 fromScale{1}, toScale{1};
    Rgba fromColor, toColor;
};

} // namespace Engine
