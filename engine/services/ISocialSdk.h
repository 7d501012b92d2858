#pragma once

#include <functional>
#include <string_view>

namespace Engine {

// The social-network service, used only to record activations of the app.
class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // Initialisation may complete later; onInitialized runs when it has. onHideGame (told whether the game
    // is shown again) and authResponse may be left empty.
    virtual void Initialize(std::function<void()> onInitialized, std::function<void(bool shown)> onHideGame = {},
                            std::string_view authResponse = {}) = 0;
    // Records one activation of the app with the service.
    virtual void ActivateApp() = 0;
};

} // namespace Engine
