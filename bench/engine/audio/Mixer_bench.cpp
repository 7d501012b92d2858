#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "gameplay/audio/SoundCues.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr std::size_t kBufferFrames = 512; // what the device asks for at a time

std::vector<std::vector<float>> GameSounds()
{
    std::vector<std::vector<float>> sounds;
    for (Gameplay::ECue cue : Gameplay::kAllCues)
        sounds.push_back(Engine::Synthesize(Gameplay::CueRecipe(cue), kRate));
    return sounds;
}

} // namespace

// One device buffer (stereo, 512 frames, about 11 ms at 48 kHz) with N voices sounding: the audio thread's work.
static void BM_MixerBuffer(benchmark::State& state)
{
    const auto voices = static_cast<std::size_t>(state.range(0));
    Engine::Mixer mixer(GameSounds(), 0.8f);
    std::vector<float> out(kBufferFrames * 2);
    std::size_t next = 0;
    for (auto _ : state) {
        while (mixer.ActiveVoices() < voices) {
            mixer.Play(next++ % mixer.SoundCount());
            mixer.Mix(out.data(), 1, 2);
        }
        mixer.Mix(out.data(), kBufferFrames, 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixerBuffer)->Arg(0)->Arg(4)->Arg(12)->Unit(benchmark::kMicrosecond);

// Every effect of the game generated for one rate: what a windowed start spends on sound.
static void BM_SynthesizeGameSounds(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GameSounds());
}
BENCHMARK(BM_SynthesizeGameSounds)->Unit(benchmark::kMillisecond);
