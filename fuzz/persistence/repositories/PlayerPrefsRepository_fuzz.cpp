// Reads over whatever a preference store may hold (a save from another version, a hand-edited file): value and
// type entries of any kind and content. The game's own exceptions are expected results; a crash, a sanitizer
// report, another exception or a broken property below is a finding.
#include "engine/core/Errors.h"
#include "persistence/repositories/PlayerPrefsRepository.h"
#include "support/FakePreferenceStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using Persistence::DataAccessObjects::RepositoryDAO;
using Persistence::Repositories::PlayerPrefsRepository;

namespace {

const std::array<const char*, 7> kTypeNames{"System.Int32",  "System.Single", "System.String", "System.Boolean",
                                            "System.Object", "system.int32",  "Model.ItemCarrying.ECarryable"};

[[noreturn]] void Finding(const char* what, const std::string& key)
{
    std::fprintf(stderr, "finding: %s (key of %zu bytes)\n", what, key.size());
    std::abort();
}

void Check(bool holds, const char* what, const std::string& key)
{
    if (!holds)
        Finding(what, key);
}

// Values compare by content; a NaN float read twice is the same reading.
bool SameRecord(const RepositoryDAO& a, const RepositoryDAO& b)
{
    if (a.DataType != b.DataType)
        return false;
    if (a.Data.IsFloat() && b.Data.IsFloat() && std::isnan(a.Data.AsFloat()) && std::isnan(b.Data.AsFloat()))
        return true;
    return a.Data == b.Data;
}

void Fill(FuzzedDataProvider& input, Testing::FakePreferenceStore& store, std::vector<std::string>& keys)
{
    std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < count; ++i) {
        std::string key = input.ConsumeRandomLengthString(16);
        keys.push_back(key);
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: store.SetInt(key, input.ConsumeIntegral<int>()); break;
        case 1: store.SetFloat(key, input.ConsumeFloatingPoint<float>()); break;
        case 2: store.SetString(key, input.ConsumeRandomLengthString(32)); break;
        default: break; // no value entry, as after Remove
        }
        std::string typeKey = key + "_DataType";
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0: store.SetString(typeKey, input.PickValueInArray(kTypeNames)); break;
        case 1: store.SetString(typeKey, input.ConsumeRandomLengthString(24)); break;
        case 2: store.SetInt(typeKey, input.ConsumeIntegral<int>()); break; // a type entry of the wrong kind
        default: break;
        }
    }
    keys.push_back(input.ConsumeRandomLengthString(16)); // most likely never written
}

void Probe(PlayerPrefsRepository& repository, Testing::FakePreferenceStore& store, const std::string& key)
{
    const auto before = store.entries;
    Check(repository.Has(key) == store.HasKey(key), "Has differs from the value entry", key);

    std::optional<RepositoryDAO> got;
    std::string getError;
    bool getMissing = false;
    try {
        got = repository.Get(key);
    } catch (const Engine::KeyNotFoundException& e) {
        getMissing = true;
        getError = e.what();
    } catch (const Engine::GameException& e) {
        getError = e.what();
    }

    RepositoryDAO tried;
    std::optional<bool> found;
    std::string tryError;
    try {
        found = repository.TryGet(key, tried);
    } catch (const Engine::GameException& e) {
        tryError = e.what();
    }
    Check(store.entries == before, "a read changed the store", key);

    if (getMissing) {
        Check(found == false && tried.Data.IsEmpty(), "TryGet found what Get reports missing", key);
    } else if (got) {
        Check(found == true && SameRecord(*got, tried), "TryGet disagrees with Get", key);
        // A record that reads back must write back to the same record.
        std::string copyKey = key + "#copy";
        repository.AddOrUpdate(copyKey, *got);
        Check(SameRecord(repository.Get(copyKey), *got), "a record read back does not survive a write", key);
        store.DeleteKey(copyKey);
        store.DeleteKey(copyKey + "_DataType");
    } else {
        Check(!found && tryError == getError, "TryGet and Get fail differently", key);
    }
    if (!getError.empty())
        Check(getError.rfind("[PlayerPrefsRepository] ", 0) == 0, "a failure without the repository's tag", key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    Testing::FakePreferenceStore store;
    std::vector<std::string> keys;
    Fill(input, store, keys);

    PlayerPrefsRepository repository(store);
    for (const std::string& key : keys)
        Probe(repository, store, key);
    // A removed value entry reads as the kind's default; the type entry decides what is read.
    if (!keys.empty()) {
        repository.Remove(keys.front());
        Probe(repository, store, keys.front());
    }
    return 0;
}
