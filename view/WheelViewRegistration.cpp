/*
 * Fills the component registry's entry for the wheel view in one chained call, pairing each
 * field's registered name with a member pointer; the names are plain strings, so renaming a member
 * does not change them.
 */
#include "view/WheelViewRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "view/WheelSpinningView.h"

namespace View {

void RegisterWheelViewComponents()
{
    Engine::ComponentRegistry::Instance()
        .Register<WheelSpinningView>()
        .Field("wheelTransform", &WheelSpinningView::wheelTransform)
        .Field("distanceLocatorTransform", &WheelSpinningView::distanceLocatorTransform)
        .Field("forwardTransform", &WheelSpinningView::forwardTransform)
        .Field("wheelRadius", &WheelSpinningView::wheelRadius)
        .Field("axis", &WheelSpinningView::axis)
        .Field("reverse", &WheelSpinningView::reverse);
}

} // namespace View
