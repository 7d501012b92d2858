#pragma once

#include "engine/core/Result.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Mixer;

// The sound card, through SDL's audio. Opened paused: the caller learns the rate, builds its sounds for it and
// then starts the device on a mixer, whose Mix runs on SDL's audio thread (the browser's audio callback on the
// web). Not having a device is an ordinary outcome (a server, CI, a virtual display): Open fails with the reason
// and the game plays silently.
class AudioDevice {
public:
    static Result<std::unique_ptr<AudioDevice>> Open(int wantedRate);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    const std::string& DriverName() const { return driver; }

    // The mixer must outlive the device or the next Start.
    void Start(Mixer& mixer);

private:
    AudioDevice() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device = 0;
    int sampleRate = 0;
    int channels = 0;
    std::string driver;
    Mixer* mixer = nullptr;
};

} // namespace Engine
