#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace Engine {

// Owns and advances the scene's tween sequences, after routines and delayed calls.
class TweenSystem final : public ISceneSystem {
public:
    explicit TweenSystem(Scene& scene) : scene(scene) {}

    Ref<Sequence> CreateSequence();
    // A sequence of that one tween.
    Ref<Sequence> Play(Tween tween);

    // Sequences neither finished nor stopped.
    std::size_t PlayingCount() const;

    void AfterRoutines(float deltaTime) override;

private:
    Scene& scene;
    std::vector<std::unique_ptr<Sequence>> sequences;
};

} // namespace Engine
