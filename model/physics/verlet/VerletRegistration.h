#pragma once

namespace Model::Physics::Verlet_integration {

// Declares the sway components to the component registry; with their designer-set fields; none
// has an operation called by name.
void RegisterVerletComponents();

} // namespace Model::Physics::Verlet_integration
