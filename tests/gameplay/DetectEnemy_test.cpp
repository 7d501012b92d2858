/*
 * Drives an enemy detector through real physics contacts and watches the burst it starts on the
 * shooter beside it. A zombie that overlaps the shooter's volume raises a contact enter in one
 * frame and contact stays from the next, and a stay is what starts a burst. The _inBattle flag
 * then blocks further bursts until StopShooting clears it, whether called directly, by the delayed
 * stop two seconds after the start, or by the event at the end of a burst. Tests count frames of
 * 0.02 s to place their checks before or after these moments.
 */
#include "gameplay/DetectEnemy.h"

#include "gameplay/BulletListener.h"
#include "gameplay/ShooterFixture.h"

#include <gmock/gmock.h>

using GameplayTesting::MakeZombie;
using testing::ElementsAre;

namespace {

// Frames of one physics step each; the shooter's volume reaches 5 units.
struct DetectEnemyTest : GameplayTesting::ShooterScene {
    DetectEnemyTest()
    {
        auto setup = scene.BeginSetup();
        shooterNode.AddComponent<Engine::Collider>().radius = 5;
        detector = &shooterNode.AddComponent<Gameplay::DetectEnemy>();
        setup.Finish();
        // 0.1 s is five physics steps, which the frame counts in the tests rely on.
        shooting->_delayBetweenShots = 0.1f;
    }
    void Frames(int count) { Steps(count, scene.FixedDeltaTime()); }
    // The default of 100 hp keeps the zombie alive in tests that are not about its death. The
    // body's radius of 0.5 adds to the shooter's 5 when contact is decided.
    GameplayTesting::Zombie ZombieAt(Engine::Vec3 position, int hp = 100)
    {
        auto zombie = MakeZombie(scene, {.hp = hp});
        zombie.root->SetPosition(position);
        zombie.body->AddComponent<Engine::Collider>().radius = 0.5f;
        return zombie;
    }
    // Has a collider but none of a zombie's components, so it makes contact without being an
    // enemy.
    Engine::Node& PlainNodeAt(Engine::Vec3 position)
    {
        Engine::Node& node = scene.CreateNode("Crate");
        node.SetPosition(position);
        node.AddComponent<Engine::Collider>();
        return node;
    }

    Gameplay::DetectEnemy* detector = nullptr;
};

} // namespace

TEST_F(DetectEnemyTest, StartTakesItsNeighbours)
{
    // The neighbours are taken in Start, so one frame has to run before they can be read.
    Frames(1);
    EXPECT_EQ(detector->GetShooting(), shooting);
    EXPECT_EQ(detector->GetAnimator(), &ShooterAnimator());
}

TEST_F(DetectEnemyTest, AZombieInsideTheVolumeStartsABurst)
{
    ZombieAt({0, 0, 3});
    Frames(1); // contact enter
    EXPECT_FALSE(shooting->_inBattle);
    Frames(1); // the first contact stay
    EXPECT_TRUE(shooting->_inBattle);
    EXPECT_TRUE(ShooterAnimator().GetBool("Shooting"));
    // Six more frames are 0.12 s, just past the 0.1 s delay, so the first bullet has been made and
    // no second one yet.
    Frames(6);
    EXPECT_EQ(bullets->made.size(), 1u);
}

TEST_F(DetectEnemyTest, OnlyZombiesSeenCountAsEnemies)
{
    PlainNodeAt({0, 0, 3});
    Frames(3);
    EXPECT_FALSE(shooting->_inBattle);

    detector->canSeeEnemy = false;
    // Three units behind the shooter is still inside the volume, so only canSeeEnemy keeps the
    // burst from starting.
    ZombieAt({0, 0, -3});
    Frames(3);
    EXPECT_FALSE(shooting->_inBattle);
    EXPECT_FALSE(ShooterAnimator().GetBool("Shooting"));

    // The zombie has been in contact all along, so no new enter comes: the next contact stay alone
    // must start the burst.
    detector->canSeeEnemy = true;
    Frames(1);
    EXPECT_TRUE(shooting->_inBattle);
}

TEST_F(DetectEnemyTest, AZombieThatStaysStartsNoNewBurstUntilAStop)
{
    ZombieAt({0, 0, 3});
    // 0.6 s is enough for one burst to end. Nothing is wired to that end here, so _inBattle stays
    // set and the zombie's presence starts no other.
    Frames(30);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(bullets->made.size(), 1u);

    detector->StopShooting();
    EXPECT_FALSE(shooting->_inBattle);
    EXPECT_FALSE(ShooterAnimator().GetBool("Shooting"));
    EXPECT_FALSE(flash.ActiveSelf());
    // The total is now 60 frames or 1.2 s, before the delayed stop at 2 s, so the second burst can
    // only come from the call above.
    Frames(30);
    EXPECT_EQ(finished.size(), 2u);
    EXPECT_EQ(bullets->made.size(), 2u);
}

