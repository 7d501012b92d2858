#pragma once

#include "gameplay/audio/SoundCues.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class AudioDevice;
class Mixer;
class Scene;
} // namespace Engine

namespace App {

// The game's sound: the device if there is one, the effects generated for its rate, the mixer, and the cues the
// scene calls for. Without a device (a server, CI, a virtual display, SDL_AUDIODRIVER=dummy aside) it plays
// nothing, costs nothing per frame, and the game goes on silently.
class GameAudio {
public:
    static constexpr int kVolumeStep = 10;

    // volumePercent: 0 to 100.
    explicit GameAudio(int volumePercent);
    ~GameAudio();
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;

    bool Audible() const { return static_cast<bool>(device); }
    // Starts listening to a freshly loaded scene, and stops listening to the one before (a restart). Call after
    // the first frame of a scene on a save, so that what the save restores makes no sound.
    void Watch(Engine::Scene& scene);
    // Once per simulated frame: plays what the scene called for. A cue heard again within its gap plays once, so
    // that a column of six landing in the wagon in one frame is one sound.
    void Update();
    void ToggleMute();
    void ChangeVolume(int percent);
    bool Muted() const { return muted; }
    int VolumePercent() const { return volume; }
    // For the HUD's help line.
    std::string HelpText() const;

private:
    std::unique_ptr<Engine::Mixer> mixer;
    std::unique_ptr<Engine::AudioDevice> device; // after the mixer: closed first, so its thread stops mixing
    std::unique_ptr<Gameplay::SoundCues> cues;
    std::array<std::int64_t, Gameplay::kCueCount> lastPlayed{};
    std::int64_t frame = 0;
    int volume = 100;
    bool muted = false;
};

} // namespace App
