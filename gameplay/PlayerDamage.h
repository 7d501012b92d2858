#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"
#include "engine/ui/Slider.h"

namespace Gameplay {

// Shows the player's health bar for a moment on every hit and lowers it by `damage`.
class PlayerDamage : public Engine::Component {
public:
    static constexpr float kShowSeconds = 2;

    Engine::Ref<Engine::Slider> slider;
    float damage = 0.025f;

    // Raised with every hit, whether or not the bar still has room to drop.
    Engine::Event<> OnDamageReceived;

    // One hit; the bar hides kShowSeconds after the last one.
    void ReceiveDamage();

private:
    Engine::Routine UpdateHPBar();
};

} // namespace Gameplay
