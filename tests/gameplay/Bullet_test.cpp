/*
 * Checks the two sides of a bullet's hit separately: the bullet destroys its node on touching a
 * collider whose node has a BulletListener, and the listener raises its event on touching a
 * bullet's collider. The tests call OnContactEnter directly, with the other party's collider as
 * argument.
 */
#include "gameplay/Bullet.h"

#include "gameplay/BulletListener.h"
#include "gameplay/ZombieFixture.h"

#include "engine/physics/Collider.h"

namespace {

// Contacts are delivered by hand here, so that each side's rule is seen alone.
struct BulletTest : GameplayTesting::CombatScene {
    Engine::Node& bulletNode = scene.CreateNode("Bullet");
    Gameplay::Bullet& bullet = bulletNode.AddComponent<Gameplay::Bullet>();
    Engine::Collider& bulletCollider = bulletNode.AddComponent<Engine::Collider>();
    Engine::Node& zombieNode = scene.CreateNode("Zombie");
    Gameplay::BulletListener& listener = zombieNode.AddComponent<Gameplay::BulletListener>();
    Engine::Collider& zombieCollider = zombieNode.AddComponent<Engine::Collider>();
    Engine::Node& wallNode = scene.CreateNode("Wall");
    Engine::Collider& wallCollider = wallNode.AddComponent<Engine::Collider>();
    int hits = 0;

    BulletTest()
    {
        // Zombie and wall stand 10 to either side of the bullet, so that stepping the scene brings
        // no contacts of its own.
        zombieNode.SetPosition({10, 0, 0});
        wallNode.SetPosition({-10, 0, 0});
        listener._onBulletHit.Add(Engine::Delegate<>::Lambda(this, [this] { ++hits; }));
    }
};

} // namespace

TEST_F(BulletTest, ABulletVanishesOnlyInAListener)
{
    // Turns false once the node is destroyed, so it can be asked safely where bulletNode would
    // dangle.
    Engine::Ref<Engine::Node> handle(bulletNode);
    bullet.OnContactEnter(wallCollider);
    scene.Step(0.02f);
    EXPECT_TRUE(handle);

    bullet.OnContactEnter(zombieCollider);
    EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
    scene.Step(0.02f);
    EXPECT_FALSE(handle);
}

TEST_F(BulletTest, AListenerRaisesItsEventOnlyForBullets)
{
    listener.OnContactEnter(wallCollider);
    EXPECT_EQ(hits, 0);
    listener.OnContactEnter(bulletCollider);
    EXPECT_EQ(hits, 1);
}
