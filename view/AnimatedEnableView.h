#pragma once

#include "engine/core/Ref.h"
#include "model/observable/IObservableProperty.h"
#include "view/AnimatedViewRegistration.h"
#include "view/abstract/AViewBase.h"
#include "view/abstract/IViewModelSettable.h"

#include <string>

namespace Engine {
class Node;
class Sequence;
} // namespace Engine

namespace View {

// Shows or hides one node by scaling it with a short eased animation, following a bool observable of its view
// model. Repeated notifications of the state it is at or heading for change nothing, since holders notify on
// every write.
class AnimatedEnableView : public Abstract::AViewBase, public Abstract::IViewModelSettable {
public:
    static constexpr float kDuration = 0.4f;

    // Settings, set by the scene data.
    std::string propertyID;
    Engine::Ref<Engine::Node> _mainRectTransform;

    // Takes full effect before the view starts.
    void SetBaseVM(ViewModel::Abstract::AViewModelBase* vm) override { baseViewModel = vm; }

    // Before initialization it snaps the scale; afterwards it animates towards a state that differs from the
    // effective one, killing the running animation without completing it.
    void OnEnabledChanged(bool newValue);

    bool CurrentValue() const { return currentValue; }
    bool TargetValue() const { return targetValue; }
    bool TransitionInProgress() const { return transitionInProgress; }

protected:
    void OnInitialized() override;
    // A running animation is not stopped: it completes and its end step runs.
    void OnCleanedUp() override;
    // Lets go of the holder, which outlives a view destroyed while its view model is initialized.
    void OnTornDown() override;

private:
    // Scene data sets the view model, which the base keeps to itself.
    friend void RegisterAnimatedViewComponents();

    void Unsubscribe();
    bool EffectiveState() const { return transitionInProgress ? targetValue : currentValue; }

    Model::Observable::IObservableProperty<bool>* enabledProperty = nullptr;
    Engine::Ref<Engine::Sequence> sequence;
    bool currentValue = false;
    bool targetValue = false;
    bool transitionInProgress = false;
};

} // namespace View
