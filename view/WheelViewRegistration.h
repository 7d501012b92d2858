#pragma once

namespace View {

// Declares the wheel view to the component registry; with its designer-set fields; it has no
// operation called by name.
void RegisterWheelViewComponents();

} // namespace View
