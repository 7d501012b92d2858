/*
 * Plays the steps as a small state machine: current is the step, elapsed the time spent in its
 * tween, stepBegun whether its start value was taken. Advance spends one frame's time and crosses
 * as many steps as fit into it. Finishing and stopping both end in MarkDestroyed, which also
 * breaks its loop.
 */
#include "engine/tween/Sequence.h"

#include "engine/scene/Scene.h"

#include <algorithm>

namespace Engine {

Sequence& Sequence::Append(Tween tween)
{
    steps.push_back({std::move(tween), {}});
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    steps.push_back({std::nullopt, std::move(callback)});
    return *this;
}

Sequence& Sequence::SetLink(const Object& owner)
{
    // Kept apart from the link, which reads empty both when none was set and when its object is
    // gone.
    linked = true;
    link = &owner;
    return *this;
}

void Sequence::Kill() { MarkDestroyed(); }

// Time left over when a tween ends flows into the next step, so a chain keeps its total duration whatever the
// frame times.
void Sequence::Advance(float deltaTime)
{
    if (linked && !link) {
        Kill();
        return;
    }
    double remaining = deltaTime;
    while (!Destroyed()) {
        if (current == steps.size()) {
            MarkDestroyed(); // finished
            return;
        }
        if (steps[current].callback) {
            // Moved out and stepped past before the call, as the callback may append to this
            // sequence and so reallocate steps.
            std::function<void()> callback = std::move(steps[current].callback);
            ++current;
            RunCallback(callback);
            continue;
        }
        Tween& tween = *steps[current].tween;
        if (!stepBegun) {
            if (!tween.Begin()) {
                Kill();
                return;
            }
            stepBegun = true;
            elapsed = 0;
        }
        elapsed += remaining;
        remaining = 0;
        const double duration = tween.Duration();
        if (elapsed < duration) {
            if (!tween.Apply(Ease(tween.Easing(), static_cast<float>(elapsed / duration))))
                Kill();
            return;
        }
        if (!tween.Finish()) {
            Kill();
            return;
        }
        // With a duration of 0.3, elapsed 0.25 and a frame of 0.1, the next step gets 0.05. The
        // max keeps a negative duration from adding time.
        remaining = elapsed - std::max(duration, 0.0);
        stepBegun = false;
        ++current;
    }
}

void Sequence::RunCallback(std::function<void()>& callback)
{
    if (scene.RethrowsExceptions()) {
        callback();
        return;
    }
    try {
        callback();
    } catch (...) {
        scene.ReportException(std::current_exception(), nullptr, "tween end step");
    }
}

} // namespace Engine
