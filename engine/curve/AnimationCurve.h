#pragma once

#include <initializer_list>
#include <vector>

namespace Engine {

// Tangents are slopes (value per unit of time) on either side of the key.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A designer-edited function from one float to one float: cubic Hermite between keys, the first or last key's
// value outside them, 0 without keys.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys may come in any order (scene data); they are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    void AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return keys; }

private:
    std::vector<Keyframe> keys;
};

} // namespace Engine
