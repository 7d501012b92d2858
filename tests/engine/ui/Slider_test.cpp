/*
 * Checks that a slider keeps its value within its bounds and reports a change only when the stored
 * value really differs. The fixture records each reported value in order, so the tests compare the
 * whole history as well as the final state.
 */
#include "engine/ui/Slider.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SliderTest : public ::testing::Test {
protected:
    SliderTest()
    {
        slider.OnValueChanged += Engine::Delegate<float>::Lambda(this, [this](float v) { changes.push_back(v); });
    }

    Engine::Scene scene;
    // Left as created, it runs from 0 to 1. It is declared after the scene because its initialiser
    // uses it.
    Engine::Slider& slider = scene.CreateNode("HP bar").AddComponent<Engine::Slider>();
    std::vector<float> changes;
};

} // namespace

TEST_F(SliderTest, ValueIsClampedToItsRangeAndChangesAreReportedOnce)
{
    slider.SetValue(0.5f);
    slider.SetValue(0.5f);  // same value: no report
    slider.SetValue(1.75f); // clamped to the maximum
    slider.SetValue(-3);    // clamped to the minimum
    slider.SetValue(-1);    // still the minimum: no report
    EXPECT_EQ(slider.Value(), 0.0f);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f, 0.0f}));
}

TEST_F(SliderTest, RepeatedDecrementsStopAtTheMinimum)
{
    slider.SetValue(1);
    // Fifty steps of 0.025 add up to 1.25, more than the whole range, so the last ones push
    // against the minimum. Clamping also removes any rounding remainder, hence the exact 0.
    for (int i = 0; i < 50; ++i)
        slider.SetValue(slider.Value() - 0.025f);
    EXPECT_EQ(slider.Value(), 0.0f);
}

TEST_F(SliderTest, NewBoundsReclampTheValue)
{
    slider.SetMaxValue(10);
    slider.SetValue(8);
    slider.SetMaxValue(5);
    EXPECT_EQ(slider.Value(), 5.0f);
    slider.SetMinValue(7); // passes the maximum and drags it along
    EXPECT_EQ(slider.MaxValue(), 7.0f);
    EXPECT_EQ(slider.Value(), 7.0f);
    // One report for each call that moved the value: setting 8, lowering the maximum to 5, raising
    // the minimum to 7.
    EXPECT_EQ(changes, (std::vector<float>{8, 5, 7}));
}
