#include "view/CarriableItemAnimatedView.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/ScopedFlag.h"
#include "engine/core/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "helpers/StringExtensionMethods.h"
#include "helpers/Vector3Helpers.h"
#include "model/item_carrying/CarryableItemSlot.h"

#include <typeindex>
#include <vector>

namespace View {

using Model::ItemCarrying::CarryableItemSlot;
using Model::ItemCarrying::ISlot;

namespace {

std::string ShortClassName(const ISlot* slot)
{
    if (!slot)
        return "None";
    return std::string(Helpers::StringExtensionMethods::ToBeautifulString(std::type_index(typeid(*slot))));
}

// The local scale that shows a uniform world scale under the node's parent.
Engine::Vec3 LocalScaleFor(const Engine::Node& node, float worldScale)
{
    const Engine::Vec3 target{worldScale, worldScale, worldScale};
    if (const Engine::Node* parent = node.Parent())
        return Helpers::Vector3Helpers::GetLossyScale(target, *parent);
    return target;
}

} // namespace

// A repeated initialization rebinds: the earlier subscription goes first. The present slot is shown again only
// when the holder is not the one already shown, since showing it again would report an instant move twice.
void CarriableItemAnimatedView::OnInitialized()
{
    const auto* shown = initialized ? newSlotProperty : nullptr;
    Unsubscribe();
    ViewModel::Abstract::AViewModelBase& vm = *baseViewModel;
    placedCommand = vm.GetCommand(placedCommandID);
    displacedCommand = vm.GetCommandWithArguments(displacedCommandID);
    if (!vm.GetObservable(lastSlotPropertyID, lastSlotProperty))
        LogNotObtained(lastSlotPropertyID);
    if (!vm.GetObservable(delayIndexPropertyID, delayIndexProperty))
        LogNotObtained(delayIndexPropertyID);
    if (vm.GetObservable(newSlotPropertyID, newSlotProperty)) {
        if (newSlotProperty) {
            newSlotProperty->OnValueChanged().Add<&CarriableItemAnimatedView::OnSlotChanged>(this);
            if (newSlotProperty != shown)
                OnSlotChanged(newSlotProperty->Value());
        }
    } else {
        LogNotObtained(newSlotPropertyID);
    }
    initialized = true;
}

void CarriableItemAnimatedView::OnCleanedUp()
{
    initialized = false;
    placedCommand = {};
    displacedCommand = {};
    lastSlotProperty = nullptr;
    Unsubscribe();
    delayIndexProperty = nullptr;
}

void CarriableItemAnimatedView::OnTornDown() { Unsubscribe(); }

void CarriableItemAnimatedView::Unsubscribe()
{
    if (newSlotProperty)
        newSlotProperty->OnValueChanged().Remove<&CarriableItemAnimatedView::OnSlotChanged>(this);
    newSlotProperty = nullptr;
}

void CarriableItemAnimatedView::LogNotObtained(const std::string& propertyID) const
{
    Engine::Log::Error("[CarriableItemAnimatedView] Could not obtain property " + propertyID + " from viewmodel " +
                           std::string(baseViewModel->FullTypeName()),
                       this);
}

// The places of the game are slots and dumps, so a place that is not a slot is a dump.
void CarriableItemAnimatedView::OnSlotChanged(ISlot* newValue)
{
    StopAllRoutines();
    ++movement;
    if (!newValue)
        return;

    ISlot* last = lastSlotProperty ? lastSlotProperty->Value() : nullptr;
    const bool lastIsSlot = dynamic_cast<CarryableItemSlot*>(last) != nullptr;
    auto* newSlot = dynamic_cast<CarryableItemSlot*>(newValue);

    if (!last && newSlot) {
        GetNode().SetLocalScale(_scaleWhenSpawned);
        StartMovement(nullptr, *newValue, 1.0f, 0.0f);
    } else if (lastIsSlot && !newSlot) {
        const int index = delayIndexProperty ? delayIndexProperty->Value() : 0;
        StartMovement(last, *newValue, 0.0f, DelayPerIndex * static_cast<float>(index));
        if (delayIndexProperty)
            delayIndexProperty->SetValue(0);
    } else if (lastIsSlot && newSlot->IsItemCarrierSlot()) {
        StartMovement(last, *newValue, 1.0f, 0.0f);
    } else if (lastIsSlot) {
        Engine::Node& node = GetNode();
        Engine::Node& target = newValue->Transform();
        node.SetParent(&target, true);
        node.SetPosition(target.Position());
        const std::uint32_t current = movement;
        CallDisplaced(last);
        if (current == movement)
            CallPlaced();
    } else {
        throw Engine::InvalidOperationException("[CarriableAnimatedView] UNKNOWN TRANSITION. LAST SLOT: " +
                                                ShortClassName(last) + " NEW SLOT: " + ShortClassName(newValue));
    }
}

void CarriableItemAnimatedView::StartMovement(ISlot* previousSlot, ISlot& target, float targetScale, float delay)
{
    StartRoutine(TransitionRoutine(previousSlot, &target.Transform(), targetScale, delay));
}

// In this order: the start is taken at once, the delay runs, the node joins its target and reports leaving,
// then it flies frame by frame towards where the target is now, and lands exactly on it.
Engine::Routine CarriableItemAnimatedView::TransitionRoutine(Engine::Ref<ISlot> previousSlot,
                                                             Engine::Ref<Engine::Node> targetTransform,
                                                             float targetScale, float delay)
{
    const std::uint32_t current = movement;
    Engine::Node& node = GetNode();
    float elapsed = 0;
    const Engine::Vec3 startPosition = node.Position();
    Engine::Random& random = GetScene().GetRandom();
    const auto rotationZ = static_cast<float>(random.Range(-10, 10));
    const auto rotationX = static_cast<float>(random.Range(-7, 7));
    const float startScale = node.LossyScale().x;

    co_await Engine::WaitSeconds{delay};

    Engine::Node* target = targetTransform.Get();
    if (!target)
        co_return;
    node.SetParent(target, true);
    CallDisplaced(previousSlot.Get());
    if (current != movement)
        co_return;
    const Engine::Quat startRotation = node.Rotation();

    while (elapsed < AnimationTime) {
        co_await Engine::NextFrame{};
        target = targetTransform.Get();
        if (!target)
            co_return;
        elapsed += GetScene().DeltaTime();
        const float t = elapsed / AnimationTime;
        const float progress = Engine::Math::Clamp01(t);
        node.SetPosition(startPosition + (target->Position() - startPosition) * progress +
                         Engine::Vec3(0, _curve.Evaluate(t), 0));
        // The tilt is a fixed offset on top of the interpolation, never accumulated.
        node.SetRotation(Engine::Math::Nlerp(startRotation, target->Rotation(), progress) *
                         Engine::Math::AngleAxis(rotationZ, Engine::Math::Forward) *
                         Engine::Math::AngleAxis(rotationX, Engine::Math::Right));
        node.SetLocalScale(LocalScaleFor(node, startScale + (targetScale - startScale) * t));
    }

    node.SetLocalPosition(Engine::Vec3(0));
    node.SetRotation(target->Rotation());
    node.SetLocalScale(LocalScaleFor(node, targetScale));
    CallPlaced();
}

// The commands are copied before the call: a report can clean the view up, emptying the member mid-call.
void CarriableItemAnimatedView::CallDisplaced(ISlot* previousSlot) const
{
    const ViewModel::Abstract::CommandWithArgsDelegate command = displacedCommand;
    if (!command)
        return;
    std::vector<Engine::Value> nested;
    std::vector<Engine::Value>& args = callingDisplaced ? nested : displacedArguments;
    Engine::ScopedFlag calling(callingDisplaced);
    args.clear();
    args.emplace_back(previousSlot);
    command(args);
}

void CarriableItemAnimatedView::CallPlaced() const
{
    const ViewModel::Abstract::CommandDelegate command = placedCommand;
    if (command)
        command();
}

} // namespace View
