#include "gameplay/Shooting.h"

#include "gameplay/ShooterFixture.h"

#include <gmock/gmock.h>

#include <cmath>

using Engine::Vec3;
using testing::ElementsAre;

namespace {

struct ShootingTest : GameplayTesting::ShooterScene {
    Engine::Node& target = scene.CreateNode("Target");

    // Frames run at 0.125 s, so sums of frame times are exact.
    static constexpr float kDt = 0.125f;
    void Frames(int count) { Steps(count, kDt); }
    // A burst starts inside a frame's work; the first part then uses that frame's duration.
    void StartAfterOneFrame()
    {
        Frames(1);
        shooting->StartShooting(target);
    }
    float AngleToTarget() const
    {
        Vec3 along = target.Position() - shooterNode.Position();
        along.y = 0;
        return Gameplay::Shooting::AimAngle(shooterNode.Rotation(), Engine::Math::LookRotation(along));
    }
};

} // namespace

TEST(ShootingAimAngle, MeasuresTheAngleBetweenRotations)
{
    using Gameplay::Shooting;
    const Engine::Quat forward = Engine::Math::Identity;
    EXPECT_FLOAT_EQ(Shooting::AimAngle(forward, forward), 0);
    EXPECT_NEAR(Shooting::AimAngle(forward, Engine::Math::Euler({0, 90, 0})), 90, 1e-3f);
    // Quaternions q and -q are the same rotation.
    EXPECT_NEAR(Shooting::AimAngle(forward, -Engine::Math::Euler({0, 30, 0})), 30, 1e-3f);
    // Below the dot product threshold the angle reads as exactly 0.
    EXPECT_FLOAT_EQ(Shooting::AimAngle(forward, Engine::Math::Euler({0, 0.1f, 0})), 0);
}

TEST_F(ShootingTest, TurnsAtRotationSpeedUntilWithinTheTolerance)
{
    target.SetPosition({10, 5, 0}); // 90 degrees to the right; height does not matter
    shooting->_numberOfShots = 0;
    StartAfterOneFrame();
    EXPECT_NEAR(AngleToTarget(), 90 - 270 * kDt, 1e-3f);
    EXPECT_TRUE(finished.empty());
    Frames(1);
    EXPECT_NEAR(AngleToTarget(), 90 - 2 * 270 * kDt, 1e-3f);
    Frames(1); // the last turn lands on the aim
    EXPECT_NEAR(AngleToTarget(), 0, 1e-3f);
    EXPECT_TRUE(finished.empty());
    Frames(1); // aimed: the burst goes on and, with no shots, finishes at once
    EXPECT_THAT(finished, ElementsAre(scene.FrameCount()));
}

