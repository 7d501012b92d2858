/*
 * Plays short shifts against a health slider, one grave and a record store in memory. Begin
 * creates the Shift and runs one step, Bury raises the grave's event to score, Run moves the
 * clock, and ends collects every outcome reported through OnEnded. The shift and the tests use the
 * same store, so a test can prepare a saved run before Begin and read what was written afterwards.
 * Records must be in place before Begin, because the shift restores itself from them as it starts.
 */
#include "gameplay/level/Shift.h"

#include "engine/inject/Container.h"
#include "engine/prefs/MemoryPreferenceStore.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Slider.h"
#include "gameplay/level/LevelRegistration.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <gtest/gtest.h>

#include <vector>

using Gameplay::EShiftOutcome;
using Gameplay::Shift;

namespace {

// A shift of ten seconds over one grave and a health bar from 0 to 1, with its records in memory.
class ShiftTest : public testing::Test {
protected:
    // The members below are already built when this body runs. The container has to be bound and
    // installed before Begin adds a Shift, which needs the record store.
    ShiftTest()
    {
        scene.SetRethrowExceptions(true);
        container.Bind<Engine::IRecordStore>(records);
        Gameplay::DeclareLevelInjections(container);
        container.Install(scene);
        bar.SetMinValue(0);
        bar.SetMaxValue(1);
        bar.SetValue(1);
    }

    // The fields are set in the callback so that the shift has its bar, graves and length when it
    // starts. The closing step already puts 0.1 seconds on the clock, which the tests have to
    // count in.
    Shift& Begin()
    {
        Shift& rules = scene.CreateNode("Shift").AddComponentWith<Shift>([&](Shift& s) {
            s.health = &bar;
            s.graves = {&grave};
            s.lengthSeconds = 10;
        });
        rules.OnEnded.Add(Engine::Delegate<EShiftOutcome>::Lambda(this, [this](EShiftOutcome how) { ends.push_back(how); }));
        scene.Step(0.1f);
        return rules;
    }
    // Raises the event directly, so the dump's own count does not change and one corpse can stand
    // for many.
    void Bury(int corpses)
    {
        for (int i = 0; i < corpses; ++i)
            grave.OnItemDumped.Raise(corpse);
    }
    void Run(float seconds)
    {
        // The loop counts on a float sum, so rounding may add one step; checks on the clock need
        // some room.
        for (float t = 0; t < seconds; t += 0.1f)
            scene.Step(0.1f);
    }

