#pragma once

namespace Persistence {

// Declares the persistence layer's components to the component registry, so scene data can add them by name.
void RegisterPersistenceComponents();

} // namespace Persistence
