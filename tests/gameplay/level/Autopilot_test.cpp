#include "gameplay/level/Autopilot.h"

#include "../../model/item_carrying/ItemCarryingWorld.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/ui/Joystick.h"

#include <gtest/gtest.h>

using namespace ItemCarryingTests;

// The wander point's draws come in a fixed order (z, then x) on every compiler: were it left to the order of a
// call's arguments, g++ and clang would send the bot to mirrored points and the browser's run would part from
// the native one.
TEST(Autopilot, WithNothingToFetchItWandersToThePointOfTheSceneRandomNumbersZDrawnFirst)
{
    ItemCarryingWorld world;
    ItemCarrier& carrier = world.MakeCarrier("Player", 2);
    Engine::Joystick* joystick = nullptr;
    {
        auto setup = world.scene.BeginSetup();
        joystick = &world.scene.CreateNode("Joystick").AddComponent<Engine::Joystick>();
        carrier.GetNode().AddComponentWith<Gameplay::Autopilot>([&](Gameplay::Autopilot& bot) {
            bot.joystick = joystick;
            bot.carrier = &carrier;
        });
    }
    Engine::Random random = world.scene.GetRandom();
    const float z = random.Range(-8.0f, 8.0f);
    const float x = random.Range(-8.0f, 8.0f);
    const Engine::Vec2 expected = Engine::Math::Normalize(Engine::Vec2(x, z));
    ASSERT_GT(std::abs(expected.x - expected.y), 0.1f) << "the two orders should give two directions";

    for (int frame = 0; frame < 30; ++frame)
        world.Step();

    EXPECT_NEAR(joystick->Direction().x, expected.x, 1e-6f);
    EXPECT_NEAR(joystick->Direction().y, expected.y, 1e-6f);
}
