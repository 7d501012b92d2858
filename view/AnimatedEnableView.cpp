#include "view/AnimatedEnableView.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace View {

// A repeated initialization starts over: the earlier subscription goes, and the holder's state is snapped.
void AnimatedEnableView::OnInitialized()
{
    Unsubscribe();
    initialized = false;
    currentValue = true;
    targetValue = true;
    if (baseViewModel->GetObservable(propertyID, enabledProperty)) {
        if (enabledProperty) {
            enabledProperty->OnValueChanged().Add<&AnimatedEnableView::OnEnabledChanged>(this);
            OnEnabledChanged(enabledProperty->Value());
        }
    } else {
        std::string line = "[";
        line += FullTypeName();
        line += "] Could not obtain property ";
        line += propertyID;
        line += " from viewmodel ";
        line += baseViewModel->FullTypeName();
        Engine::Log::Error(line, this);
    }
    initialized = true;
}

void AnimatedEnableView::OnCleanedUp()
{
    initialized = false;
    Unsubscribe();
}

void AnimatedEnableView::OnTornDown() { Unsubscribe(); }

void AnimatedEnableView::Unsubscribe()
{
    if (enabledProperty)
        enabledProperty->OnValueChanged().Remove<&AnimatedEnableView::OnEnabledChanged>(this);
    enabledProperty = nullptr;
}

void AnimatedEnableView::OnEnabledChanged(bool newValue)
{
    Engine::Node* node = _mainRectTransform.Get();
    if (!node)
        return; // nothing to show or hide
    const float scale = newValue ? 1.0f : 0.0f;

    if (!initialized) {
        // A show or hide still running from an earlier initialization would undo the snap.
        if (Engine::Sequence* running = sequence.Get())
            running->Kill();
        node->SetLocalScale(Engine::Vec3(scale));
        transitionInProgress = false;
        targetValue = newValue;
        currentValue = newValue;
        return;
    }
    if (newValue == EffectiveState())
        return;

    if (Engine::Sequence* running = sequence.Get())
        running->Kill();
    sequence = GetScene().System<Engine::TweenSystem>().CreateSequence();
    transitionInProgress = true;
    targetValue = newValue;
    sequence->Append(Engine::Tween::Scale(*node, Engine::Vec3(scale), kDuration,
                                          newValue ? Engine::EEase::OutBack : Engine::EEase::InBack));
    sequence->AppendCallback([this, newValue] {
        transitionInProgress = false;
        currentValue = newValue;
    });
    // The end step reaches into this view, so it stops with it.
    sequence->SetLink(*this);
}

} // namespace View
