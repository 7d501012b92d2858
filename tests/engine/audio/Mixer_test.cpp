/*
 * Feeds short constant sounds to a mixer and compares the samples it writes with sums worked out
 * by hand. Play asks for a sound, and the next Mix starts it, adds up the running voices, applies
 * the volume and fills the buffer. Tests therefore call Mix between requests whenever a sound has
 * to be running, or the queue emptied, before the next step.
 */
#include "engine/audio/Mixer.h"

#include "engine/core/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

std::vector<float> Constant(float value, std::size_t length) { return std::vector<float>(length, value); }

std::vector<float> Mix(Engine::Mixer& mixer, std::size_t frames, int channels = 1)
{
    // Filled with a value far out of range, so a sample that the mixer fails to overwrite shows up
    // in the comparison.
    std::vector<float> out(frames * static_cast<std::size_t>(channels), 99.0f);
    mixer.Mix(out.data(), frames, channels);
    return out;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

} // namespace

TEST(Mixer, PlaysASoundScaledByGainAndVolumeOnEveryChannelThenFallsSilent)
{
    Engine::Mixer mixer({{0.1f, 0.2f, -0.3f}}, 0.5f);
    EXPECT_EQ(Mix(mixer, 4), std::vector<float>(4, 0.0f)) << "silence before anything plays";
    // The volume of 2 cancels the mixer's gain of 0.5, so the samples come out as given. Each is
    // written once per channel, side by side.
    mixer.Play(0, 2);
    const auto out = Mix(mixer, 4, 2);
    const std::vector<float> expected{0.1f, 0.1f, 0.2f, 0.2f, -0.3f, -0.3f, 0, 0};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
}

TEST(Mixer, ASoundLongerThanABufferGoesOnInTheNext)
{
    Engine::Mixer mixer({Constant(0.25f, 6)});
    mixer.Play(0);
    EXPECT_EQ(Mix(mixer, 4), Constant(0.25f, 4));
    EXPECT_EQ(mixer.ActiveVoices(), 1u);
    EXPECT_EQ(Mix(mixer, 4), (std::vector<float>{0.25f, 0.25f, 0, 0}));
}

// Voices add up; their sum never leaves [-1, 1], whatever plays at once.
TEST(Mixer, ManyVoicesClampToFullScale)
{
    Engine::Mixer mixer({Constant(0.4f, 64), Constant(-0.4f, 64)});
    for (int i = 0; i < 5; ++i)
        mixer.Play(0);
    // Five voices of 0.4 add up to 2.0 and are cut to 1. The buffer is as long as the sounds, so
    // they have ended before the negative ones start and the two sets cannot cancel out.
    auto out = Mix(mixer, 64);
    EXPECT_EQ(out, Constant(1.0f, 64));
    for (int i = 0; i < 5; ++i)
        mixer.Play(1);
    out = Mix(mixer, 64);
    EXPECT_EQ(out, Constant(-1.0f, 64));
}

// A full mixer gives the voice that has played longest to the newest sound.
TEST(Mixer, WithEveryVoiceBusyTheOldestMakesRoom)
{
    Engine::Mixer mixer({Constant(0.01f, 1000), Constant(0.5f, 1000)});
    mixer.Play(0); // the oldest
    // Starts the first voice and lets it run ten frames ahead, so that it is the oldest when the
    // others join.
    Mix(mixer, 10);
    for (std::size_t i = 1; i < Engine::Mixer::kVoices; ++i)
        mixer.Play(0);
    Mix(mixer, 1);
    ASSERT_EQ(mixer.ActiveVoices(), Engine::Mixer::kVoices);
    mixer.Play(1);
    const auto out = Mix(mixer, 1);
    EXPECT_EQ(mixer.ActiveVoices(), Engine::Mixer::kVoices);
    // One quiet voice has given way: the rest add 0.01 each and the new sound adds 0.5.
    EXPECT_NEAR(out[0], 0.01f * (Engine::Mixer::kVoices - 1) + 0.5f, 1e-5f);
}

TEST(Mixer, MutedItWritesSilenceAndForgetsWhatPlayedAndWasAskedFor)
{
    Engine::Mixer mixer({Constant(0.3f, 1000)});
    mixer.Play(0);
    Mix(mixer, 10);
    mixer.SetMuted(true);
    // Asked for while muted, so it must not be heard after unmuting either.
    mixer.Play(0);
    Mix(mixer, 10); // the ramp down
    EXPECT_EQ(Peak(Mix(mixer, 100)), 0);
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    mixer.SetMuted(false);
    EXPECT_EQ(Peak(Mix(mixer, 100)), 0) << "nothing asked for while muted plays afterwards";
    mixer.Play(0);
    EXPECT_GT(Peak(Mix(mixer, 100)), 0.2f);
}

// A change of volume ramps over the next buffer instead of jumping, which would click.
TEST(Mixer, VolumeChangesRampOverOneBuffer)
{
    Engine::Mixer mixer({Constant(1.0f, 1000)}, 1);
    mixer.Play(0);
    Mix(mixer, 4);
    mixer.SetVolume(0);
    // The volume falls from 1 to 0 over four frames, a quarter at each. The first frame is already
    // one step down and the last is at the target.
    EXPECT_EQ(Mix(mixer, 4), (std::vector<float>{0.75f, 0.5f, 0.25f, 0}));
    EXPECT_EQ(Mix(mixer, 2), Constant(0, 2));
    mixer.SetVolume(7);
    EXPECT_EQ(mixer.Volume(), 1) << "clamped";
}

TEST(Mixer, RequestsBeyondTheQueueAreDroppedAndUnknownSoundsRefused)
{
    Engine::Mixer mixer({Constant(0.001f, 1)});
    for (std::size_t i = 0; i < Engine::Mixer::kQueue + 10; ++i)
        mixer.Play(0);
    // The sound is one sample long, so this value counts the voices: however many requests were
    // made, no more than kVoices sound together.
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.001f * Engine::Mixer::kVoices, 1e-6f);
    mixer.Play(0);
    EXPECT_NEAR(Mix(mixer, 1)[0], 0.001f, 1e-6f) << "the queue has room again after a mix";
    try {
        // With one sound held, index 1 is the first invalid one.
        mixer.Play(1);
        ADD_FAILURE() << "played a sound the mixer does not hold";
    } catch (const Engine::IndexOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "[Mixer] No sound 1: the mixer holds 1");
    }
}
