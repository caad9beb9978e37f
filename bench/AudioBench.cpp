// Sound costs: synthesising every match clip at start-up, and mixing one 10 ms device buffer with eight
// voices playing (the audio thread's work per callback; it must not allocate).
#include "AllocationCounter.h"
#include "feedback/MatchFeedback.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace Dodgeball;

void BM_SynthesiseAllMatchClips(benchmark::State& state) {
    std::int64_t samples = 0;
    for (auto _ : state) {
        Random random(MatchFeedback::RandomSeed);
        for (const auto& recipe : MatchFeedback::Recipes()) {
            auto clip = MatchFeedback::Tone(random, recipe);
            samples += clip->Samples();
            benchmark::DoNotOptimize(clip->Data().data());
        }
    }
    state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesiseAllMatchClips)->Unit(benchmark::kMillisecond);

// Args: output rate, channels. 22 050 Hz mono is what the game opens; 48 kHz stereo is the dearest case.
void BM_MixTenMillisecondsEightVoices(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const int frames = rate / 100;
    Random random(MatchFeedback::RandomSeed);
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (const auto& recipe : MatchFeedback::Recipes()) clips.push_back(MatchFeedback::Tone(random, recipe));
    AudioMixer mixer(rate);
    std::vector<std::unique_ptr<AudioSource>> sources;
    for (int i = 0; i < 8; ++i) {
        auto source = std::make_unique<AudioSource>(&mixer);
        source->SetClip(clips[static_cast<size_t>(i)].get());
        source->SetLoop(true); // loops, so all eight keep sounding through every iteration
        source->SetVolume(0.3f);
        source->Play();
        sources.push_back(std::move(source));
    }
    std::vector<float> buffer(static_cast<size_t>(frames) * channels);
    mixer.Mix(buffer.data(), frames, channels);
    const auto allocationsBefore = Bench::AllocationCount();
    for (auto _ : state) {
        mixer.Mix(buffer.data(), frames, channels);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const auto allocations = Bench::AllocationCount() - allocationsBefore;
    if (mixer.ActiveVoices() != 8) state.SkipWithError("voices stopped");
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_MixTenMillisecondsEightVoices)->Args({22050, 1})->Args({48000, 2})->Unit(benchmark::kMicrosecond);

} // namespace
