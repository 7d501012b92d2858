#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "gameplay/DetectEnemy.h"
#include "gameplay/DisableChild.h"
#include "gameplay/ZombieHP.h"

#include <gtest/gtest.h>

#include <string_view>

// The operations the game's components call later, resolved as the calls resolve them: a handle whose name
// drifted from the registration would otherwise show only as a log line once the call is made. A delayed call
// passes no arguments.
TEST(GameComponents, EveryOperationCalledLaterIsRegisteredWithoutArguments)
{
    Gameplay::RegisterGameComponents();
    const struct {
        std::string_view name;
        const Engine::OperationInfo* operation;
    } handles[] = {
        {Gameplay::ZombieHP::kDeath.Name(), Gameplay::ZombieHP::kDeath.Resolve()},
        {Gameplay::DetectEnemy::kStopShooting.Name(), Gameplay::DetectEnemy::kStopShooting.Resolve()},
        {Gameplay::DisableChild::kDisableChildObject.Name(), Gameplay::DisableChild::kDisableChildObject.Resolve()},
    };
    for (const auto& handle : handles) {
        SCOPED_TRACE(handle.name);
        ASSERT_NE(handle.operation, nullptr);
        EXPECT_EQ(handle.operation->arity, 0u);
    }
}
