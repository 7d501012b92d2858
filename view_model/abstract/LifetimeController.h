#pragma once

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>

namespace ViewModel::Abstract {

class IViewModelBase;

// Couples the lifecycle of one view model, the host, to that of the host's ParentVM, read at the moment each
// step runs. Every handler it subscribes names the host or this controller as receiver, so the desync removes
// exactly what the sync added. Handlers reach the host through a handle, so a coupling outliving its host does
// nothing; they hold the controller, which therefore lives while any of its subscriptions does. Hold it in a
// std::shared_ptr.
class LifetimeController : public std::enable_shared_from_this<LifetimeController> {
public:
    explicit LifetimeController(IViewModelBase& host);

    // Host Initialize/Cleanup follow the parent's; the parent's teardown desyncs and tears the host down.
    void SyncPlain();
    // The callback follows the parent's initialization and the host's Cleanup its cleanup, until the host is
    // torn down. Not counted.
    void SyncParasite(Engine::Delegate<> initializationDelegate);
    // The host cleans up and tears down with the parent, until the host is torn down.
    void SyncCleanupWithParentCleanup();
    // The host is torn down at the parent's first cleanup or teardown.
    void SyncTearDownOnParentCleanup();

    std::int32_t SubscriptionsCounter() const { return subscriptionsCounter; }

private:
    struct ParasiteCoupling;

    void DesyncPlain();
    void DesyncCleanupFromParentCleanup();
    void TearDownAndDesync();
    static void DesyncParasite(const std::shared_ptr<ParasiteCoupling>& coupling);

    template <void (IViewModelBase::*Method)()>
    Engine::Delegate<> HostCall() const;
    template <void (LifetimeController::*Method)()>
    Engine::Delegate<> OwnCall();
    static Engine::Delegate<> ParasiteHandler(const std::shared_ptr<ParasiteCoupling>& coupling);

    IViewModelBase* Host() const { return host.Get(); }
    IViewModelBase* Parent() const;
    // Throws once a second counted coupling is in force, after its subscriptions were made.
    void CountSubscription(bool withFullName);

    Engine::Ref<IViewModelBase> host;
    std::int32_t subscriptionsCounter = 0;
};

} // namespace ViewModel::Abstract
