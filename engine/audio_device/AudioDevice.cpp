/*
 * Opens an SDL output for float samples and feeds it from a mixer. Open leaves the device paused
 * and records the rate and channel count actually obtained; Start sets the mixer and lets the
 * callback run. SDL keeps a raw pointer to the object, so the object must stay at one address
 * until its destructor closes the device.
 */
#include "engine/audio_device/AudioDevice.h"

#include "engine/audio/Mixer.h"

#include <SDL.h>

#include <cstring>

namespace Engine {

Result<std::unique_ptr<AudioDevice>> AudioDevice::Open(int wantedRate)
{
    // Each device holds its own reference on the subsystem, as windows do.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Failure{std::string("no audio driver could start (") + SDL_GetError() + ")"};
    std::unique_ptr<AudioDevice> result(new AudioDevice());
    result->driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    SDL_AudioSpec wanted{};
    wanted.freq = wantedRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512; // about 11 ms at 48 kHz: a shot is heard with the flash
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = result.get();
    SDL_AudioSpec obtained{};
    // Rate and channels may differ from the request, but the format may not, so the callback can
    // count on floats.
    result->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                         SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // The destructor does nothing for device 0, so the subsystem reference is released here, after
    // the error text has been copied.
    if (result->device == 0) {
        Failure failure{std::string("no audio device could be opened (") + SDL_GetError() + ")"};
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failure;
    }
    result->sampleRate = obtained.freq;
    result->channels = obtained.channels;
    return result;
}

AudioDevice::~AudioDevice()
{
    if (device == 0)
        return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Start(Mixer& target)
{
    // The lock keeps the callback out while the pointer changes; once it is released, no later
    // callback uses the previous mixer.
    SDL_LockAudioDevice(device);
    mixer = &target;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
}

void AudioDevice::Callback(void* self, std::uint8_t* stream, int bytes)
{
    auto* device = static_cast<AudioDevice*>(self);
    // 4096 bytes in stereo are 4096 / 4 / 2 = 512 frames.
    const auto frames = static_cast<std::size_t>(bytes) / sizeof(float) / static_cast<std::size_t>(device->channels);
    if (!device->mixer) {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
        return;
    }
    device->mixer->Mix(reinterpret_cast<float*>(stream), frames, device->channels);
}

} // namespace Engine
