#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"

#include <gtest/gtest.h>

TEST(MovementRegistration, SwayMovementAndWheelComponentsAreKnownByTheirDottedNames)
{
    Gameplay::RegisterGameComponents();
    auto& registry = Engine::ComponentRegistry::Instance();
    for (const char* name : {"Model.Physics.Verlet_integration.VerletSolver",
                             "Model.Physics.Verlet_integration.VerletSpringConstraint", "Gameplay.Movement",
                             "Gameplay.CameraFollow", "View.WheelSpinningView"})
        EXPECT_NE(registry.Find(std::string_view(name)), nullptr) << name;
}
