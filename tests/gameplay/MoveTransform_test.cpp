/*
 * Checks how a zombie walks to its target, settles onto it, attacks and stops. A frame walks only
 * if the zombie was not close at the end of the last one, then measures the distance again, and
 * glides only if it is close now. Being close means less than 0.5 away, and the animator's Move
 * flag is its opposite. Attacking and death suspend the walk, and solid colliders limit it. Step
 * lengths are chosen so that positions can be worked out by hand.
 */
#include "gameplay/MoveTransform.h"

#include "engine/physics/SolidWorld.h"
#include "gameplay/ZombieFixture.h"

using Engine::Vec3;
using GameplayTesting::MakeZombie;

namespace {

// Tests place the target before they create the zombie, which starts at the origin.
struct MoveTransformTest : GameplayTesting::CombatScene {
    Engine::Node& target = scene.CreateNode("Grave");
};

// Compares axis by axis, so a failure shows which coordinate is off.
void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

} // namespace

TEST_F(MoveTransformTest, ActivationTakesTheFirstChildsControllerAndSetsMove)
{
    auto zombie = MakeZombie(scene, {.target = &target});
    EXPECT_EQ(zombie.move->animator.Get(), zombie.walkAnimator);
    EXPECT_EQ(zombie.move->GetZombieHP(), zombie.hp);
    EXPECT_TRUE(zombie.walkAnimator->GetBool("Move"));
}

TEST_F(MoveTransformTest, WalksTowardsAFarTargetFacingIt)
{
    target.SetPosition({10, 0, 0});
    auto zombie = MakeZombie(scene, {.target = &target});
    // 10 units a second for 0.1 s is one unit along x.
    scene.Step(0.1f); // 10 units a second
    ExpectNear(zombie.root->Position(), {1, 0, 0});
    ExpectNear(zombie.root->Forward(), {1, 0, 0});
    EXPECT_FALSE(zombie.move->IsCloseToTarget());
    EXPECT_TRUE(zombie.walkAnimator->GetBool("Move"));
}

TEST_F(MoveTransformTest, ExactlyAtDistToRotCountsAsFar)
{
    target.SetPosition({0, 0, 0.5f});
    auto zombie = MakeZombie(scene, {.target = &target});
    zombie.move->MoveToTarget(); // no frame has run: a step of zero length
    EXPECT_FALSE(zombie.move->IsCloseToTarget());
    EXPECT_TRUE(zombie.walkAnimator->GetBool("Move"));

    target.SetPosition({0, 0, 0.49f});
    zombie.move->MoveToTarget();
    EXPECT_TRUE(zombie.move->IsCloseToTarget());
    EXPECT_FALSE(zombie.walkAnimator->GetBool("Move"));
}

TEST_F(MoveTransformTest, NearZombieGlidesOntoTheTargetAndSnapsOnALongFrame)
{
    target.SetPosition({0, 0, 0.3f});
    target.SetRotation(Engine::Math::Euler({0, 90, 0}));
    auto zombie = MakeZombie(scene, {.target = &target});
    // At the default 10 units a second, one frame of 0.1 s could cover the whole 0.3 and leave no
    // glide to measure.
    zombie.move->speed = 1;

    scene.Step(0.1f); // walks 0.1 to 0.2 away, then glides a tenth of the rest
    EXPECT_TRUE(zombie.move->IsCloseToTarget());
    // The glide covers a share of the remaining distance equal to the frame time: 0.1 walked plus
    // a tenth of 0.2 gives 0.12. The next frame adds a tenth of 0.18 and reaches 0.138.
    ExpectNear(zombie.root->Position(), {0, 0, 0.1f + 0.2f * 0.1f});

    scene.Step(0.1f); // no walking once close: only the glide
    ExpectNear(zombie.root->Position(), {0, 0, 0.12f + 0.18f * 0.1f});

    scene.Step(1.0f); // rate 1: onto the target's position and rotation
    ExpectNear(zombie.root->Position(), target.Position());
    EXPECT_NEAR(Engine::Math::Angle(zombie.root->Rotation(), target.Rotation()), 0, 0.01f);
}

