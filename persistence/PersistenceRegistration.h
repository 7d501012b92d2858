#pragma once

namespace Engine {
class Container;
}

namespace Persistence {

// Declares the persistence layer's components to the component registry, so scene data can add them by name.
void RegisterPersistenceComponents();
// Names the serializer's repository as a field the dependency container fills.
void DeclarePersistenceInjections(Engine::Container& container);

} // namespace Persistence
