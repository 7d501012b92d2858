/*
 * Moves a node's scale or a material's colour from a start value to a target. The factories only
 * record the target and settings; Begin reads the start value, Apply sets a blend of the two, and
 * Finish sets the target. The kind decides which reference and which pair of values are used, and
 * the reference is tested at each call, since the object may go between frames.
 */
#include "engine/tween/Tween.h"

namespace Engine {

Tween Tween::Scale(Node& node, Vec3 target, float seconds, EEase ease)
{
    Tween tween(EKind::Scale, seconds, ease);
    tween.node = &node;
    tween.toScale = target;
    return tween;
}

Tween Tween::Color(Material& material, Rgba target, float seconds, EEase ease)
{
    Tween tween(EKind::Color, seconds, ease);
    tween.material = &material;
    tween.toColor = target;
    return tween;
}

bool Tween::Begin()
{
    if (kind == EKind::Scale) {
        if (!node)
            return false;
        // Read now and not in the factory, so that a later step of a sequence starts from where
        // the earlier ones left the scale.
        fromScale = node->LocalScale();
    } else {
        if (!material)
            return false;
        fromColor = material->mainColor;
    }
    return true;
}

// Not clamped: back easings go past the ends on purpose.
bool Tween::Apply(float progress)
{
    if (kind == EKind::Scale) {
        Node* target = node.Get();
        if (!target)
            return false;
        // From 1 to 3, progress 1.1 gives 3.2.
        target->SetLocalScale(fromScale + (toScale - fromScale) * progress);
    } else {
        Material* target = material.Get();
        if (!target)
            return false;
        auto channel = [progress](float from, float to) { return from + (to - from) * progress; };
        target->mainColor = {channel(fromColor.r, toColor.r), channel(fromColor.g, toColor.g),
                             channel(fromColor.b, toColor.b), channel(fromColor.a, toColor.a)};
    }
    return true;
}

// The target itself, not the eased end, so that rounding never leaves the value next to it.
bool Tween::Finish()
{
    if (kind == EKind::Scale) {
        Node* target = node.Get();
        if (!target)
            return false;
        target->SetLocalScale(toScale);
    } else {
        Material* target = material.Get();
        if (!target)
            return false;
        target->mainColor = toColor;
    }
    return true;
}

} // namespace Engine