TEST_F(MoveTransformTest, WalkingResumesTheFrameAfterTheTargetLeaves)
{
    target.SetPosition({0, 0, 0.2f});
    auto zombie = MakeZombie(scene, {.target = &target});
    zombie.move->speed = 1;
    scene.Step(0.1f);
    ASSERT_TRUE(zombie.move->IsCloseToTarget());

    target.SetPosition({0, 0, 10});
    const Vec3 before = zombie.root->Position();
    scene.Step(0.1f); // still counted close at the start of this frame: it only notices
    // Unmoved means that the glide was skipped too: the new distance is measured before the glide
    // is decided, or the zombie would have slid towards the far target.
    ExpectNear(zombie.root->Position(), before);
    EXPECT_FALSE(zombie.move->IsCloseToTarget());
    EXPECT_TRUE(zombie.walkAnimator->GetBool("Move"));

    scene.Step(0.1f);
    ExpectNear(zombie.root->Position(), before + Vec3{0, 0, 0.1f});
}

TEST_F(MoveTransformTest, AttackPausesWalkingAndASecondOneIsIgnored)
{
    target.SetPosition({0, 0, 10});
    auto zombie = MakeZombie(scene, {.target = &target});
    zombie.move->Attack();
    EXPECT_TRUE(zombie.move->isAttacking);
    EXPECT_TRUE(zombie.walkAnimator->IsTriggerSet("Attack"));

    // Cleared by hand, so that a trigger found set after the second call could only come from that
    // call.
    zombie.walkAnimator->ResetTrigger("Attack");
    zombie.move->Attack();
    EXPECT_FALSE(zombie.walkAnimator->IsTriggerSet("Attack"));

    // Half a second in, the attack still runs. Together with the step below this places its end
    // after 0.5 s and no later than 0.75 s.
    Steps(2, 0.25f);
    ExpectNear(zombie.root->Position(), {0, 0, 0});
    EXPECT_TRUE(zombie.move->isAttacking);

    Steps(1, 0.25f); // 0.75 s: the attack is over in this frame, after the walk was skipped
    EXPECT_FALSE(zombie.move->isAttacking);
    zombie.move->Attack();
    EXPECT_TRUE(zombie.walkAnimator->IsTriggerSet("Attack"));
}

TEST_F(MoveTransformTest, DeadZombieStopsForGood)
{
    target.SetPosition({0, 0, 10});
    auto zombie = MakeZombie(scene, {.target = &target});
    // Lets the zombie walk first, so that standing still after the hit is a change and not its
    // starting state.
    scene.Step(0.1f);
    zombie.hp->ReceiveBullet();
    const Vec3 before = zombie.root->Position();
    Steps(3);
    ExpectNear(zombie.root->Position(), before);
}

TEST_F(MoveTransformTest, DeactivationDuringAnAttackLetsItWalkAgainLater)
{
    target.SetPosition({0, 0, 10});
    auto zombie = MakeZombie(scene, {.target = &target});
    zombie.move->Attack();
    zombie.root->SetActive(false);
    Steps(20);
    zombie.root->SetActive(true);
    // Read before another frame runs, so the flag must already be clear on reactivation. A flag
    // left set would block both walking and later attacks.
    EXPECT_FALSE(zombie.move->isAttacking);
    scene.Step(0.1f);
    ExpectNear(zombie.root->Position(), {0, 0, 1});
}

TEST_F(MoveTransformTest, AFenceBetweenTheZombieAndItsTargetHoldsItBackAtAnyFrameTime)
{
    // A fence along x at z = 3; the target behind it, a little to the side: the zombie slides along the fence.
    scene.CreateNode("Fence").AddComponentWith<Engine::SolidCollider>([](Engine::SolidCollider& fence) {
        fence.center = {0, 0, 3};
        fence.size = {20, 1, 0.3f};
    });
    target.SetPosition({4, 0, 8});
    // At 0.5 s a single frame covers 5 units, more than the way to the fence and through it, so
    // checking only the end position would let the zombie pass.
    for (const float frame : {1.0f / 240, 1.0f / 30, 0.5f}) {
        auto zombie = MakeZombie(scene, {.target = &target});
        for (float time = 0; time < 5; time += frame)
            scene.Step(frame);
        const Vec3 at = zombie.root->Position();
        // The fence is 0.3 thick around z = 3, so its near face is at 2.85, and the body's centre
        // stops one radius before that. The target stays over 5 units away, so the glide never
        // sets in.
        EXPECT_NEAR(at.z, 3 - 0.15f - zombie.move->bodyRadius, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(at.x, 4, 0.05f) << "frame " << frame;
        // Removed so that the next frame time starts with a single zombie at the origin.
        scene.DestroyImmediate(*zombie.root);
    }
}
