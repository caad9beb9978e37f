// Sound costs: synthesising the eight swept-tone clips, building the whole feedback component at start-up
// (those clips with their small-speaker layers, the whistles, the crowd and the glint pool), and mixing one
// 10 ms device buffer with eight voices playing (the audio thread's work per callback; it must not allocate).
#include "AllocationCounter.h"
#include "feedback/MatchFeedback.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <filesystem>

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

void BM_BuildMatchFeedback(benchmark::State& state) {
    Log::Capture quiet;
    Preferences store(std::filesystem::temp_directory_path() / "dodgeball-bench-unsaved-prefs.json");
    ManualClock clock(1.0);
    AudioMixer mixer(MatchFeedback::SampleRateHz);
    for (auto _ : state) {
        Scene scene;
        MatchFeedback& feedback = MatchFeedback::Create(scene, nullptr, {&mixer, &clock, &store, {}});
        benchmark::DoNotOptimize(feedback.AllClips().data());
    }
}
BENCHMARK(BM_BuildMatchFeedback)->Unit(benchmark::kMillisecond);

// Args: output rate, channels. 22 050 Hz mono is what the game opens; 48 kHz stereo is the dearest case.
void BM_MixTenMillisecondsEightVoices(benchmark::State& state) {
    const int rate = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const int frames = rate / 100;
    Random random(MatchFeedback::RandomSeed);
    std::vector<std::unique_ptr<AudioClip>> clips;
    for (const auto& recipe : MatchFeedback::Recipes())
        clips.push_back(MatchFeedback::Tone(random, recipe));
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

// A busy frame of play for the feedback component (moments, footsteps, countdown, whistles, the crowd, glint
// animation) with the mixer pulling each frame: the frame loop must not allocate.
void BM_FeedbackBusyFrame(benchmark::State& state) {
    Log::Capture quiet;
    Preferences store(std::filesystem::temp_directory_path() / "dodgeball-bench-unsaved-prefs.json");
    ManualClock clock(1.0);
    AudioMixer mixer(MatchFeedback::SampleRateHz);
    Scene scene;
    Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    MatchFeedback& feedback = MatchFeedback::Create(scene, &camera, {&mixer, &clock, &store, {}});
    std::vector<float> buffer(368); // one 60 fps frame at 22 050 Hz
    int frame = 0;
    const auto allocationsBefore = Bench::AllocationCount();
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        const glm::vec3 p(0.1f * static_cast<float>(frame % 7), 1.0f, 2.0f);
        feedback.Throw(p, true);
        feedback.Catch(p, frame % 2 == 0);
        feedback.Hit(p, true);
        feedback.Bounce(p);
        if (frame % 18 == 0) feedback.Footstep(p, frame % 36 == 0, 3.0f); // a running athlete's steps
        feedback.BurdenCount(5 - frame % 6);
        feedback.OnCatch(p, frame % 3 == 0 ? TeamSide::Blue : TeamSide::Coral, frame % 2 == 0);
        feedback.OnElimination(p, frame % 2 == 0 ? TeamSide::Blue : TeamSide::Coral, MatchFeedback::OutReason::Hit,
                               false);
        if (frame % 30 == 0) feedback.OnWhistle(MatchFeedback::Whistle::SetStart);
        if (frame % 90 == 0) feedback.OnPoint(TeamSide::Blue, true);
        feedback.OnTension(static_cast<MatchFeedback::Tension>(frame / 60 % 3));
        feedback.LateUpdate(1.0f / 60.0f);
        mixer.Mix(buffer.data(), static_cast<int>(buffer.size()));
        ++frame;
    }
    state.counters["allocations"] = static_cast<double>(Bench::AllocationCount() - allocationsBefore);
}
BENCHMARK(BM_FeedbackBusyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
