/*
 * Tests the game's sound cues at two levels. First each recipe is synthesised and mixed into a
 * buffer whose samples are measured. Then whole games run with SoundCues watching the scene, and
 * the counts from TakeHeard are compared with what happened in play. Taking the counts also resets
 * them, so each call reports only what came since the last one.
 */
#include "gameplay/audio/SoundCues.h"

#include "app/GameFixture.h"
#include "app/HeadlessRun.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/ui/Slider.h"
#include "gameplay/level/Shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using Gameplay::ECue;

namespace {

constexpr int kRate = 48000;

// Serves both the mixer's sounds and the heard counts. The sounds are pushed in kAllCues order, so
// that order has to match the enum values.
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
        // 48000 / 50 = 960 samples, which is 20 ms.
        EXPECT_GT(sound.size(), static_cast<std::size_t>(kRate / 50)) << "at least 20 ms";
        EXPECT_LT(sound.size(), static_cast<std::size_t>(kRate * 2)) << "under 2 s";
        mixer.Play(Index(cue));
        // Two channels need two floats per frame, while Mix is given the number of frames.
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
        // The root mean square spreads the energy over the whole sound, so one high sample in near
        // silence passes the peak check but fails here.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(out.size())), 0.02) << "more than a click";
        // The buffer was exactly as long as the sound, so its voice has ended and cannot leak into
        // the next cue's measurement.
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
        // Adding two 16-bit counts gives an int, hence the cast back.
        for (std::size_t i = 0; i < heard.size(); ++i)
            heard[i] = static_cast<std::uint16_t>(heard[i] + now[i]);
    };
    for (int second = 0; second < 150; ++second) {
        Run(1);
        take();
        // Dropping the stack is the one action the test takes itself, once and only if the player
        // is carrying something at that moment.
        if (second == 20 && Carried("Player") > 0)
            game->DropStack();
    }
    for (ECue cue : Gameplay::kAllCues) {
        // Those two mark the end of a shift, which this run must not reach; the last check expects
        // none of either.
        if (cue == ECue::GameOver || cue == ECue::Dawn)
            continue;
        EXPECT_GT(heard[Index(cue)], 0) << Gameplay::CueName(cue);
    }
    EXPECT_GE(heard[Index(ECue::PickUp)], heard[Index(ECue::Unload)]) << "what is unloaded was picked up";
    EXPECT_EQ(heard[Index(ECue::ZombieDeath)], game->Stats().zombiesKilled);
    EXPECT_EQ(heard[Index(ECue::GameOver)] + heard[Index(ECue::Dawn)], 0) << "the shift goes on";
}

// The shift's end sounds once, by its outcome: dawn, or the zombies bringing the gravekeeper down.
TEST_F(SoundCuesInGame, TheShiftsEndSoundsByItsOutcome)
{
    for (const bool overrun : {false, true}) {
        SCOPED_TRACE(overrun ? "overrun" : "dawn");
        auto options = Options();
        // Each outcome gets its own save file, so the second game does not start from what the
        // first one saved.
        options.savePath = folder.File(overrun ? "overrun.db" : "dawn.db").string();
        StartGame(options);
        CalmTheWoods();
        Step();
        Gameplay::SoundCues cues;
        cues.Watch(Scene());
        Gameplay::Shift* shift = game->GetShift();
        ASSERT_NE(shift, nullptr);
        if (overrun) {
            auto& health = Get<Engine::Slider>("UI/Health");
            // Health at its minimum is what ends the shift as overrun.
            health.SetValue(health.MinValue());
        } else {
            // Moves the end to half a second from now, well within the run that follows.
            shift->lengthSeconds = shift->Elapsed() + 0.5f;
        }
        Run(2);
        ASSERT_TRUE(shift->Ended());
        const auto heard = cues.TakeHeard();
        EXPECT_EQ(heard[Index(ECue::GameOver)], overrun ? 1 : 0);
        EXPECT_EQ(heard[Index(ECue::Dawn)], overrun ? 0 : 1);
        Run(2);
        // Covers only the time since the previous take, so a repeated end cue would show up here.
        const auto later = cues.TakeHeard();
        EXPECT_EQ(later[Index(ECue::Dawn)] + later[Index(ECue::GameOver)], 0) << "once";
    }
}

// The cues' handlers keep what they write alive: a scene that outlives the cues raises into nothing freed.
TEST_F(SoundCuesInGame, TheSceneMayOutliveTheCues)
{
    StartGame();
    ASSERT_TRUE(App::EnableAutopilot(*game));
    Step();
    {
        // The cues are destroyed at the end of this block, while the scene they watched plays on.
        Gameplay::SoundCues cues;
        cues.Watch(Scene());
    }
    Run(40);
    // Deliveries show that play really went on after the cues were gone, rather than the scene
    // standing idle.
    EXPECT_GT(game->Stats().itemsDelivered, 0u);
}
