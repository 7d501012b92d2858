/*
 * Carries each call to the repository under the current key. Reads pass CheckKey first, which logs
 * an empty key and makes them return a default; writes, RemoveState and StateSerialized skip it.
 * Target throws when no repository is set, but a read with an empty key returns before reaching
 * it.
 */
#include "persistence/PersistentStateSerializer.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace Persistence {

using DataAccessObjects::RepositoryDAO;
using DataAccessObjects::TypeDescriptor;

bool PersistentStateSerializer::StateSerialized() const { return Target().Has(key); }

RepositoryDAO PersistentStateSerializer::GetStateRaw() const
{
    if (!CheckKey())
        return {&TypeDescriptor::Of<Engine::Value>(), {}};
    RepositoryDAO record;
    // Whatever TryGet answers, the record is what it left behind.
    (void)Target().TryGet(key, record);
    // After a miss the declared type depends on the repository: the preference store leaves the
    // Engine::Value descriptor, a dictionary leaves DataType null.
    return record;
}

Engine::Value PersistentStateSerializer::GetStateObject() const
{
    if (!CheckKey())
        return {};
    RepositoryDAO record;
    // Here the answer counts: a miss gives an empty value, whatever the record holds.
    if (!Target().TryGet(key, record))
        return {};
    return record.Data;
}

void PersistentStateSerializer::SetStateRaw(const RepositoryDAO& state) { Target().AddOrUpdate(key, state); }

void PersistentStateSerializer::SetStateObject(Engine::Value data)
{
    Target().AddOrUpdate(key, {&TypeDescriptor::Of<Engine::Value>(), std::move(data)});
}

void PersistentStateSerializer::RemoveState() { Target().Remove(key); }

bool PersistentStateSerializer::CheckKey() const
{
    if (!key.empty())
        return true;
    Engine::Log::Error("[PersistentStateSerializer] INVALID KEY", &GetNode());
    return false;
}

// A missing injection is a wiring fault of the composition root, not a saved-data problem.
PersistentStateSerializer::StateRepository& PersistentStateSerializer::Target() const
{
    StateRepository* target = Repository();
    if (!target)
        throw Engine::NullReferenceException("[PersistentStateSerializer] NO REPOSITORY INJECTED");
    return *target;
}

} // namespace Persistence