    Engine::MemoryPreferenceStore records;
    Engine::Container container;
    // Must stay above the three references below, since members are initialized in order and their
    // nodes are created in this scene.
    Engine::Scene scene;
    Engine::Slider& bar = scene.CreateNode("Health").AddComponent<Engine::Slider>();
    Model::ItemCarrying::CarryableItemDump& grave = scene.CreateNode("Grave").AddComponent<Model::ItemCarrying::CarryableItemDump>();
    Model::ItemCarrying::CarryableItem& corpse = scene.CreateNode("Corpse").AddComponent<Model::ItemCarrying::CarryableItem>();
    std::vector<EShiftOutcome> ends;
};

TEST_F(ShiftTest, CorpsesAndFullGravesScoreUntilDawnEndsTheShiftOnceAndKeepsTheBest)
{
    Shift& rules = Begin();
    Bury(3);
    grave.OnFull.Raise();
    // Three corpses at 10 points and 50 for the full grave make 80. The score is in the records
    // before the shift ends.
    EXPECT_EQ(rules.Score(), 80);
    EXPECT_EQ(records.Record(Shift::kScore), 80);
    EXPECT_FALSE(rules.Ended());

    Run(10);
    EXPECT_EQ(rules.Outcome(), EShiftOutcome::Dawn);
    EXPECT_EQ(ends, std::vector<EShiftOutcome>{EShiftOutcome::Dawn});
    EXPECT_FLOAT_EQ(rules.Remaining(), 0);
    EXPECT_TRUE(rules.NewBest());
    EXPECT_EQ(rules.Best(), 80);
    EXPECT_EQ(records.Record(Shift::kBestScore), 80);
    EXPECT_EQ(records.Record(Shift::kOutcome), static_cast<int>(EShiftOutcome::Dawn));

    // After the end nothing scores and nothing ends again.
    Bury(2);
    // An empty bar would overrun a running shift, so this shows that the first outcome stands.
    bar.SetValue(0);
    Run(1);
    EXPECT_EQ(rules.Score(), 80);
    EXPECT_EQ(ends.size(), 1u);
}

// Hits of a tenth add up to a hair above zero in floats; ten of them still empty the bar.
struct BarCase {
    const char* name;
    float hit;
    int hits;
    EShiftOutcome expected;
};

class ShiftBar : public ShiftTest, public testing::WithParamInterface<BarCase> {};

TEST_P(ShiftBar, TheShiftIsOverrunWhenTheHealthBarRunsOut)
{
    const BarCase& c = GetParam();
    Shift& rules = Begin();
    Bury(1);
    // Each hit is taken from the bar's current value, so the rounding errors pile up as they would
    // in play.
    for (int i = 0; i < c.hits; ++i)
        bar.SetValue(bar.Value() - c.hit);
    // No step runs after the hits, so the overrun must not wait for the next frame.
    EXPECT_EQ(rules.Outcome(), c.expected);
    EXPECT_EQ(ends.size(), c.expected == EShiftOutcome::Playing ? 0u : 1u);
    // Damage is kept as whole thousandths of the bar: 19 hits of 0.05 give 950, and a full bar
    // gives 1000.
    EXPECT_EQ(records.Record(Shift::kDamage), std::lround(c.hit * static_cast<float>(c.hits) * 1000));
    // The best score is settled at the end of a shift, so the unfinished case still has 0 despite
    // its 10 points.
    EXPECT_EQ(rules.Best(), c.expected == EShiftOutcome::Playing ? 0 : 10);
}

INSTANTIATE_TEST_SUITE_P(Hits, ShiftBar,
                         testing::Values(BarCase{"ten_tenths", 0.1f, 10, EShiftOutcome::Overrun},
                                         BarCase{"twenty_twentieths", 0.05f, 20, EShiftOutcome::Overrun},
                                         BarCase{"one_hit_short", 0.05f, 19, EShiftOutcome::Playing}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShiftTest, AKilledShiftComesBackWithItsScoreClockAndBarAndAnEndedOneStaysEnded)
{
    records.SetRecord(Shift::kScore, 120);
    records.SetRecord(Shift::kSeconds, 5);
    records.SetRecord(Shift::kDamage, 250);
    records.SetRecord(Shift::kBestScore, 300);
    Shift& rules = Begin();
    EXPECT_EQ(rules.Score(), 120);
    // The 5 saved seconds plus the one step in Begin.
    EXPECT_NEAR(rules.Elapsed(), 5.1f, 1e-4f);
    EXPECT_FLOAT_EQ(bar.Value(), 0.75f);
    // Putting the bar back to 0.75 must not be counted as a new hit, or the damage would grow at
    // every start.
    EXPECT_EQ(records.Record(Shift::kDamage), 250);
    Run(6);
    EXPECT_EQ(rules.Outcome(), EShiftOutcome::Dawn);
    EXPECT_FALSE(rules.NewBest());
    EXPECT_EQ(records.Record(Shift::kBestScore), 300);

    // The next start finds the shift over: no clock, no score, no second end.
    scene.DestroyImmediate(rules.GetNode());
    ends.clear();
    Shift& again = Begin();
    EXPECT_EQ(again.Outcome(), EShiftOutcome::Dawn);
    Bury(1);
    Run(1);
    EXPECT_EQ(again.Score(), 120);
    EXPECT_TRUE(ends.empty());
}

TEST_F(ShiftTest, ClearingTheRunKeepsTheBestScoreOnly)
{
    records.SetRecord(Shift::kBestScore, 300);
    records.SetRecord(Shift::kScore, 120);
    records.SetRecord(Shift::kSeconds, 10);
    records.SetRecord(Shift::kOutcome, static_cast<int>(EShiftOutcome::Overrun));
    records.SetRecord(Shift::kDamage, 1000);
    // Has to come before Begin, which would otherwise restore an overrun shift with an empty bar.
    Shift::ClearRun(records);
    Shift& rules = Begin();
    EXPECT_EQ(rules.Outcome(), EShiftOutcome::Playing);
    EXPECT_EQ(rules.Score(), 0);
    EXPECT_FLOAT_EQ(bar.Value(), 1);
    EXPECT_EQ(rules.Best(), 300);
}

TEST_F(ShiftTest, TheClockIsWrittenEveryFewSecondsAndAtTheEnd)
{
    Begin();
    // With the step from Begin the clock is at about 4.6, short of the first write at 5 seconds.
    Run(4.5f);
    EXPECT_EQ(records.Record(Shift::kSeconds), std::nullopt);
    Run(1);
    EXPECT_EQ(records.Record(Shift::kSeconds), 5);
    // Emptying the bar ends the shift at about 5.6 seconds, and the clock is written once more,
    // rounded to 6.
    bar.SetValue(0);
    EXPECT_EQ(records.Record(Shift::kSeconds), 6);
}

} // namespace
