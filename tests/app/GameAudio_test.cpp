/*
 * Checks how the game's sound behaves with and without a device, with no need for real hardware.
 * Each test chooses SDL's driver through the environment before it creates the audio object: an
 * unknown name stands for a machine without sound, "dummy" for a working device. The results are
 * read from the captured log and the help text.
 */
#include "app/GameAudio.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// SDL reads the driver's name when its audio starts; each test names its own and puts the old one back.
class AudioDriver {
public:
    explicit AudioDriver(const char* name)
    {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER"))
            previous = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver()
    {
        // An empty string here means that no earlier value was recorded.
        if (previous.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    }

private:
    std::string previous;
};

} // namespace

// No device is an ordinary outcome: an information line, no error, and the keys still answer.
TEST(GameAudio, WithoutADeviceTheGameIsSilentAndSaysSoOnlyAsInformation)
{
    // Declared before the audio object and so destroyed after it: the driver's name holds for the
    // audio's whole life.
    AudioDriver driver("no-such-driver");
    Engine::ScopedLogCapture log;
    App::GameAudio audio(80);
    EXPECT_FALSE(audio.Audible());
    EXPECT_THAT(log.Errors(), testing::IsEmpty());
    EXPECT_THAT(log.Warnings(), testing::IsEmpty());
    // Must stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(log.Infos().size(), 1u);
    EXPECT_THAT(log.Infos()[0], testing::StartsWith("[Audio] Playing without sound: "));
    audio.Update();
    audio.ToggleMute();
    EXPECT_TRUE(audio.Muted());
    EXPECT_EQ(audio.HelpText(), "no sound device");
}

TEST(GameAudio, MuteAndVolumeKeysShowInTheHelpText)
{
    AudioDriver driver("dummy");
    Engine::ScopedLogCapture log;
    App::GameAudio audio(80);
    ASSERT_TRUE(audio.Audible());
    EXPECT_THAT(log.Infos(), testing::Contains(testing::StartsWith("[Audio] Sound through SDL's \"dummy\" driver")));
    EXPECT_EQ(audio.HelpText(), "M mute  -/+ volume 80%");
    // Three steps up from 80 must end at the limit of 100, not past it.
    audio.ChangeVolume(App::GameAudio::kVolumeStep);
    audio.ChangeVolume(App::GameAudio::kVolumeStep);
    audio.ChangeVolume(App::GameAudio::kVolumeStep);
    EXPECT_EQ(audio.VolumePercent(), 100) << "at most 100";
    // 100 - 250 would be -150; the help text must show 0.
    audio.ChangeVolume(-250);
    EXPECT_EQ(audio.HelpText(), "M mute  -/+ volume 0%");
    audio.ToggleMute();
    EXPECT_EQ(audio.HelpText(), "M sound on (muted)");
    audio.ToggleMute();
    EXPECT_FALSE(audio.Muted());
    audio.Update();
}
