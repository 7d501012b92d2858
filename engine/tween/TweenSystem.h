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
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    Ref<Sequence> CreateSequence();
    // A sequence of that one tween.
    Ref<Sequence> Play(Tween tween);

    // Sequences neither finished nor stopped.
    std::size_t PlayingCount() const;

    void AfterRoutines(float deltaTime) override;

private:
    void Recycle(Sequence* sequence);

    Scene& scene;
    std::vector<Sequence*> sequences;
    // A finished sequence leaves its memory and its list of steps for the next one: a zombie flashing red on
    // every hit allocates nothing once the first few have played.
    std::vector<void*> freeMemory;
    std::vector<std::vector<Sequence::Step>> freeSteps;
};

} // namespace Engine
