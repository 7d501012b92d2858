#pragma once

#include "engine/core/Errors.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "model/observable/IObjectObservableProperty.h"
#include "model/observable/IObservableProperty.h"
#include "view_model/abstract/CommandDelegate.h"

#include <string>
#include <typeindex>

namespace ViewModel::Abstract {

class LifetimeController;

// The contract of a view model: a lifecycle with an event per step, a parent link, and observables and commands
// published by key. The lookups are not meant to be overridden.
class IViewModelBase {
public:
    virtual ~IViewModelBase() = default;

    Engine::Event<> OnInitialized;
    Engine::Event<> OnCleanedUp;
    Engine::Event<> OnTornDown;

    virtual bool Initialized() const = 0;
    // Empty when the view model was never started with a parent, after teardown, or once the parent is gone.
    virtual Engine::Ref<IViewModelBase> ParentVM() const = 0;
    // Empty until Startup.
    virtual ::ViewModel::Abstract::LifetimeController* LifetimeController() const = 0;

    virtual void Startup(IViewModelBase* parentVM) = 0;
    virtual void Initialize() = 0;
    virtual void Cleanup() = 0;
    virtual void TearDown() = 0;

    // Not found: logged, observable empty, false. Found: observable is the published holder seen as
    // IObservableProperty<T> (empty for an empty entry), true. Throws InvalidCastException when the holder
    // is not an observable of exactly T.
    template <class T>
    bool GetObservable(const std::string& key, Model::Observable::IObservableProperty<T>*& observable) const;
    virtual bool GetObjectObservable(const std::string& key,
                                     Model::Observable::IObjectObservableProperty*& observable) const = 0;
    virtual CommandDelegate GetCommand(const std::string& key) const = 0;
    virtual CommandWithArgsDelegate GetCommandWithArguments(const std::string& key) const = 0;

protected:
    // The untyped lookup behind GetObservable: logs a missing key and returns false.
    virtual bool FindObservable(const std::string& key, Model::Observable::IObjectObservableProperty*& found) const = 0;
};

template <class T>
bool IViewModelBase::GetObservable(const std::string& key,
                                   Model::Observable::IObservableProperty<T>*& observable) const
{
    observable = nullptr;
    Model::Observable::IObjectObservableProperty* found = nullptr;
    if (!FindObservable(key, found))
        return false;
    if (!found)
        return true;
    auto* typed = dynamic_cast<Model::Observable::IObservableProperty<T>*>(found);
    if (!typed)
        throw Engine::InvalidCastException(
            "Specified cast is not valid: " + std::string(Engine::DottedTypeName(std::type_index(typeid(*found)))) +
            " to " + std::string(Engine::DottedTypeName<Model::Observable::IObservableProperty<T>>()));
    observable = typed;
    return true;
}

} // namespace ViewModel::Abstract
