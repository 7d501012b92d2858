/*
 * Couples a host view model's lifecycle to its parent's by adding delegates to the parent's
 * events, in four ways. The plain coupling follows initialization, cleanup and teardown; the
 * parasite one puts a caller's delegate in place of the host's Initialize; the cleanup one leaves
 * initialization out; the last tears the host down as soon as the parent is cleaned up. The parent
 * is looked up through the host each time, so the link must exist before coupling and still exist
 * when undoing it. Events already raised are not replayed.
 */
#include "view_model/abstract/LifetimeController.h"

#include "engine/core/Errors.h"
#include "helpers/StringExtensionMethods.h"
#include "view_model/abstract/IViewModelBase.h"

#include <string>
#include <typeindex>

namespace ViewModel::Abstract {

// What undoing one parasite coupling needs: the controller, kept alive while the handler is
// subscribed, and the very delegate that was added to the parent.
struct LifetimeController::ParasiteCoupling {
    std::shared_ptr<LifetimeController> controller;
    Engine::Delegate<> initializationDelegate;
};

LifetimeController::LifetimeController(IViewModelBase& hostVM) : host(&hostVM) {}

template <void (IViewModelBase::*Method)()>
Engine::Delegate<> LifetimeController::HostCall() const
{
    // One closure type per operation: the same operation on the same host compares equal, so it can be removed.
    return Engine::Delegate<>::Lambda(host.Identity(), [target = host] {
        if (IViewModelBase* alive = target.Get())
            (alive->*Method)();
    });
}

template <void (LifetimeController::*Method)()>
Engine::Delegate<> LifetimeController::OwnCall()
{
    // The captured shared pointer keeps the controller alive while the handler is subscribed, even
    // if the host takes a new controller.
    return Engine::Delegate<>::Lambda(this, [self = shared_from_this()] { (self.get()->*Method)(); });
}

Engine::Delegate<> LifetimeController::ParasiteHandler(const std::shared_ptr<ParasiteCoupling>& coupling)
{
    // The coupling is the receiver, so two parasite couplings of one host never remove each other's handler.
    return Engine::Delegate<>::Lambda(coupling.get(), [coupling] { DesyncParasite(coupling); });
}

IViewModelBase* LifetimeController::Parent() const
{
    // Null when the host is gone or has no living parent; the Sync methods then couple nothing.
    IViewModelBase* alive = Host();
    return alive ? alive->ParentVM().Get() : nullptr;
}

void LifetimeController::CountSubscription(bool withFullName)
{
    if (subscriptionsCounter < 0) {
        subscriptionsCounter = 1;
        return;
    }
    // A first coupling goes from 0 to 1 and returns; a second one without an undo reaches 2 and
    // throws.
    if (++subscriptionsCounter <= 1)
        return;
    IViewModelBase& hostVM = *Host();
    std::string message = "[LifetimeController] Subscription counter is more than 1, possible delegate leak: ";
    if (withFullName)
        message += Engine::DottedTypeName(std::type_index(typeid(hostVM)));
    else
        message += Helpers::StringExtensionMethods::ToBeautifulString(std::type_index(typeid(hostVM)));
    throw Engine::InvalidOperationException(message);
}

void LifetimeController::SyncPlain()
{
    IViewModelBase* parent = Parent();
    if (!parent)
        return;
    parent->OnInitialized.Add(HostCall<&IViewModelBase::Initialize>());
    parent->OnCleanedUp.Add(HostCall<&IViewModelBase::Cleanup>());
    parent->OnTornDown.Add(OwnCall<&LifetimeController::DesyncPlain>());
    CountSubscription(true);
}

void LifetimeController::DesyncPlain()
{
    // Runs inside the parent's OnTornDown raise, before the parent cuts its own parent link.
    if (IViewModelBase* parent = Parent()) {
        parent->OnInitialized.Remove(HostCall<&IViewModelBase::Initialize>());
        parent->OnCleanedUp.Remove(HostCall<&IViewModelBase::Cleanup>());
        parent->OnTornDown.Remove(OwnCall<&LifetimeController::DesyncPlain>());
    }
    // The host's teardown cuts its parent link, so the handlers have to be removed above, while
    // Parent() still finds the parent. A parent teardown raises OnCleanedUp first, so the host is
    // cleaned up a second time here.
    if (IViewModelBase* hostVM = Host())
        hostVM->TearDown();
    --subscriptionsCounter;
}

// Not counted, so one host may hold several. The parent's teardown is not followed: the coupling
// is undone by the host's own.
void LifetimeController::SyncParasite(Engine::Delegate<> initializationDelegate)
{
    IViewModelBase* parent = Parent();
    if (!parent)
        return;
    auto coupling = std::make_shared<ParasiteCoupling>(ParasiteCoupling{shared_from_this(), initializationDelegate});
    parent->OnInitialized.Add(initializationDelegate);
    parent->OnCleanedUp.Add(HostCall<&IViewModelBase::Cleanup>());
    Host()->OnTornDown.Add(ParasiteHandler(coupling));
}

void LifetimeController::DesyncParasite(const std::shared_ptr<ParasiteCoupling>& coupling)
{
    LifetimeController& controller = *coupling->controller;
    IViewModelBase* hostVM = controller.Host();
    if (!hostVM)
        return;
    if (IViewModelBase* parent = controller.Parent()) {
        parent->OnInitialized.Remove(coupling->initializationDelegate);
        parent->OnCleanedUp.Remove(controller.HostCall<&IViewModelBase::Cleanup>());
    }
    hostVM->OnTornDown.Remove(ParasiteHandler(coupling));
}

void LifetimeController::SyncCleanupWithParentCleanup()
{
    IViewModelBase* parent = Parent();
    if (!parent)
        return;
    parent->OnCleanedUp.Add(HostCall<&IViewModelBase::Cleanup>());
    parent->OnTornDown.Add(HostCall<&IViewModelBase::TearDown>());
    // Hooked to the host's own teardown, so the coupling is undone whether the parent or another
    // caller tears the host down.
    Host()->OnTornDown.Add(OwnCall<&LifetimeController::DesyncCleanupFromParentCleanup>());
    CountSubscription(true);
}

void LifetimeController::DesyncCleanupFromParentCleanup()
{
    IViewModelBase* hostVM = Host();
    if (!hostVM)
        return;
    if (IViewModelBase* parent = Parent()) {
        parent->OnCleanedUp.Remove(HostCall<&IViewModelBase::Cleanup>());
        parent->OnTornDown.Remove(HostCall<&IViewModelBase::TearDown>());
    }
    // TearDown may run more than once; with this handler gone, a second run does not lower the
    // counter again.
    hostVM->OnTornDown.Remove(OwnCall<&LifetimeController::DesyncCleanupFromParentCleanup>());
    --subscriptionsCounter;
}

void LifetimeController::SyncTearDownOnParentCleanup()
{
    IViewModelBase* parent = Parent();
    if (!parent)
        return;
    parent->OnCleanedUp.Add(OwnCall<&LifetimeController::TearDownAndDesync>());
    parent->OnTornDown.Add(OwnCall<&LifetimeController::TearDownAndDesync>());
    CountSubscription(false);
}

void LifetimeController::TearDownAndDesync()
{
    // A parent teardown raises OnCleanedUp before OnTornDown, so this runs once, from the cleanup: the
    // OnTornDown raise starts after both handlers are gone.
    if (IViewModelBase* parent = Parent()) {
        parent->OnCleanedUp.Remove(OwnCall<&LifetimeController::TearDownAndDesync>());
        parent->OnTornDown.Remove(OwnCall<&LifetimeController::TearDownAndDesync>());
        // Lowered only while the parent is found: the teardown below cuts the link, so a repeated
        // call leaves the counter alone.
        --subscriptionsCounter;
    }
    if (IViewModelBase* hostVM = Host())
        hostVM->TearDown();
}

} // namespace ViewModel::Abstract
