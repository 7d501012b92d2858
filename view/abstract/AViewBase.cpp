/*
 * Ties a view's life to its view model's. Starting subscribes three handlers and catches up if the
 * view model is already initialized; from then on the events drive the initialized flag. Unbinding
 * is reached from the view model's teardown and from the view's own destruction, so it has to cope
 * with a second run and with a view model that is gone.
 */
#include "view/abstract/AViewBase.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "helpers/StringExtensionMethods.h"

#include <typeindex>

namespace View::Abstract {

std::string_view AViewBase::TypeName() const
{
    return Helpers::StringExtensionMethods::ToBeautifulString(std::type_index(typeid(*this)));
}

void AViewBase::LogPropertyNotObtained(const std::string& propertyID) const
{
    Engine::Log::Error("[ViewBase] Could not obtain property " + propertyID + " from viewmodel " +
                           std::string(baseViewModel->FullTypeName()),
                       this);
}

void AViewBase::OnStart()
{
    Startup();
    // The base Startup() throws without a view model, and this dereference relies on that; an
    // override that skips the base loses the check.
    if (baseViewModel->Initialized())
        OnInitialized();
}

void AViewBase::Startup()
{
    if (!baseViewModel)
        throw Engine::NullReferenceException("[ViewBase] ViewModel not specified: " + std::string(TypeName()));
    SyncLifetimeWithVM();
}

void AViewBase::OnInitialized() { initialized = true; }

void AViewBase::OnCleanedUp() { initialized = false; }

void AViewBase::OnTornDown() {}

void AViewBase::SyncLifetimeWithVM()
{
    // A second binding is reported below but adds nothing: the one unbinding must leave no handler behind.
    ViewModel::Abstract::AViewModelBase& vm = *baseViewModel;
    auto bind = [](auto& event, Engine::Delegate<> handler) {
        if (!event.Contains(handler))
            event.Add(std::move(handler));
    };
    bind(vm.OnInitialized, Handler<&AViewBase::OnInitialized>());
    bind(vm.OnCleanedUp, Handler<&AViewBase::OnCleanedUp>());
    bind(vm.OnTornDown, Handler<&AViewBase::DesyncLifetimeWithVM>());
    // Unbinding on teardown and again on destruction takes the counter from 1 to 0 to -1, so a
    // negative value restarts at 1 instead of counting up to 0.
    if (subscriptionsCounter < 0) {
        subscriptionsCounter = 1;
    } else if (++subscriptionsCounter > 1) {
        Engine::Log::Error("[ViewBase] Subscription counter is more than 1, possible delegate leak: " +
                               std::string(TypeName()),
                           this);
    }
}

void AViewBase::DesyncLifetimeWithVM()
{
    if (ViewModel::Abstract::AViewModelBase* vm = baseViewModel.Get()) {
        // Each delegate is built anew; removal works because it compares equal to the one added
        // for the same view and method.
        vm->OnInitialized.Remove(Handler<&AViewBase::OnInitialized>());
        vm->OnCleanedUp.Remove(Handler<&AViewBase::OnCleanedUp>());
        vm->OnTornDown.Remove(Handler<&AViewBase::DesyncLifetimeWithVM>());
    }
    --subscriptionsCounter;
    GetScene().Destroy(GetNode());
}

void AViewBase::OnDestruction()
{
    DesyncLifetimeWithVM();
    OnTornDown();
}

} // namespace View::Abstract
