#pragma once

namespace Engine {

// Declares the host's own components to the registry, with the fields scene data sets: renderers and their
// materials, the animation controller with its states, layers and animation events, interface elements.
// Safe to call more than once.
void RegisterEngineComponents();

} // namespace Engine
