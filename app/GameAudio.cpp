/*
 * Opens a sound device, synthesizes one sound per cue, and on each update plays the cues heard in
 * the watched scene, holding back those that sounded too recently. Watch has to come before Update
 * can play anything. Without a device the mixer and cues stay null, and the calls only keep their
 * counters and settings.
 */
#include "app/GameAudio.h"

#include "engine/audio_device/AudioDevice.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#define GK_CAPTURE_STDERR 1
#endif

namespace App {

namespace {

constexpr int kWantedRate = 48000;

// Frames of 1/60 s before a cue may sound again.
constexpr std::int64_t GapFrames(Gameplay::ECue cue)
{
    // A cue played at frame 100 with a gap of 45 is skipped up to frame 144 and may sound again at
    // 145.
    switch (cue) {
    case Gameplay::ECue::WagonTakes: return 45;
    case Gameplay::ECue::GameOver:
    case Gameplay::ECue::Dawn: return 120;
    case Gameplay::ECue::PlayerHit: return 12;
    case Gameplay::ECue::PickUp:
    case Gameplay::ECue::Unload: return 4;
    default: return 2;
    }
}

// Sound libraries under SDL (ALSA's, looking for a card a server does not have) print straight to the process's
// standard error. What they print while the device opens goes to the log as information, not to the terminal.
Engine::Result<std::unique_ptr<Engine::AudioDevice>> OpenDevice()
{
#ifdef GK_CAPTURE_STDERR
    std::fflush(stderr);
    std::FILE* capture = std::tmpfile();
    const int saved = capture ? dup(STDERR_FILENO) : -1;
    // When the temporary file or either descriptor step fails, the device is opened with standard
    // error left as it is.
    if (saved < 0 || dup2(fileno(capture), STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        if (capture)
            std::fclose(capture);
        return Engine::AudioDevice::Open(kWantedRate);
    }
    auto device = Engine::AudioDevice::Open(kWantedRate);
    // Flushed before the descriptor is put back, so that buffered text still lands in the capture.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares its file position with the capture, which therefore stands
    // at the end of what was written.
    std::rewind(capture);
    char line[512];
    while (std::fgets(line, sizeof line, capture)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty())
            Engine::Log::Info("[Audio] " + text);
    }
    std::fclose(capture);
    return device;
#else
    return Engine::AudioDevice::Open(kWantedRate);
#endif
}

} // namespace

GameAudio::GameAudio(int volumePercent) : volume(std::clamp(volumePercent, 0, 100))
{
    auto opened = OpenDevice();
    if (!opened) {
        Engine::Log::Info("[Audio] Playing without sound: " + opened.error);
        return;
    }
    std::vector<std::vector<float>> sounds;
    // Update plays sounds by the cue's numeric value, so kAllCues has to list the cues in that
    // order, starting at zero.
    for (Gameplay::ECue cue : Gameplay::kAllCues)
        sounds.push_back(Engine::Synthesize(Gameplay::CueRecipe(cue), opened.value->SampleRate(),
                                            static_cast<std::uint32_t>(cue) + 1));
    mixer = std::make_unique<Engine::Mixer>(std::move(sounds), static_cast<float>(volume) / 100);
    device = std::move(opened.value);
    device->Start(*mixer);
    Engine::Log::Info(fmt::format("[Audio] Sound through SDL's \"{}\" driver at {} Hz, {} channels",
                                  device->DriverName(), device->SampleRate(), device->Channels()));
    // Further back than the longest gap of 120 frames, so no cue is held back the first time.
    lastPlayed.fill(-1000);
}

// The device was started on a reference to the mixer, so it goes while the mixer still exists.
GameAudio::~GameAudio() { device.reset(); }

void GameAudio::Watch(Engine::Scene& scene)
{
    if (!device)
        return;
    cues = std::make_unique<Gameplay::SoundCues>();
    cues->Watch(scene);
}

void GameAudio::Update()
{
    ++frame;
    if (!cues)
        return;
    const Gameplay::SoundCues::Heard heard = cues->TakeHeard();
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // Several hearings in one frame give one sound. A skipped cue leaves lastPlayed alone, so
        // the gap runs from the last time it sounded.
        if (heard[i] == 0 || frame - lastPlayed[i] < GapFrames(static_cast<Gameplay::ECue>(i)))
            continue;
        lastPlayed[i] = frame;
        mixer->Play(i);
    }
}

void GameAudio::ToggleMute()
{
    muted = !muted;
    if (mixer)
        mixer->SetMuted(muted);
}

void GameAudio::ChangeVolume(int percent)
{
    // Clamped before it is stored: 95 plus 10 gives 100, and 10 less then gives 90.
    volume = std::clamp(volume + percent, 0, 100);
    if (mixer)
        mixer->SetVolume(static_cast<float>(volume) / 100);
}

std::string GameAudio::HelpText() const
{
    if (!device)
        return "no sound device";
    if (muted)
        return "M sound on (muted)";
    return fmt::format("M mute  -/+ volume {}%", volume);
}

} // namespace App
