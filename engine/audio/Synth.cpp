/*
 * Renders a recipe to mono samples in three passes: check the layers and find where the last one
 * ends, add each layer into one zeroed buffer, then scale the buffer to the wanted peak. Layers
 * may overlap, since each adds to what is already there. The noise state is handed from layer to
 * layer, so their order affects the samples.
 */
#include "engine/audio/Synth.h"

#include "engine/core/Errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Engine {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
// Every layer ends on a short linear fade, so that a tail cut at -60 dB does not click.
constexpr float kFadeSeconds = 0.002f;
constexpr float kMinus60dB = 6.9077554f; // ln(1000)

// Expects a phase in [0, 1), one full cycle; the triangle runs from -1 at 0 through 1 at 0.5 and
// back.
float Wave(EWaveform waveform, float phase)
{
    switch (waveform) {
    case EWaveform::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case EWaveform::Triangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case EWaveform::Saw: return 2 * phase - 1;
    default: return std::sin(kTwoPi * phase);
    }
}

void AddLayer(std::vector<float>& out, const ToneLayer& layer, int sampleRate, std::uint32_t& noise)
{
    const auto first = static_cast<std::size_t>(std::lround(layer.start * static_cast<float>(sampleRate)));
    const auto count = static_cast<std::size_t>(std::lround(layer.length * static_cast<float>(sampleRate)));
    const float rate = static_cast<float>(sampleRate);
    const float attack = std::clamp(layer.attack, 0.0f, layer.length);
    // The floor keeps the division below finite when the attack takes up the whole layer.
    const float fall = std::max(layer.length - attack, 1e-4f);
    const float glide = std::log(layer.endHz / layer.startHz);
    float phase = 0;
    float filtered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Equal times give equal frequency ratios: 440 to 880 Hz passes 622 Hz halfway, not 660.
        const float hz = layer.startHz * std::exp(glide * t / layer.length);
        float sample = 0;
        if (layer.waveform == EWaveform::Noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const float white = static_cast<float>(noise) / 2147483648.0f - 1.0f;
            filtered += (1 - std::exp(-kTwoPi * hz / rate)) * (white - filtered);
            sample = filtered;
        } else {
            sample = Wave(layer.waveform, phase);
            // Summing steps instead of computing hz * t keeps the wave continuous while the
            // frequency glides.
            phase += hz / rate;
            phase -= std::floor(phase);
        }
        // With a 0.1 s length and 0.004 s attack, the level at 0.052 s is exp(-3.45), about 0.032
        // or -30 dB.
        float envelope = t < attack ? t / attack : std::exp(-kMinus60dB * (t - attack) / fall);
        envelope *= std::min(1.0f, (layer.length - t) / kFadeSeconds);
        out[first + i] += layer.gain * envelope * sample;
    }
}

} // namespace

std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate, std::uint32_t seed)
{
    if (sampleRate <= 0)
        throw ArgumentException("[Synth] The sample rate must be above 0 Hz, got " + std::to_string(sampleRate));
    float end = 0;
    for (const ToneLayer& layer : recipe.layers) {
        // Written as !(x > 0) so that a NaN length or frequency is refused too.
        if (!(layer.length > 0) || !(layer.startHz > 0) || !(layer.endHz > 0) || layer.start < 0)
            throw ArgumentException("[Synth] A tone layer needs a length above 0 s, a start of 0 s or later and "
                                    "frequencies above 0 Hz");
        end = std::max(end, layer.start + layer.length);
    }
    // The extra sample covers rounding: a start of 10.5 and a length of 20.5 samples round to 11 +
    // 21 = 32, while their end rounds to 31.
    std::vector<float> out(static_cast<std::size_t>(std::lround(end * static_cast<float>(sampleRate))) + 1, 0.0f);
    // Xorshift never leaves zero, so seed 0 is replaced and sounds the same as seed 1.
    std::uint32_t noise = seed ? seed : 1;
    for (const ToneLayer& layer : recipe.layers)
        AddLayer(out, layer, sampleRate, noise);
    float loudest = 0;
    for (float sample : out)
        loudest = std::max(loudest, std::abs(sample));
    // Silence stays as it is, which avoids dividing by zero.
    if (loudest > 0)
        for (float& sample : out)
            sample *= recipe.peak / loudest;
    return out;
}

} // namespace Engine
