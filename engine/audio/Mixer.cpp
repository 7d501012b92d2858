/*
 * Mixes mono sounds into an interleaved output buffer. Play puts requests in a ring queue, and Mix
 * drains it into a fixed set of voices, adds those up and applies volume and limit. Two atomic
 * counters pass the queue between one caller of Play and one caller of Mix, without a lock. Volume
 * and mute are atomics that Mix reads once or twice per block.
 */
#include "engine/audio/Mixer.h"

#include "engine/core/Errors.h"

#include <algorithm>
#include <string>

namespace Engine {

// appliedVolume starts equal to the volume, so the first block does not fade in.
Mixer::Mixer(std::vector<std::vector<float>> sounds, float startVolume)
    : sounds(std::move(sounds)), volume(std::clamp(startVolume, 0.0f, 1.0f)), appliedVolume(volume.load())
{
}

void Mixer::Play(std::size_t sound, float gain)
{
    if (sound >= sounds.size())
        throw IndexOutOfRangeException("[Mixer] No sound " + std::to_string(sound) + ": the mixer holds " +
                                       std::to_string(sounds.size()));
    const std::uint32_t at = written.load(std::memory_order_relaxed);
    // A full queue drops the request silently. The acquire pairs with the release in
    // StartRequested, so a slot is reused only after its request was copied out.
    if (at - read.load(std::memory_order_acquire) >= kQueue)
        return;
    queue[at % kQueue] = {static_cast<std::uint32_t>(sound), gain};
    // Released after the slot is filled, so a reader that sees the new count also sees the
    // request.
    written.store(at + 1, std::memory_order_release);
}

void Mixer::SetVolume(float value) { volume.store(std::clamp(value, 0.0f, 1.0f), std::memory_order_relaxed); }

void Mixer::SetMuted(bool value) { muted.store(value, std::memory_order_relaxed); }

Mixer::Voice& Mixer::FreeOrOldestVoice()
{
    Voice* oldest = &voices[0];
    for (Voice& voice : voices) {
        if (!voice.sound)
            return voice;
        // Position counts samples played, so the voice furthest into its sound is the one cut off.
        if (voice.position > oldest->position)
            oldest = &voice;
    }
    return *oldest;
}

void Mixer::StartRequested()
{
    const std::uint32_t end = written.load(std::memory_order_acquire);
    std::uint32_t at = read.load(std::memory_order_relaxed);
    const bool silent = muted.load(std::memory_order_relaxed);
    for (; at != end; ++at) {
        // Muted requests are still consumed, so they do not all sound at once on unmuting.
        if (silent)
            continue;
        const Request& request = queue[at % kQueue];
        Voice& voice = FreeOrOldestVoice();
        voice = {&sounds[request.sound], 0, request.gain};
    }
    read.store(at, std::memory_order_release);
}

void Mixer::Mix(float* out, std::size_t frames, int channels)
{
    const auto width = static_cast<std::size_t>(std::max(channels, 1));
    StartRequested();
    const bool silent = muted.load(std::memory_order_relaxed);
    if (silent)
        for (Voice& voice : voices)
            voice.sound = nullptr;
    std::fill(out, out + frames * width, 0.0f);
    // Mono into the first channel of every frame, then copied across once the volume and the limit are applied.
    for (Voice& voice : voices) {
        if (!voice.sound)
            continue;
        const std::vector<float>& samples = *voice.sound;
        // An empty sound gives 0 here and its voice is freed just below.
        const std::size_t count = std::min(frames, samples.size() - voice.position);
        for (std::size_t i = 0; i < count; ++i)
            out[i * width] += voice.gain * samples[voice.position + i];
        voice.position += count;
        if (voice.position >= samples.size())
            voice.sound = nullptr;
    }
    const float target = silent ? 0.0f : volume.load(std::memory_order_relaxed);
    const float from = appliedVolume;
    // Spreads a volume change over the block to avoid a jump: from 1 to 0 in 4 frames, the factors
    // are 0.75, 0.5, 0.25 and 0.
    const float step = frames > 0 ? (target - from) / static_cast<float>(frames) : 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        const float sample = std::clamp(out[i * width] * (from + step * static_cast<float>(i + 1)), -1.0f, 1.0f);
        for (std::size_t c = 0; c < width; ++c)
            out[i * width + c] = sample;
    }
    appliedVolume = target;
}

std::size_t Mixer::ActiveVoices() const
{
    return static_cast<std::size_t>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.sound; }));
}

} // namespace Engine
