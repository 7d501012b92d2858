/*
 * Makes PersistentStateSerializer usable in two separate steps: the component registry learns the
 * type and its Key property, and the container learns which field to inject.
 */
#include "persistence/PersistenceRegistration.h"

#include "engine/inject/Container.h"
#include "engine/scene/ComponentRegistry.h"
#include "persistence/PersistentStateSerializer.h"

namespace Persistence {

void RegisterPersistenceComponents()
{
    Engine::ComponentRegistry::Instance().Register<PersistentStateSerializer>().Property(
        "Key", &PersistentStateSerializer::SetKey, &PersistentStateSerializer::Key);
}

} // namespace Persistence

namespace Persistence {

void DeclarePersistenceInjections(Engine::Container& container)
{
    // The member pointer is taken outside the class, so the field has to stay public.
    container.Declare(&PersistentStateSerializer::repository, "repository");
}

} // namespace Persistence
