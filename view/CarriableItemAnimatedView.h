#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/curve/AnimationCurve.h"
#include "engine/time/Routine.h"
#include "model/item_carrying/ISlot.h"
#include "model/observable/IObservableProperty.h"
#include "view/AnimatedViewRegistration.h"
#include "view/abstract/AViewBase.h"
#include "view_model/abstract/CommandDelegate.h"

#include <cstdint>
#include <string>

namespace Engine {
class Node;
}

namespace View {

// Sits on the item's node and is the only thing that moves it into its slots: on every change of the item's
// slot it flies the node there along an arc with a small random tilt, scaling it, after a delay that staggers
// items unloaded together. It reports the departure ("Displaced") when the flight begins and the arrival
// ("Placed") when it ends; a move interrupted by the next slot change reports nothing more.
class CarriableItemAnimatedView : public Abstract::AViewBase {
public:
    // Settings, set by the scene data.
    std::string lastSlotPropertyID;
    std::string newSlotPropertyID;
    std::string delayIndexPropertyID;
    std::string placedCommandID;
    std::string displacedCommandID;
    // Extra height in world units at normalised time.
    Engine::AnimationCurve _curve;
    // The local scale an item takes as it enters its first slot.
    Engine::Vec3 _scaleWhenSpawned{0, 0, 0};
    float AnimationTime = 1.0f;
    // Delay per step of the delay index when unloading into a dump.
    float DelayPerIndex = 0.2f;

    // The transition choice. Throws InvalidOperationException for a change none of the known transitions
    // covers, before any movement starts.
    void OnSlotChanged(Model::ItemCarrying::ISlot* newValue);
    // The movement; the caller starts it as a routine of this view.
    Engine::Routine TransitionRoutine(Engine::Ref<Model::ItemCarrying::ISlot> previousSlot,
                                      Engine::Ref<Engine::Node> targetTransform, float targetScale, float delay);

protected:
    void OnInitialized() override;
    // A movement already running goes on, but calls no command any more.
    void OnCleanedUp() override;
    // Lets go of the holder, which outlives a view destroyed while its view model is initialized.
    void OnTornDown() override;

private:
    // Scene data sets the view model, which the base keeps to itself.
    friend void RegisterAnimatedViewComponents();

    void StartMovement(Model::ItemCarrying::ISlot* previousSlot, Model::ItemCarrying::ISlot& target,
                       float targetScale, float delay);
    void CallDisplaced(Model::ItemCarrying::ISlot* previousSlot) const;
    void CallPlaced() const;
    void LogNotObtained(const std::string& propertyID) const;
    void Unsubscribe();

    Model::Observable::IObservableProperty<Model::ItemCarrying::ISlot*>* lastSlotProperty = nullptr;
    Model::Observable::IObservableProperty<Model::ItemCarrying::ISlot*>* newSlotProperty = nullptr;
    Model::Observable::IObservableProperty<int>* delayIndexProperty = nullptr;
    ViewModel::Abstract::CommandDelegate placedCommand;
    ViewModel::Abstract::CommandWithArgsDelegate displacedCommand;
    // Moves on with every slot change; a movement whose number is no longer current has been interrupted
    // (possibly from inside its own command) and must not report.
    std::uint32_t movement = 0;
};

} // namespace View
