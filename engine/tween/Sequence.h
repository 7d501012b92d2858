#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

class Scene;

// Steps (tweens and end steps) run one after another. A sequence starts on its own: it is first advanced in the
// frame after the one that created it, so that everything appended during that frame takes part. Its handle
// reads empty once it has finished or been stopped; nobody holds it beyond that.
//
// It stops without completing, skipping every later step, when it is killed, when a tween's target is gone,
// or when its linked object is destroyed.
class Sequence final : public Object {
public:
    Sequence& Append(Tween tween);
    Sequence& AppendCallback(std::function<void()> callback);
    // An end step that reaches into an object should stop with that object: link the sequence to it.
    Sequence& SetLink(const Object& owner);

    void Kill();

    // Whole steps completed so far.
    std::size_t CompletedSteps() const { return current; }

private:
    friend class TweenSystem;

    struct Step {
        std::optional<Tween> tween;
        std::function<void()> callback;
    };

    Sequence(Scene& scene, std::int64_t createdFrame) : scene(scene), createdFrame(createdFrame) {}
    void Advance(float deltaTime);
    void RunCallback(std::function<void()>& callback);

    Scene& scene;
    std::int64_t createdFrame;
    std::vector<Step> steps;
    std::size_t current = 0;
    double elapsed = 0; // double, so that float frame times summing to a float duration do not round short of it
    bool stepBegun = false;
    bool linked = false;
    Ref<const Object> link;
};

} // namespace Engine
