/*
 * Creates sequences, advances them in AfterRoutines and reuses their storage. A sequence stays
 * listed from CreateSequence until the pass that finds it destroyed; Recycle then splits it into
 * raw memory and an emptied step list, which later sequences take up.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <new>

namespace Engine {

TweenSystem::~TweenSystem()
{
    for (Sequence* sequence : sequences)
        delete sequence;
    // These blocks hold no live object: Recycle has run the destructor, so only the memory is
    // freed.
    for (void* memory : freeMemory)
        ::operator delete(memory);
}

Ref<Sequence> TweenSystem::CreateSequence()
{
    void* memory = nullptr;
    if (freeMemory.empty()) {
        memory = ::operator new(sizeof(Sequence));
    } else {
        memory = freeMemory.back();
        freeMemory.pop_back();
    }
    Sequence* sequence = new (memory) Sequence(scene, scene.FrameCount());
    if (!freeSteps.empty()) {
        sequence->steps = std::move(freeSteps.back());
        freeSteps.pop_back();
    }
    sequences.push_back(sequence);
    return sequence;
}

void TweenSystem::Recycle(Sequence* sequence)
{
    // Clearing destroys the steps with what their callbacks captured but keeps the vector's
    // capacity, which is moved out before the destructor would free it.
    sequence->steps.clear();
    freeSteps.push_back(std::move(sequence->steps));
    sequence->~Sequence();
    freeMemory.push_back(sequence);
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
        std::count_if(sequences.begin(), sequences.end(), [](const Sequence* s) { return !s->Destroyed(); }));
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
    // Done after the loop above, so that a sequence killed by an end step stays in memory while
    // others advance. Survivors move down in order: of A, B, C with B destroyed, C takes slot 1.
    std::size_t kept = 0;
    for (Sequence* sequence : sequences) {
        if (sequence->Destroyed())
            Recycle(sequence);
        else
            sequences[kept++] = sequence;
    }
    sequences.resize(kept);
}

} // namespace Engine
