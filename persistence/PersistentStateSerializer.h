#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Value.h"
#include "engine/scene/Component.h"
#include "engine/inject/Inject.h"
#include "model/abstract/IPersistentStateSerializer.h"
#include "persistence/data_access_objects/RepositoryDAO.h"
#include "persistence/repositories/abstract/IRepository.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace Persistence {

// Binds one key to the repository of saved records and reads and writes the one value stored under it. There is
// no cached copy: every read goes to the repository and every write goes straight through. The model's slots,
// dumps and dropped stacks reach it through the model's serializer contract.
class PersistentStateSerializer : public Engine::Component, public Model::Abstract::IPersistentStateSerializer {
public:
    using StateRepository =
        Repositories::Abstract::IRepository<std::string, DataAccessObjects::RepositoryDAO>;

    // The repository is injected by the dependency container when the node is set up, before the owners'
    // "on start"; tests may set one directly. It belongs to the composition root and outlives every scene.
    void SetRepository(StateRepository* value) { explicitRepository = value; }
    StateRepository* Repository() const { return explicitRepository ? explicitRepository : repository.Get(); }

    Engine::Inject<StateRepository> repository;

    // Designer-set; a dropped stack assigns it at run time before its first read or write.
    const std::string& Key() const override { return key; }
    void SetKey(std::string value) override { key = std::move(value); }

    // Callers test this before reading: the preference store keeps the type entry after RemoveState, so a read
    // would otherwise give a default instead of "nothing saved".
    bool StateSerialized() const override;

    // The three reads log "[PersistentStateSerializer] INVALID KEY" for an empty key and return a default without
    // consulting the repository. Writes pass any key through, the empty one included.
    DataAccessObjects::RepositoryDAO GetStateRaw() const;
    template <class T>
    T GetStateGeneric() const;
    Engine::Value GetStateObject() const;

    void SetStateRaw(const DataAccessObjects::RepositoryDAO& state);
    // T is always named (SetStateGeneric<std::string>(...)): it is the declared type the record keeps.
    template <class T>
    void SetStateGeneric(const std::type_identity_t<T>& data);
    void SetStateObject(Engine::Value data);
    void RemoveState() override;

private:
    std::string GetStateText() const override { return GetStateGeneric<std::string>(); }
    std::int32_t GetStateInt() const override { return GetStateGeneric<std::int32_t>(); }
    void SetStateText(const std::string& data) override { SetStateGeneric<std::string>(data); }
    void SetStateInt(std::int32_t data) override { SetStateGeneric<std::int32_t>(data); }

    bool CheckKey() const;
    StateRepository& Target() const;

    StateRepository* explicitRepository = nullptr;
    std::string key;
};

namespace Detail {
// Data read back as T. A value type needs data of its own kind; text and object references may be absent.
template <class T>
T StateAs(const Engine::Value& data)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return data.IsEmpty() ? std::string() : data.AsString();
    } else if constexpr (std::is_pointer_v<T>) {
        return data.AsObjectOf<std::remove_pointer_t<T>>();
    } else {
        if (data.IsEmpty())
            throw Engine::NullReferenceException("Object reference not set to an instance of an object.");
        if constexpr (std::is_same_v<T, std::int32_t>)
            return data.AsInt();
        else if constexpr (std::is_same_v<T, float>)
            return data.AsFloat();
        else if constexpr (std::is_same_v<T, bool>)
            return data.AsBool();
        else if constexpr (Engine::NamedEnum<T>)
            return data.AsEnum<T>();
        else
            static_assert(sizeof(T) == 0, "unsupported state type");
    }
}
} // namespace Detail

template <class T>
T PersistentStateSerializer::GetStateGeneric() const
{
    if (!CheckKey())
        return T{};
    DataAccessObjects::RepositoryDAO record;
    if (!Target().TryGet(key, record)) {
        // A value entry without its type entry is half a record, which only a damaged save holds: reading it as
        // the default would take the default for what was saved.
        if (Target().Has(key))
            throw Engine::KeyNotFoundException("[PersistentStateSerializer] THE VALUE FOR KEY \"" + key +
                                               "\" HAS NO TYPE ENTRY");
        return T{};
    }
    return Detail::StateAs<T>(record.Data);
}

template <class T>
void PersistentStateSerializer::SetStateGeneric(const std::type_identity_t<T>& data)
{
    Target().AddOrUpdate(key, {&DataAccessObjects::TypeDescriptor::Of<T>(), Engine::Value(data)});
}

} // namespace Persistence