TEST_F(DetectEnemyTest, TheStopTwoSecondsAfterStartFreesTheShooterOnce)
{
    ZombieAt({0, 0, 3});
    Frames(99); // up to 1.98 s
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_TRUE(shooting->_inBattle);
    Frames(2); // the delayed stop, then the zombie still inside starts the second burst
    EXPECT_TRUE(shooting->_inBattle);
    // Runs on to about 6 s. If the delayed stop repeated every two seconds, it would free the
    // shooter again at 4 s and a third burst would show up in the count.
    Frames(200);
    EXPECT_EQ(finished.size(), 2u);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DetectEnemyTest, ToggleCanSee)
{
    Frames(1);
    shooting->StartShooting(scene.CreateNode("Target"));
    // Hidden by hand, so that finding it active below proves ToggleCanSee(true) switched it on.
    flash.SetActive(false);

    detector->ToggleCanSee(true);
    EXPECT_TRUE(flash.ActiveSelf()) << "a running burst shows its flash at once";

    detector->ToggleCanSee(false);
    EXPECT_FALSE(detector->canSeeEnemy);
    EXPECT_FALSE(shooting->_inBattle);
    EXPECT_FALSE(flash.ActiveSelf());
    EXPECT_FALSE(ShooterAnimator().GetBool("Shooting"));

    detector->ToggleCanSee(true);
    EXPECT_TRUE(detector->canSeeEnemy);
    EXPECT_FALSE(flash.ActiveSelf()) << "no burst, no flash";
}

TEST_F(DetectEnemyTest, DieStopsForGood)
{
    ZombieAt({0, 0, 3});
    Frames(6);
    ASSERT_TRUE(shooting->_inBattle);
    detector->Die();
    EXPECT_THAT(log.Infos(), ElementsAre("dying"));
    EXPECT_TRUE(ShooterAnimator().IsTriggerSet("Death"));
    EXPECT_FALSE(detector->canSeeEnemy);
    EXPECT_FALSE(shooting->_inBattle);
    EXPECT_FALSE(flash.ActiveSelf());
    // The zombie stays in the volume and the two-second mark passes, yet the count holds only the
    // burst begun before Die.
    Frames(200);
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(DetectEnemyTest, BulletsKillAZombieWiredToItsListener)
{
    auto zombie = ZombieAt({0, 0, 4}, 2);
    auto& listener = zombie.body->AddComponent<Gameplay::BulletListener>();
    listener._onBulletHit.Add<&Gameplay::ZombieHP::ReceiveBullet>(zombie.hp);
    // Frees the shooter at the end of a burst, so the next contact stay can start another without
    // waiting for the delayed stop.
    shooting->_onShootingFinished.Add<&Gameplay::DetectEnemy::StopShooting>(detector);

    Frames(120);
    EXPECT_TRUE(zombie.hp->dead);
    // A dead zombie is still an enemy: the shooter goes on firing, and later hits write nothing.
    EXPECT_THAT(log.Infos(), ElementsAre("bullet received", "bullet received"));
    // More than two, so that at least one bullet was made beyond the two that killed the zombie.
    ASSERT_GT(bullets->made.size(), 2u);
    EXPECT_FALSE(bullets->made[0]);
    EXPECT_FALSE(bullets->made[1]);
    for (const auto& bullet : bullets->made) {
        // An entry tests false once its bullet is gone, so only the remaining ones can be asked
        // for a position.
        if (bullet) {
            EXPECT_LT(bullet->Position().z, 4) << "no bullet flies through the zombie";
        }
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(DetectEnemyTest, AShotFiredDuringContactDeliveryHitsToo)
{
    shooting->_delayBetweenShots = 0; // the burst fires inside the contact stay that starts it
    auto zombie = ZombieAt({0, 0, 3}, 1);
    auto& listener = zombie.body->AddComponent<Gameplay::BulletListener>();
    listener._onBulletHit.Add<&Gameplay::ZombieHP::ReceiveBullet>(zombie.hp);
    // The first frame brings the enter, the second the stay. With no delay the bullet is created
    // while contacts are still being delivered, and it must take part in later contacts all the
    // same.
    Frames(2);
    ASSERT_EQ(bullets->made.size(), 1u);
    Frames(30);
    EXPECT_TRUE(zombie.hp->dead);
    EXPECT_FALSE(bullets->made[0]);
}
