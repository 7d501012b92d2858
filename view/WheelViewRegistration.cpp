#include "view/WheelViewRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "view/WheelSpinningView.h"

namespace View {

void RegisterWheelViewComponents() { Engine::ComponentRegistry::Instance().Register<WheelSpinningView>(); }

} // namespace View
