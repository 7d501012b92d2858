#pragma once

#include "engine/core/Errors.h"
#include "engine/scene/Component.h"
#include "model/abstract/ICleanupable.h"
#include "model/observable/IValuePollable.h"
#include "view_model/abstract/IViewModelBase.h"
#include "view_model/abstract/LifetimeController.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ViewModel::Abstract {

// The base of every view model: a component that publishes observables and commands by exact key for its
// views, and goes through initialize / clean up / tear down, raising an event for each. Wiring and lookup
// problems go to the error log, naming the key and the short class name, and the operation goes on.
// The maps own nothing: whoever publishes a holder keeps it alive until Cleanup() has unpublished it.
class AViewModelBase : public Engine::Component, public IViewModelBase {
public:
    bool Initialized() const final { return initialized; }
    Engine::Ref<IViewModelBase> ParentVM() const final { return parentVM; }
    ::ViewModel::Abstract::LifetimeController* LifetimeController() const final { return lifetimeController.get(); }

    // Logs when a parent is already set; in every case takes the parent and a new lifetime controller.
    void Startup(IViewModelBase* parentVM) override;
    // Subclasses publish their holders and commands first, then call this.
    void Initialize() override;
    // Subclasses call this first, then release their holders: views unsubscribe while the holders still live.
    void Cleanup() override;
    // Cleanup(), OnTornDown, then the parent link is cut. May run more than once.
    void TearDown() override;

    bool GetObjectObservable(const std::string& key,
                             Model::Observable::IObjectObservableProperty*& observable) const final;
    CommandDelegate GetCommand(const std::string& key) const final;
    CommandWithArgsDelegate GetCommandWithArguments(const std::string& key) const final;

protected:
    // TearDown(), then the three events lose their subscribers.
    void OnDestruction() override;

    void SetInitialized(bool value) { initialized = value; }
    void SetParentVM(IViewModelBase* value) { parentVM = value; }
    void SetLifetimeController(std::shared_ptr<::ViewModel::Abstract::LifetimeController> value)
    {
        lifetimeController = std::move(value);
    }

    // A key already present is logged and then fails with ArgumentException; the first entry stays. An empty
    // holder may be published; lookups then find it empty.
    void PublishObservable(const std::string& key, Model::Observable::IObjectObservableProperty* observable);
    // Polls an observable that must be pollable (else InvalidCastException); nothing for an empty one.
    template <class Holder>
    void TryPollObservable(const Holder& observableProperty);
    // Cleans up an observable that must be cleanupable (else InvalidCastException) and empties the caller's
    // reference (a raw or smart pointer); nothing for an empty one.
    template <class Holder>
    void TearDownObservable(Holder& observableProperty);
    // Empties the map; the holders are not cleaned up.
    void UnpublishObservables();

    // A key already present is logged and then fails with ArgumentException; the first entry stays.
    void PublishCommand(const std::string& key, CommandDelegate command);
    void PublishCommandWithArguments(const std::string& key, CommandWithArgsDelegate command);
    void UnpublishCommands();

    std::string_view TypeName() const;

private:
    bool FindObservable(const std::string& key, Model::Observable::IObjectObservableProperty*& found) const final;
    void LogKeyProblem(std::string_view prefix, const std::string& key) const;
    template <class Target, class Source>
    static Target& CastHolder(Source& holder);

    bool initialized = false;
    Engine::Ref<IViewModelBase> parentVM;
    std::shared_ptr<::ViewModel::Abstract::LifetimeController> lifetimeController;
    using ObservableMap = std::unordered_map<std::string, Model::Observable::IObjectObservableProperty*>;
    using CommandMap = std::unordered_map<std::string, CommandDelegate>;
    using CommandWithArgumentsMap = std::unordered_map<std::string, CommandWithArgsDelegate>;

    ObservableMap observables;
    CommandMap commands;
    CommandWithArgumentsMap commandsWithArguments;
    // Entries unpublished by a cleanup, kept for the next initialization: a view model that is initialized
    // and cleaned up over and over (an item's, every time it leaves its pool) allocates nothing after the first.
    std::vector<ObservableMap::node_type> spareObservables;
    std::vector<CommandMap::node_type> spareCommands;
    std::vector<CommandWithArgumentsMap::node_type> spareCommandsWithArguments;
};

template <class Target, class Source>
Target& AViewModelBase::CastHolder(Source& holder)
{
    auto* cast = dynamic_cast<Target*>(&holder);
    if (!cast)
        throw Engine::InvalidCastException("Specified cast is not valid: " +
                                           std::string(Engine::DottedTypeName(std::type_index(typeid(holder)))) +
                                           " to " + std::string(Engine::DottedTypeName<Target>()));
    return *cast;
}

template <class Holder>
void AViewModelBase::TryPollObservable(const Holder& observableProperty)
{
    if (observableProperty == nullptr)
        return;
    CastHolder<Model::Observable::IValuePollable>(*observableProperty).Poll();
}

template <class Holder>
void AViewModelBase::TearDownObservable(Holder& observableProperty)
{
    if (observableProperty == nullptr)
        return;
    CastHolder<Model::Abstract::ICleanupable>(*observableProperty).Cleanup();
    observableProperty = nullptr;
}

} // namespace ViewModel::Abstract
