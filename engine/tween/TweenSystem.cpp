#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace Engine {

Ref<Sequence> TweenSystem::CreateSequence()
{
    sequences.push_back(std::unique_ptr<Sequence>(new Sequence(scene, scene.FrameCount())));
    return sequences.back().get();
}

Ref<Sequence> TweenSystem::Play(Tween tween)
{
    Ref<Sequence> sequence = CreateSequence();
    sequence->Append(std::move(tween));
    return sequence;
}

std::size_t TweenSystem::PlayingCount() const
{
    return static_cast<std::size_t>(
        std::count_if(sequences.begin(), sequences.end(), [](const auto& s) { return !s->Destroyed(); }));
}

void TweenSystem::AfterRoutines(float deltaTime)
{
    // End steps may create and kill sequences: those created now wait for the next frame (the frame check), and
    // the list is walked by index because it may grow.
    const std::int64_t frame = scene.FrameCount();
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        Sequence& sequence = *sequences[i];
        if (!sequence.Destroyed() && sequence.createdFrame < frame)
            sequence.Advance(deltaTime);
    }
    std::erase_if(sequences, [](const auto& s) { return s->Destroyed(); });
}

} // namespace Engine
