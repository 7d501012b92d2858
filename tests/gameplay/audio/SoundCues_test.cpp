#include "gameplay/audio/SoundCues.h"

#include "app/GameFixture.h"
#include "app/HeadlessRun.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using Gameplay::ECue;

namespace {

constexpr int kRate = 48000;

std::size_t Index(ECue cue) { return static_cast<std::size_t>(cue); }

} // namespace

// Each effect, generated and played through the mixer into a buffer, is heard: short, loud enough and in range.
TEST(SoundCues, EveryCueMixesToASoundInRange)
{
    std::vector<std::vector<float>> sounds;
    for (ECue cue : Gameplay::kAllCues)
        sounds.push_back(Engine::Synthesize(Gameplay::CueRecipe(cue), kRate));
    Engine::Mixer mixer(sounds, 1);
    for (ECue cue : Gameplay::kAllCues) {
        SCOPED_TRACE(std::string(Gameplay::CueName(cue)));
        const auto& sound = sounds[Index(cue)];
        EXPECT_GT(sound.size(), static_cast<std::size_t>(kRate / 50)) << "at least 20 ms";
        EXPECT_LT(sound.size(), static_cast<std::size_t>(kRate * 2)) << "under 2 s";
        mixer.Play(Index(cue));
        std::vector<float> out(sound.size() * 2);
        mixer.Mix(out.data(), sound.size(), 2);
        double energy = 0;
        float peak = 0;
        for (float s : out) {
            energy += static_cast<double>(s) * s;
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(std::sqrt(energy / static_cast<double>(out.size())), 0.02) << "more than a click";
        EXPECT_EQ(mixer.ActiveVoices(), 0u);
    }
}

class SoundCuesInGame : public AppTesting::GameFixture {};

// The graveyard played by the autopilot calls for every cue of play from the scene's own events; the end of a
// run comes from elsewhere.
TEST_F(SoundCuesInGame, TheLevelsEventsCallForEachCue)
{
    StartGame();
    ASSERT_TRUE(App::EnableAutopilot(*game));
    Step();
    Gameplay::SoundCues cues;
    cues.Watch(Scene());
    Gameplay::SoundCues::Heard heard{};
    auto take = [&] {
        const auto now = cues.TakeHeard();
        for (std::size_t i = 0; i < heard.size(); ++i)
            heard[i] = static_cast<std::uint16_t>(heard[i] + now[i]);
    };
    for (int second = 0; second < 150; ++second) {
        Run(1);
        take();
        if (second == 20 && Carried("Player") > 0)
            game->DropStack();
    }
    for (ECue cue : Gameplay::kAllCues) {
        if (cue == ECue::GameOver)
            continue;
        EXPECT_GT(heard[Index(cue)], 0) << Gameplay::CueName(cue);
    }
    EXPECT_GE(heard[Index(ECue::PickUp)], heard[Index(ECue::Unload)]) << "what is unloaded was picked up";
    EXPECT_EQ(heard[Index(ECue::ZombieDeath)], game->Stats().zombiesKilled);
    EXPECT_EQ(heard[Index(ECue::GameOver)], 0);
    cues.Hear(ECue::GameOver);
    EXPECT_EQ(cues.TakeHeard()[Index(ECue::GameOver)], 1);
    EXPECT_EQ(cues.TakeHeard()[Index(ECue::GameOver)], 0) << "taken once";
}

// The cues' handlers keep what they write alive: a scene that outlives the cues raises into nothing freed.
TEST_F(SoundCuesInGame, TheSceneMayOutliveTheCues)
{
    StartGame();
    ASSERT_TRUE(App::EnableAutopilot(*game));
    Step();
    {
        Gameplay::SoundCues cues;
        cues.Watch(Scene());
    }
    Run(40);
    EXPECT_GT(game->Stats().itemsDelivered, 0u);
}
