// Simulation: one fixed step of a full court in open play (twelve athletes, six balls, four retrievers), the
// computer on both sides, with no heap allocation once running; and a stretch of play fast-forwarded headless.
#include "AllocationCounter.h"
#include "athlete/AthleteView.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "simulation/DodgeballGame.h"

#include <benchmark/benchmark.h>

using namespace Dodgeball;

namespace {

void BM_SimulationStep(benchmark::State& state) {
    Shader::SetAssetRoot(Assets::Root());
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, 99});
    game.Initialize();
    game.StartMatch();
    // Into open play: past the whistle and the rush, balls flying.
    for (int i = 0; i < 30 * 90; ++i)
        game.StepSimulation(DodgeballGame::StepSeconds, true);
    const auto before = Bench::AllocationCount();
    long steps = 0;
    for (auto _ : state) {
        game.StepSimulation(DodgeballGame::StepSeconds, true);
        ++steps;
        // Keep the court full: a new match once this one thins out or ends.
        if (game.Session != SessionPhase::Match) {
            state.PauseTiming();
            game.StartMatch();
            for (int i = 0; i < 30 * 90; ++i)
                game.StepSimulation(DodgeballGame::StepSeconds, true);
            state.ResumeTiming();
        }
    }
    const auto allocations = Bench::AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["athletes"] =
        static_cast<double>(game.Rules().ActiveCount(TeamSide::Blue) + game.Rules().ActiveCount(TeamSide::Coral));
    if (allocations != 0) state.SkipWithError("a running simulation step allocated");
}
BENCHMARK(BM_SimulationStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Ten simulated minutes of a match from its start; the counter is simulated seconds per wall second.
void BM_SimulationFastForward(benchmark::State& state) {
    Shader::SetAssetRoot(Assets::Root());
    double simulated = 0.0;
    for (auto _ : state) {
        Scene scene;
        DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, 7});
        game.Initialize();
        game.StartMatch();
        while (game.SimulationTime() < 600.0f && game.Session == SessionPhase::Match)
            game.StepSimulation(DodgeballGame::StepSeconds, true);
        simulated += game.SimulationTime();
    }
    state.counters["realTimeFactor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulationFastForward)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
