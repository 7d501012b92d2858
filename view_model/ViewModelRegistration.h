#pragma once

namespace ViewModel {

// Declares the item and carrier view models with their designer-set fields and the lifecycle operations that
// scene events call by name.
void RegisterViewModelComponents();

} // namespace ViewModel