TEST_F(ShootingTest, ExactlyAtTheToleranceCountsAsAimed)
{
    target.SetPosition({10, 0, 0});
    shooterNode.SetRotation(Engine::Math::Euler({0, 85, 0}));
    shooting->_rotationSpeed = 0; // turn steps do nothing, so only the aim test decides
    shooting->_numberOfShots = 0;
    const float angle = AngleToTarget();

    shooting->_thresholdDegree = std::nextafter(angle, 0.0f);
    StartAfterOneFrame();
    Frames(3);
    EXPECT_TRUE(finished.empty()) << "a larger angle than the tolerance keeps aiming";

    shooting->_thresholdDegree = angle;
    Frames(1); // the running burst sees the new tolerance
    EXPECT_EQ(finished.size(), 1u);
    shooting->StartShooting(target);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(ShootingTest, NoShotsFinishAtOnce)
{
    for (int shots : {0, -2}) {
        SCOPED_TRACE(shots);
        finished.clear();
        target.SetPosition({0, 0, 10});
        shooting->_numberOfShots = shots;
        shooting->StartShooting(target);
        EXPECT_EQ(finished.size(), 1u);
        EXPECT_TRUE(bullets->made.empty());
        EXPECT_TRUE(shooting->_inBattle) << "a finished burst leaves _inBattle set";
    }
}

TEST_F(ShootingTest, FrameTimesCountFromTheAimedFrameOn)
{
    struct Case {
        float delay;
        int framesAfterStart; // frames run after the aimed frame before the shot
    };
    for (const Case c : {Case{0.125f, 0}, Case{0.25f, 1}, Case{0.375f, 2}}) {
        SCOPED_TRACE(c.delay);
        bullets->made.clear();
        target.SetPosition({0, 0, 10});
        shooting->_delayBetweenShots = c.delay;
        StartAfterOneFrame(); // already aimed: the aimed frame is this one
        for (int i = 0; i < c.framesAfterStart; ++i) {
            EXPECT_TRUE(bullets->made.empty());
            Frames(1);
        }
        EXPECT_EQ(bullets->made.size(), 1u);
        Frames(200); // let the bullet fly out
    }
}

TEST_F(ShootingTest, TheNextShotCountsTheFrameOfThePreviousOneAgain)
{
    target.SetPosition({0, 0, 10});
    shooting->_numberOfShots = 3;
    shooting->_delayBetweenShots = 0.25f;
    StartAfterOneFrame(); // frame 1: 0.125
    const std::int64_t aimed = scene.FrameCount();
    Frames(3);
    EXPECT_THAT(bullets->frames, ElementsAre(aimed + 1, aimed + 2, aimed + 3));
    EXPECT_THAT(finished, ElementsAre(aimed + 3));
    EXPECT_TRUE(flash.ActiveSelf());
}

TEST_F(ShootingTest, BulletsAppearAtTheSpawnPointUnparentedWithoutRotation)
{
    shooterNode.SetRotation(Engine::Math::Euler({0, 90, 0}));
    target.SetPosition({10, 0, 0});
    shooting->_delayBetweenShots = kDt;
    shooting->_bulletSpeed = 0;
    StartAfterOneFrame();
    ASSERT_EQ(bullets->made.size(), 1u);
    Engine::Node& bullet = *bullets->made[0];
    EXPECT_EQ(bullet.Parent(), nullptr);
    EXPECT_NEAR(Engine::Math::Distance(bullet.Position(), {0.5f, 1, 0}), 0, 1e-4f);
    EXPECT_NEAR(Engine::Math::Angle(bullet.Rotation(), Engine::Math::Identity), 0, 1e-3f);
}

TEST_F(ShootingTest, AMissFliesOnToFiveTimesTheTargetsDistanceAndDisappears)
{
    spawnPoint.SetLocalPosition({0, 0, 1});
    target.SetPosition({0, 0, 3}); // aim point: 3 + (3 - 1) * 4 = 11
    shooting->_delayBetweenShots = kDt;
    shooting->_bulletSpeed = 16; // 2 units a frame
    StartAfterOneFrame();
    ASSERT_EQ(bullets->made.size(), 1u);
    Engine::Ref<Engine::Node> bullet = bullets->made[0];
    // The bullet's first step comes with the shot, in the frame of the shot.
    EXPECT_NEAR(bullet->Position().z, 3, 1e-4f);
    Frames(4);
    EXPECT_NEAR(bullet->Position().z, 11, 1e-4f);
    Frames(1); // there: destroyed at the end of this frame
    EXPECT_FALSE(bullet);
}

TEST_F(ShootingTest, AStopSkipsTheRemainingShotsAndFinishes)
{
    target.SetPosition({0, 0, 10});
    shooting->_numberOfShots = 5;
    shooting->_delayBetweenShots = 0.25f;
    StartAfterOneFrame();
    Frames(1);
    ASSERT_EQ(bullets->made.size(), 1u);
    shooting->StopShooting();
    EXPECT_FALSE(shooting->_inBattle);
    EXPECT_FALSE(flash.ActiveSelf());
    Frames(1);
    EXPECT_EQ(bullets->made.size(), 1u);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(scene.Routines().Count(), 1u) << "only the bullet's flight is left";
}

TEST_F(ShootingTest, AStopDoesNotEndAimingAndTwoBurstsCanRunSideBySide)
{
    target.SetPosition({10, 0, 0});
    shooting->_rotationSpeed = 90; // 11.25 degrees a frame
    StartAfterOneFrame();
    shooting->StopShooting();
    Frames(2);
    EXPECT_NEAR(AngleToTarget(), 90 - 3 * 11.25f, 1e-3f) << "still turning";
    shooting->StartShooting(target);
    EXPECT_EQ(scene.Routines().Count(), 2u);
}

TEST_F(ShootingTest, ATargetThatDisappearsEndsTheBurst)
{
    target.SetPosition({10, 0, 0});
    shooting->_rotationSpeed = 10;
    StartAfterOneFrame();
    scene.Destroy(target);
    Frames(2);
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(scene.Routines().Count(), 0u);
}
