/*
 * Drives ZombieHP directly through ReceiveBullet and OnContactEnter and checks the count, the log,
 * the controllers and the material colours. Each test builds a zombie and runs a step before using
 * it, because meshes and the default colour are gathered then. Further steps let the flash and the
 * delayed call after a death run.
 */
#include "gameplay/ZombieHP.h"

#include "engine/physics/Collider.h"
#include "gameplay/ZombieFixture.h"

#include <gmock/gmock.h>

using GameplayTesting::kSkin;
using GameplayTesting::MakeZombie;
using testing::ElementsAre;

namespace {

struct ZombieHPTest : GameplayTesting::CombatScene {};

struct HitCase {
    const char* name;
    int hp;
    int hits;
    bool dead;
    // Also the number of hits that counted: each of them logs one line and takes one hp, while
    // hits after death do neither.
    int logLines;
    bool hitTrigger;
    const char* state;
};

// In the third row hp 2 takes four hits: the first leaves 1 and sets Hit, the second leaves 0 and
// plays death, the other two are ignored, so there are two log lines. In the last row hp goes from
// 0 to -1, so death cannot depend on hitting exactly 0.
const HitCase kHitCases[] = {
    {"default hp dies on first hit", 1, 1, true, 1, false, "death"},
    {"surviving hit fires Hit", 2, 1, false, 1, true, "Idle"},
    {"hits after death change nothing", 2, 4, true, 2, true, "death"},
    {"zero hp still dies on the next hit", 0, 1, true, 1, false, "death"},
};

} // namespace

TEST_F(ZombieHPTest, HitsCountDownAndTheLastPlaysDeath)
{
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        auto zombie = MakeZombie(scene, {.hp = c.hp});
        Steps(1);
        for (int i = 0; i < c.hits; ++i)
            zombie.hp->ReceiveBullet();
        // Everything up to the next Steps is checked without a frame in between, so it is the
        // direct effect of ReceiveBullet.
        EXPECT_EQ(zombie.hp->dead, c.dead);
        EXPECT_EQ(zombie.hp->hp, c.hp - c.logLines);
        EXPECT_EQ(log.Infos(), std::vector<std::string>(c.logLines, "bullet received"));
        EXPECT_EQ(zombie.hitAnimator->IsTriggerSet("Hit"), c.hitTrigger);
        EXPECT_EQ(zombie.hitAnimator->CurrentState(), c.state);
        Steps(2);
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front(); // the delayed Death call is registered
        // The cases share one scene, so each zombie goes before the next is built.
        scene.DestroyImmediate(*zombie.root);
    }
}

TEST_F(ZombieHPTest, WithoutAnAnimatorStillCountsAndDies)
{
    auto zombie = MakeZombie(scene, {.hp = 2, .hitAnimator = false});
    Steps(1);
    zombie.hp->ReceiveBullet();
    zombie.hp->ReceiveBullet();
    EXPECT_TRUE(zombie.hp->dead);
    EXPECT_THAT(log.Infos(), ElementsAre("bullet received", "bullet received"));
    Steps(2);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ZombieHPTest, StartGathersActiveSkinnedMeshesAndTheFirstColour)
{
    auto zombie = MakeZombie(scene);
    // Both nodes are added before the first step, when the meshes are gathered. The body and the
    // arm count; the hidden node does not, which gives 2.
    Engine::Node& arm = scene.CreateNode("Arm", zombie.body);
    arm.AddComponent<Engine::SkinnedMeshRenderer>().GetMaterial().mainColor = {0, 0, 1, 1};
    Engine::Node& hidden = scene.CreateNode("Hidden", zombie.body);
    hidden.AddComponent<Engine::SkinnedMeshRenderer>();
    hidden.SetActive(false);
    Steps(1);
    ASSERT_EQ(zombie.hp->meshes.size(), 2u);
    // The order matters, since the first mesh supplies the colour that flashes return to.
    EXPECT_EQ(zombie.hp->meshes[0].Get(), zombie.mesh);
    EXPECT_EQ(zombie.hp->DefaultColor(), kSkin);
    EXPECT_EQ(zombie.hp->MoveTransformScript(), zombie.move);
}

TEST_F(ZombieHPTest, EveryHitFlashesEveryMaterialRedThenBack)
{
    auto zombie = MakeZombie(scene, {.hp = 3});
    // Starts out blue, so returning to the skin colour below is a real change.
    Engine::Material& second = zombie.mesh->AddMaterial({0, 0, 1, 1});
    Steps(1);
    zombie.hp->ReceiveBullet();
    Steps(5); // the red tween has run its 0.25 s; the way back starts in the next frame
    EXPECT_EQ(zombie.mesh->GetMaterial().mainColor, Gameplay::ZombieHP::kFlashColor);
    EXPECT_EQ(second.mainColor, Gameplay::ZombieHP::kFlashColor);
    Steps(6);
    EXPECT_EQ(zombie.mesh->GetMaterial().mainColor, kSkin);
    // Both materials return to the first mesh's colour.
    EXPECT_EQ(second.mainColor, kSkin);
}

TEST_F(ZombieHPTest, TheKillingHitStillFlashes)
{
    auto zombie = MakeZombie(scene);
    Steps(1);
    zombie.hp->ReceiveBullet();
    Steps(5);
    EXPECT_EQ(zombie.mesh->GetMaterial().mainColor, Gameplay::ZombieHP::kFlashColor);
}

TEST_F(ZombieHPTest, FlashesOfQuickHitsOverlap)
{
    auto zombie = MakeZombie(scene, {.hp = 3});
    Steps(1);
    zombie.hp->ReceiveBullet();
    // Four steps are 0.2 s, so the second hit lands before the first flash is fully red. Five
    // steps later the second has had its own 0.25 s, and the colour must not yet be back.
    Steps(4);
    zombie.hp->ReceiveBullet(); // the first flash turns back while the second still goes red
    Steps(5);
    EXPECT_NE(zombie.mesh->GetMaterial().mainColor, kSkin);
    Steps(6);
    EXPECT_EQ(zombie.mesh->GetMaterial().mainColor, kSkin);
}

TEST_F(ZombieHPTest, TouchingTheTriggerLayerAttacks)
{
    const int triggerLayer = scene.GetLayers().Define("trigger");
    const int otherLayer = scene.GetLayers().Define("ground");
    auto zombie = MakeZombie(scene);
    Engine::Node& other = scene.CreateNode("Player");
    auto& collider = other.AddComponent<Engine::Collider>();
    Steps(1);

    other.SetLayer(otherLayer);
    zombie.hp->OnContactEnter(collider);
    EXPECT_FALSE(zombie.move->isAttacking);

    other.SetLayer(triggerLayer);
    // Same collider and same call as before; only the layer differs, so the layer alone decides.
    zombie.hp->OnContactEnter(collider);
    EXPECT_TRUE(zombie.move->isAttacking);
    // The attack plays on the walking controller of the model, not on the one that shows hits.
    EXPECT_TRUE(zombie.walkAnimator->IsTriggerSet("Attack"));
}

TEST_F(ZombieHPTest, WithoutATriggerLayerNothingAttacks)
{
    auto zombie = MakeZombie(scene);
    Engine::Node& other = scene.CreateNode("Player");
    auto& collider = other.AddComponent<Engine::Collider>();
    Steps(1);
    // A missing layer name must not be taken for layer 0, or every node on the default layer would
    // set off an attack.
    zombie.hp->OnContactEnter(collider); // layer 0, and no layer is named "trigger"
    EXPECT_FALSE(zombie.move->isAttacking);
}
