#include "gameplay/EnableAnimLayer.h"

#include "engine/scene/Node.h"

namespace Gameplay {

void EnableAnimLayer::OnStart() { animator = GetComponent<Engine::Animator>(); }

void EnableAnimLayer::EnableLayer() { SetWeight(1); }

void EnableAnimLayer::DisableLayer() { SetWeight(0); }

void EnableAnimLayer::SetWeight(float weight)
{
    // A controller without the layer logs its own error for the missing index.
    if (Engine::Animator* controller = animator.Get())
        controller->SetLayerWeight(controller->GetLayerIndex(kLayer), weight);
}

} // namespace Gameplay
