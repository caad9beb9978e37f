// Athlete posing: one simulation step of every figure on the court (twelve athletes and four retrievers):
// pose, gait, legs, arms and the capsule refresh, with no heap allocation once running.
#include "AllocationCounter.h"
#include "athlete/AthleteBody.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Dodgeball;

namespace {

// Builds the figures, runs them until their buffers and actions have been exercised, then times
// further steps of the same motion and reports an error if the allocation count moved meanwhile.
void BM_AthleteAnimateStep(benchmark::State& state) {
    Shader::SetAssetRoot(Assets::Root());
    std::vector<std::unique_ptr<AthleteBody>> bodies;
    // Borrowed pointers: bodies owns the figures, and its growth moves only the unique_ptrs, so
    // these stay valid.
    std::vector<AthleteBody*> figures;
    const int numbers[] = {3, 8, 2, 4, 7, 6};
    for (TeamSide team : {TeamSide::Blue, TeamSide::Coral})
        for (int i = 0; i < 6; ++i)
            figures.push_back(
                bodies
                    .emplace_back(std::make_unique<AthleteBody>(
                        team, numbers[i], glm::vec3(-3.75f + 1.5f * i, 0.0f, team == TeamSide::Blue ? -5.0f : 5.0f)))
                    .get());
    // Indices 0 and 1 are Blue at z -7, 2 and 3 Coral at z 7; each pair takes numbers 31 and 32 on
    // opposite sides.
    for (int i = 0; i < 4; ++i) {
        AthleteBody& r = *bodies.emplace_back(
            std::make_unique<AthleteBody>(i < 2 ? TeamSide::Blue : TeamSide::Coral, 31 + i % 2,
                                          glm::vec3(i % 2 ? 5.2f : -5.2f, 0.0f, i < 2 ? -7.0f : 7.0f)));
        r.SetRootScale(glm::vec3(0.78f));
        r.ResetPose();
        figures.push_back(&r);
    }
    const float dt = 1.0f / 90.0f;
    // Shared by warm-up and timed loop, so the motion carries on without a jump.
    long step = 0;
    auto animate = [&] {
        const float t = static_cast<float>(step++) * dt;
        for (std::size_t k = 0; k < figures.size(); ++k) {
            AthleteBody& v = *figures[k];
            // Each figure runs its own loop: curves, stops, strafes; some carry, throw, catch or dodge.
            const float phase = t * 0.9f + static_cast<float>(k);
            const glm::vec3 velocity(2.2f * std::sin(phase), 0.0f, 2.8f * std::cos(phase * 0.7f));
            v.SetRootPosition(v.RootPosition() + velocity * dt);
            v.SimulationDeltaTime = dt;
            // A two-second loop, shifted 0.37 s per figure so that actions don't coincide. The
            // last argument below fades from 1 to 0: at cycle 0.12 it is 0.75.
            const float cycle = std::fmod(t + 0.37f * static_cast<float>(k), 2.0f);
            v.Animate(velocity, k % 4 == 1 && cycle < 0.4f ? 1.0f : 0.0f, k % 4 == 2 && cycle < 0.34f ? 1.0f : 0.0f,
                      k % 4 == 3 && cycle < 0.48f ? 1.0f - cycle / 0.48f : 0.0f);
        }
    };
    for (std::size_t k = 0; k < figures.size(); k += 3)
        figures[k]->SetHolding(true);
    // 200 steps of 1/90 s are about 2.2 s, longer than the two-second cycle, so every figure has
    // been through its action before counting starts.
    for (int i = 0; i < 200; ++i)
        animate();
    const auto before = Bench::AllocationCount();
    for (auto _ : state)
        animate();
    // Read before the counters are filled in, since adding those may itself allocate.
    const auto allocations = Bench::AllocationCount() - before;
    state.counters["figures"] = static_cast<double>(figures.size());
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("a running athlete step allocated");
}
BENCHMARK(BM_AthleteAnimateStep)->Unit(benchmark::kMicrosecond);

} // namespace
