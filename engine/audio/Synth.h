#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

enum class EWaveform { Sine, Square, Triangle, Saw, Noise };

// One voice of a generated sound: a waveform gliding from startHz to endHz (for noise, the cutoff of its
// low-pass filter), shaped by a linear rise over `attack` and an exponential fall to -60 dB at its end.
struct ToneLayer {
    EWaveform waveform = EWaveform::Sine;
    float startHz = 440;
    float endHz = 440;
    float start = 0;      // seconds after the sound begins
    float length = 0.1f;  // seconds
    float attack = 0.004f;
    float gain = 1;
};

// A short effect, made of layers summed and scaled so that its loudest sample is `peak`.
struct SoundRecipe {
    std::vector<ToneLayer> layers;
    float peak = 0.7f;
};

// Mono samples at sampleRate. The same recipe and seed give the same samples. Throws ArgumentException for a
// layer without length or frequency, or a rate that is not positive.
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate, std::uint32_t seed = 1);

} // namespace Engine
