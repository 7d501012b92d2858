/*
 * Renders small sound recipes to samples and checks their length, peak, silence at the edges and
 * repeatability, along with the errors for invalid input. A recipe is a list of tone layers and a
 * peak; each layer has its own start and length, and the layers are summed into one buffer. Times
 * in seconds become sample positions by multiplying with the rate.
 */
#include "engine/audio/Synth.h"

#include "engine/core/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Engine::EWaveform;

namespace {

constexpr int kRate = 48000;

float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

} // namespace

// Every waveform gives a sound of the layer's length, scaled to the recipe's peak, that starts and ends at
// silence so that it never clicks.
TEST(Synth, EachWaveformIsScaledToThePeakAndStartsAndEndsSilent)
{
    for (EWaveform waveform : {EWaveform::Sine, EWaveform::Square, EWaveform::Triangle, EWaveform::Saw, EWaveform::Noise}) {
        SCOPED_TRACE(static_cast<int>(waveform));
        // The layer goes from 400 to 200 Hz, starts at 0.01 s, lasts 0.1 s and has an attack of
        // 0.005 s. It therefore ends at 0.11 s, which is 5280 samples at this rate, plus one.
        const auto samples = Engine::Synthesize({{{waveform, 400, 200, 0.01f, 0.1f, 0.005f, 1}}, 0.6f}, kRate);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(0.11f * kRate) + 1);
        EXPECT_NEAR(Peak(samples), 0.6f, 1e-5f);
        EXPECT_EQ(Peak({samples.begin(), samples.begin() + kRate / 100}), 0) << "silent before the layer starts";
        // One sample into an attack of 240 samples, so the level has hardly left zero.
        EXPECT_LT(std::abs(samples[kRate / 100 + 1]), 0.01f) << "the attack rises from silence";
        EXPECT_LT(Peak({samples.end() - 20, samples.end()}), 0.01f) << "the tail fades out";
    }
}

TEST(Synth, LayersSumAndTheSeedDecidesTheNoise)
{
    // The noise ends at 0.05 s and the sine starts at 0.2 s, which leaves a gap between them.
    const Engine::SoundRecipe recipe{{{EWaveform::Noise, 3000, 300, 0, 0.05f, 0.001f, 1},
                                      {EWaveform::Sine, 100, 100, 0.2f, 0.05f, 0.001f, 1}},
                                     0.5f};
    const auto a = Engine::Synthesize(recipe, kRate, 7);
    EXPECT_EQ(a, Engine::Synthesize(recipe, kRate, 7));
    EXPECT_NE(a, Engine::Synthesize(recipe, kRate, 8));
    EXPECT_EQ(a.size(), static_cast<std::size_t>(0.25f * kRate) + 1) << "as long as the latest layer's end";
    // A twentieth of a second is exactly the second layer's length, so this slice holds nothing of
    // the first.
    EXPECT_GT(Peak({a.end() - kRate / 20, a.end()}), 0.05f) << "the second layer sounds after the gap";
}

TEST(Synth, RefusesLayersWithoutLengthOrFrequencyAndRatesBelowOne)
{
    const std::string layer = "[Synth] A tone layer needs a length above 0 s, a start of 0 s or later and frequencies "
                              "above 0 Hz";
    // Each entry breaks one rule: no length, a starting frequency of 0, a negative final frequency
    // and a start before 0 s.
    const Engine::ToneLayer bad[] = {{EWaveform::Sine, 440, 440, 0, 0, 0, 1},
                                     {EWaveform::Sine, 0, 440, 0, 0.1f, 0, 1},
                                     {EWaveform::Noise, 440, -1, 0, 0.1f, 0, 1},
                                     {EWaveform::Sine, 440, 440, -0.1f, 0.1f, 0, 1}};
    for (const auto& l : bad) {
        try {
            Engine::Synthesize({{l}}, kRate);
            ADD_FAILURE() << "accepted a bad layer";
        } catch (const Engine::ArgumentException& e) {
            EXPECT_EQ(e.what(), layer);
        }
    }
    try {
        // The layer itself is valid, so only the rate can be the reason for the refusal.
        Engine::Synthesize({{{EWaveform::Sine, 440, 440, 0, 0.1f, 0, 1}}}, 0);
        ADD_FAILURE() << "accepted a rate of 0";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "[Synth] The sample rate must be above 0 Hz, got 0");
    }
}
