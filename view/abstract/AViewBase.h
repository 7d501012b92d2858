#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "view_model/abstract/AViewModelBase.h"

#include <cstdint>
#include <string>

namespace View::Abstract {

// The base of every view: presents one view model. At start it binds its own overridable OnInitialized,
// OnCleanedUp and DesyncLifetimeWithVM to the view model's three events; when the view model is torn down the
// view unbinds and destroys its own node.
class AViewBase : public Engine::Component {
public:
    std::int32_t SubscriptionsCounter() const { return subscriptionsCounter; }
    bool IsInitialized() const { return initialized; }
    ViewModel::Abstract::AViewModelBase* BaseViewModel() const { return baseViewModel.Get(); }

protected:
    // Startup(), then OnInitialized() at once when the view model is already initialized: its event has passed.
    void OnStart() override;
    // Throws NullReferenceException "[ViewBase] ViewModel not specified: <short class name>" without a view model.
    virtual void Startup();
    // Subclasses obtain what they present, subscribe, show the current state, then set initialized.
    virtual void OnInitialized();
    // Subclasses clear initialized, unsubscribe and drop every reference.
    virtual void OnCleanedUp();
    virtual void OnTornDown();
    virtual void SyncLifetimeWithVM();
    // Removes the bindings while the view model lives; always lowers the counter and destroys the view's node.
    virtual void DesyncLifetimeWithVM();
    // DesyncLifetimeWithVM(), then OnTornDown().
    void OnDestruction() override;

    // The view model's GetObservable; a missing key is logged here too (after the view model's own line) and
    // property stays empty.
    template <class T>
    void TryObtainProperty(const std::string& propertyID, Model::Observable::IObservableProperty<T>*& property);

    // Designer-set, or assigned through IViewModelSettable before start.
    Engine::Ref<ViewModel::Abstract::AViewModelBase> baseViewModel;
    bool initialized = false;
    std::int32_t subscriptionsCounter = 0;

private:
    std::string_view TypeName() const;
    // The view's own operation, skipped once the view is destroyed.
    template <void (AViewBase::*Method)()>
    Engine::Delegate<> Handler();
    void LogPropertyNotObtained(const std::string& propertyID) const;
};

template <void (AViewBase::*Method)()>
Engine::Delegate<> AViewBase::Handler()
{
    return Engine::Delegate<>::Lambda(this, [view = Engine::Ref<AViewBase>(this)] {
        if (AViewBase* alive = view.Get())
            (alive->*Method)();
    });
}

template <class T>
void AViewBase::TryObtainProperty(const std::string& propertyID, Model::Observable::IObservableProperty<T>*& property)
{
    if (!baseViewModel->GetObservable(propertyID, property))
        LogPropertyNotObtained(propertyID);
}

} // namespace View::Abstract
