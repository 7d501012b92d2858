/*
 * Lowers and shows the health bar on a hit, one routine at a time.
 */
#include "gameplay/PlayerDamage.h"

#include "engine/scene/Node.h"

namespace Gameplay {

void PlayerDamage::ReceiveDamage()
{
    OnDamageReceived.Raise();
    // An earlier hit's wait would otherwise hide the bar before this hit's time is up.
    StopAllRoutines();
    StartRoutine(UpdateHPBar());
}

Engine::Routine PlayerDamage::UpdateHPBar()
{
    Engine::Ref<Engine::Slider> bar = slider;
    if (!bar)
        co_return;
    bar->GetNode().SetActive(true);
    bar->SetValue(bar->Value() - damage);
    co_await Engine::WaitSeconds{kShowSeconds};
    // The slider may have gone during the wait.
    if (bar)
        bar->GetNode().SetActive(false);
}

} // namespace Gameplay
