/*
 * Connects the settings of the two animated views to the field names under which the component
 * registry knows them.
 */
#include "view/AnimatedViewRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "view/AnimatedEnableView.h"
#include "view/CarriableItemAnimatedView.h"

namespace View {

// Both views name this function as a friend, which lets it take the address of baseViewModel;
// moving the registration into another function would lose that access.
void RegisterAnimatedViewComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    // The strings are separate from the members: renaming a member leaves its registered name as
    // it was.
    registry.Register<CarriableItemAnimatedView>()
        .Field("baseViewModel", &CarriableItemAnimatedView::baseViewModel)
        .Field("lastSlotPropertyID", &CarriableItemAnimatedView::lastSlotPropertyID)
        .Field("newSlotPropertyID", &CarriableItemAnimatedView::newSlotPropertyID)
        .Field("delayIndexPropertyID", &CarriableItemAnimatedView::delayIndexPropertyID)
        .Field("placedCommandID", &CarriableItemAnimatedView::placedCommandID)
        .Field("displacedCommandID", &CarriableItemAnimatedView::displacedCommandID)
        .Field("_curve", &CarriableItemAnimatedView::_curve)
        .Field("_scaleWhenSpawned", &CarriableItemAnimatedView::_scaleWhenSpawned)
        .Field("AnimationTime", &CarriableItemAnimatedView::AnimationTime)
        .Field("DelayPerIndex", &CarriableItemAnimatedView::DelayPerIndex);
    // The animation length is a compile-time constant of the view, so it is not among the fields.
    registry.Register<AnimatedEnableView>()
        .Field("baseViewModel", &AnimatedEnableView::baseViewModel)
        .Field("propertyID", &AnimatedEnableView::propertyID)
        .Field("_mainRectTransform", &AnimatedEnableView::_mainRectTransform);
}

} // namespace View
