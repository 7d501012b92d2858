#pragma once

#include "engine/prefs/IPreferenceStore.h"
#include "persistence/data_access_objects/RepositoryDAO.h"
#include "persistence/repositories/abstract/IRepository.h"

#include <string>

namespace Persistence::Repositories {

// The persistent repository over the host's preference store. A record under key K occupies the value entry K
// (int, float or text; a bool as the int 1 or 0; nothing for any other kind) and the text entry K + "_DataType"
// holding the declared type's full name. The store holds exactly these entries, so the layout is the save format.
class PlayerPrefsRepository final : public Abstract::IRepository<std::string, DataAccessObjects::RepositoryDAO> {
public:
    using RepositoryDAO = DataAccessObjects::RepositoryDAO;

    // The store outlives the repository.
    explicit PlayerPrefsRepository(Engine::IPreferenceStore& store) : store(store) {}

    // The value entry, not the type entry: false after Remove.
    bool Has(const std::string& key) const override;
    void Add(const std::string& key, const RepositoryDAO& value) override { Set(key, value); }
    void Update(const std::string& key, const RepositoryDAO& value) override { Set(key, value); }
    void AddOrUpdate(const std::string& key, const RepositoryDAO& value) override { Set(key, value); }
    RepositoryDAO Get(const std::string& key) const override;
    // False only when the type entry is missing; a type entry naming no readable type still throws.
    bool TryGet(const std::string& key, RepositoryDAO& value) const override;
    // Deletes the value entry only; the type entry stays behind.
    void Remove(const std::string& key) override;
    // The store cannot enumerate its keys.
    const Abstract::IKeyCollection<std::string>& Keys() const override;

private:
    void Set(const std::string& key, const RepositoryDAO& record);
    RepositoryDAO Read(const std::string& key, const std::string& typeName) const;

    Engine::IPreferenceStore& store;
    std::string typeKeyBuffer;
};

} // namespace Persistence::Repositories
