/*
 * Keeps what a view model publishes in three keyed maps and walks it through its lifecycle,
 * raising an event at each step. The flag changes before the event is raised, so handlers see the
 * new state, and cleanup unpublishes only after its event, so handlers can still look keys up.
 * Destruction goes through TearDown and that through the virtual Cleanup, so a subclass's own
 * cleanup runs on either path. Map entries move to spare lists on cleanup and back on publishing.
 */
#include "view_model/abstract/AViewModelBase.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "helpers/StringExtensionMethods.h"

#include <typeindex>

namespace ViewModel::Abstract {

namespace {
std::string DuplicateKeyMessage(const std::string& key)
{
    return "An item with the same key has already been added. Key: " + key;
}

// Publishes one entry, reusing a spare map node when there is one. The key must be absent: neither
// emplace nor a node insert replaces an existing entry, so the callers check first.
template <class Map, class Value>
void Insert(Map& map, std::vector<typename Map::node_type>& spare, const std::string& key, Value&& value)
{
    if (spare.empty()) {
        // Room for the entries a cleanup gives back, taken now while the view model is set up for the first time.
        if (spare.capacity() == 0)
            spare.reserve(4);
        map.emplace(key, std::forward<Value>(value));
        return;
    }
    typename Map::node_type entry = std::move(spare.back());
    spare.pop_back();
    // A node's key can be changed only while it is outside the map, so key and value are both
    // rewritten before it goes back in.
    entry.key() = key;
    entry.mapped() = std::forward<Value>(value);
    map.insert(std::move(entry));
}

template <class Map>
void Empty(Map& map, std::vector<typename Map::node_type>& spare)
{
    // Growing once up front keeps the loop from reallocating. With no spares yet, 3 entries fit
    // the 4 places Insert reserved, while 5 entries raise the capacity to at least 5.
    if (spare.capacity() < spare.size() + map.size())
        spare.reserve(spare.size() + map.size());
    while (!map.empty()) {
        spare.push_back(map.extract(map.begin()));
        // Clearing the value leaves no stale holder pointer or command capture in the spare list.
        spare.back().mapped() = typename Map::mapped_type{};
    }
}
} // namespace

std::string_view AViewModelBase::TypeName() const
{
    return Helpers::StringExtensionMethods::ToBeautifulString(std::type_index(typeid(*this)));
}

void AViewModelBase::LogKeyProblem(std::string_view prefix, const std::string& key) const
{
    // The prefixes end in an opening quote, which is closed here after the key and before the
    // class name.
    std::string line(prefix);
    line += key;
    line += "\": ";
    line += TypeName();
    Engine::Log::Error(line, this);
}

void AViewModelBase::Startup(IViewModelBase* parent)
{
    if (parentVM) {
        std::string line = "[ViewModelBase] Starting up a view model that already has a parent: ";
        line += TypeName();
        Engine::Log::Error(line, this);
    }
    parentVM = parent;
    // The controller looks the parent up through this view model, so it needs only the host; a
    // replaced controller takes its subscription count with it.
    lifetimeController = std::make_shared<::ViewModel::Abstract::LifetimeController>(*this);
}

void AViewModelBase::Initialize()
{
    if (initialized) {
        std::string line = "[ViewModelBase] Initializing a view model that is already initialized: ";
        line += TypeName();
        Engine::Log::Error(line, this);
    }
    initialized = true;
    OnInitialized.Raise();
}

void AViewModelBase::Cleanup()
{
    initialized = false;
    OnCleanedUp.Raise();
    UnpublishObservables();
    UnpublishCommands();
}

void AViewModelBase::TearDown()
{
    Cleanup();
    OnTornDown.Raise();
    // Cut last: handlers of the raise above, such as the lifetime controller's, reach the parent
    // through this link to unsubscribe from it.
    parentVM.Reset();
}

void AViewModelBase::OnDestruction()
{
    TearDown();
    OnInitialized.Clear();
    OnCleanedUp.Clear();
    OnTornDown.Clear();
}

void AViewModelBase::PublishObservable(const std::string& key,
                                       Model::Observable::IObjectObservableProperty* observable)
{
    if (observables.contains(key)) {
        LogKeyProblem("[ViewModelBase] Exposed observables list already has a key \"", key);
        throw Engine::ArgumentException(DuplicateKeyMessage(key));
    }
    Insert(observables, spareObservables, key, observable);
}

void AViewModelBase::UnpublishObservables() { Empty(observables, spareObservables); }

bool AViewModelBase::FindObservable(const std::string& key,
                                    Model::Observable::IObjectObservableProperty*& found) const
{
    auto entry = observables.find(key);
    if (entry == observables.end()) {
        found = nullptr;
        LogKeyProblem("[ViewModelBase] Exposed observables list does not have a key \"", key);
        return false;
    }
    // May be null with a true result: CarriableItemVM without an item publishes an empty "Delay
    // index".
    found = entry->second;
    return true;
}

bool AViewModelBase::GetObjectObservable(const std::string& key,
                                         Model::Observable::IObjectObservableProperty*& observable) const
{
    return FindObservable(key, observable);
}

void AViewModelBase::PublishCommand(const std::string& key, CommandDelegate command)
{
    if (commands.contains(key)) {
        LogKeyProblem("[ViewModelBase] Exposed commands list already has a key \"", key);
        throw Engine::ArgumentException(DuplicateKeyMessage(key));
    }
    Insert(commands, spareCommands, key, std::move(command));
}

void AViewModelBase::PublishCommandWithArguments(const std::string& key, CommandWithArgsDelegate command)
{
    if (commandsWithArguments.contains(key)) {
        LogKeyProblem("[ViewModelBase] Exposed commands with arguments list already has a key \"", key);
        throw Engine::ArgumentException(DuplicateKeyMessage(key));
    }
    Insert(commandsWithArguments, spareCommandsWithArguments, key, std::move(command));
}

void AViewModelBase::UnpublishCommands()
{
    // The two maps are separate, so one key may name a command in each.
    Empty(commands, spareCommands);
    Empty(commandsWithArguments, spareCommandsWithArguments);
}

CommandDelegate AViewModelBase::GetCommand(const std::string& key) const
{
    auto found = commands.find(key);
    if (found == commands.end()) {
        LogKeyProblem("[ViewModelBase] Exposed commands list does not have a key \"", key);
        return {};
    }
    return found->second;
}

CommandWithArgsDelegate AViewModelBase::GetCommandWithArguments(const std::string& key) const
{
    auto found = commandsWithArguments.find(key);
    if (found == commandsWithArguments.end()) {
        LogKeyProblem("[ViewModelBase] Exposed commands with arguments list does not have a key \"", key);
        return {};
    }
    return found->second;
}

} // namespace ViewModel::Abstract
