#pragma once

namespace View {

// Declares the animated item view and the animated enable view with their designer-set fields.
void RegisterAnimatedViewComponents();

} // namespace View
