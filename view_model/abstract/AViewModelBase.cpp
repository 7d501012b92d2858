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
} // namespace

std::string_view AViewModelBase::TypeName() const
{
    return Helpers::StringExtensionMethods::ToBeautifulString(std::type_index(typeid(*this)));
}

void AViewModelBase::LogKeyProblem(std::string_view prefix, const std::string& key) const
{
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
    observables.emplace(key, observable);
}

void AViewModelBase::UnpublishObservables() { observables.clear(); }

bool AViewModelBase::FindObservable(const std::string& key,
                                    Model::Observable::IObjectObservableProperty*& found) const
{
    auto entry = observables.find(key);
    if (entry == observables.end()) {
        found = nullptr;
        LogKeyProblem("[ViewModelBase] Exposed observables list does not have a key \"", key);
        return false;
    }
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
    commands.emplace(key, std::move(command));
}

void AViewModelBase::PublishCommandWithArguments(const std::string& key, CommandWithArgsDelegate command)
{
    if (commandsWithArguments.contains(key)) {
        LogKeyProblem("[ViewModelBase] Exposed commands with arguments list already has a key \"", key);
        throw Engine::ArgumentException(DuplicateKeyMessage(key));
    }
    commandsWithArguments.emplace(key, std::move(command));
}

void AViewModelBase::UnpublishCommands()
{
    commands.clear();
    commandsWithArguments.clear();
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
