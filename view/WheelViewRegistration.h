#pragma once

namespace View {

// Declares the wheel view to the component registry; it has no operation called by name.
void RegisterWheelViewComponents();

} // namespace View
