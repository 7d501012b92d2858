#pragma once

#include "engine/services/ISocialSdk.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Stands in for the social-network service: records what the game calls and writes a line a developer can
// read. Initialisation completes at once, or, for tests of the waiting case, when CompleteInitialization()
// is called; every Initialize call before that queues its callback.
class LocalSocialSdk final : public ISocialSdk {
public:
    explicit LocalSocialSdk(bool completesAtOnce = true) : completesAtOnce(completesAtOnce) {}

    bool IsInitialized() const override { return initialized; }
    void Initialize(std::function<void()> onInitialized, std::function<void(bool shown)> onHideGame = {},
                    std::string_view authResponse = {}) override;
    void ActivateApp() override;

    // Runs the waiting callbacks in the order they were given.
    void CompleteInitialization();

    // "Initialize", "ActivateApp", in call order.
    const std::vector<std::string>& Calls() const { return calls; }
    int Activations() const { return activations; }
    std::size_t PendingCallbacks() const { return pending.size(); }

private:
    std::vector<std::string> calls;
    std::vector<std::function<void()>> pending;
    int activations = 0;
    bool initialized = false;
    bool completesAtOnce;
};

} // namespace Engine
