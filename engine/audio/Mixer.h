#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

// Plays short mono sounds on a fixed set of voices. The sounds are given once, at construction, and never change,
// so the audio thread reads them without a lock. Play is called by one thread (the game's) and Mix by another (the
// audio device's); they meet only in a fixed ring of requests and two atomics, and Mix never allocates or waits.
class Mixer {
public:
    static constexpr std::size_t kVoices = 12;
    // Requests waiting for the next Mix; more within one buffer are dropped.
    static constexpr std::size_t kQueue = 64;

    explicit Mixer(std::vector<std::vector<float>> sounds, float volume = 1);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Starts `sound` at the next Mix. With every voice busy it takes the voice that has played longest. Throws
    // IndexOutOfRangeException for a sound the mixer does not hold.
    void Play(std::size_t sound, float gain = 1);

    // 0 to 1, applied to the sum of the voices; changes ramp over one buffer so that they do not click.
    void SetVolume(float volume);
    float Volume() const { return volume.load(std::memory_order_relaxed); }
    // A muted mixer writes silence and drops what was playing and asked for.
    void SetMuted(bool muted);
    bool Muted() const { return muted.load(std::memory_order_relaxed); }

    // Writes frames * channels interleaved samples, every channel the same, each within [-1, 1].
    void Mix(float* out, std::size_t frames, int channels);

    std::size_t SoundCount() const { return sounds.size(); }
    // Voices sounding after the last Mix; for the audio thread and tests.
    std::size_t ActiveVoices() const;

private:
    struct Voice {
        const std::vector<float>* sound = nullptr;
        std::size_t position = 0;
        float gain = 0;
    };
    struct Request {
        std::uint32_t sound = 0;
        float gain = 0;
    };

    void StartRequested();
    Voice& FreeOrOldestVoice();

    const std::vector<std::vector<float>> sounds;
    std::array<Voice, kVoices> voices{};
    std::array<Request, kQueue> queue{};
    std::atomic<std::uint32_t> written{0}; // advanced by Play only
    std::atomic<std::uint32_t> read{0};    // advanced by Mix only
    std::atomic<float> volume;
    std::atomic<bool> muted{false};
    float appliedVolume = 0; // the audio thread's, where the last buffer's ramp ended
};

} // namespace Engine
