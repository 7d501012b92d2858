#pragma once

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace Gameplay {

// Switches the controller's "UpperBody" layer on and off; animation events call it.
class EnableAnimLayer : public Engine::Component {
public:
    static constexpr std::string_view kLayer = "UpperBody";

    void OnStart() override;

    void EnableLayer();
    void DisableLayer();

    Engine::Animator* GetAnimator() const { return animator.Get(); }

private:
    void SetWeight(float weight);

    Engine::Ref<Engine::Animator> animator;
};

} // namespace Gameplay
