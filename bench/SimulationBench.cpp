// Simulation: one fixed step of a full court in open play (twelve athletes, six balls, four retrievers), the
// computer on both sides, with no heap allocation once running; and a stretch of play fast-forwarded headless.
#include "AllocationCounter.h"
#include "athlete/AthleteBody.h"
#include "control/MatchControllers.h"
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
    MatchControllers controllers(MatchControllers::Player::Computer);
    controllers.InstallOn(game);
    game.StartMatch();
    // Into open play: past the whistle and the rush, balls flying.
    for (int i = 0; i < 30 * 90; ++i)
        game.StepSimulation(DodgeballGame::StepSeconds);
    const auto before = Bench::AllocationCount();
    long steps = 0;
    for (auto _ : state) {
        game.StepSimulation(DodgeballGame::StepSeconds);
        ++steps;
        // Keep the court full: a new match once this one thins out or ends.
        if (game.Session != SessionPhase::Match) {
            state.PauseTiming();
            game.StartMatch();
            for (int i = 0; i < 30 * 90; ++i)
                game.StepSimulation(DodgeballGame::StepSeconds);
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

// One open-play step with every figure on court: twelve athletes posed with their capsules, four retrievers,
// six balls, the computer on both sides. The court is kept full by going back to a captured moment of open play
// (outside the timing) every ten simulated seconds; allocations are counted inside the timed steps only.
void BM_OpenPlayStepAllFigures(benchmark::State& state) {
    Shader::SetAssetRoot(Assets::Root());
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, 99});
    game.Initialize();
    MatchControllers controllers(MatchControllers::Player::Computer);
    controllers.InstallOn(game);
    game.StartMatch();
    // Past the whistle to the end of the rush: open play, balls flying, nobody out yet as a rule.
    for (int i = 0; i < 60 * 90 && (game.Rules().Phase() != MatchPhase::Playing || game.Rules().OpeningRush()); ++i)
        game.StepSimulation(DodgeballGame::StepSeconds);
    const MatchState openPlay = game.Capture();
    std::uint64_t allocations = 0;
    int sinceRestore = 0;
    for (auto _ : state) {
        const auto before = Bench::AllocationCount();
        game.StepSimulation(DodgeballGame::StepSeconds);
        allocations += Bench::AllocationCount() - before;
        if (++sinceRestore == 10 * 90) {
            state.PauseTiming();
            game.Restore(openPlay);
            sinceRestore = 0;
            state.ResumeTiming();
        }
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["athletes"] =
        static_cast<double>(openPlay.Rules.ActiveCount(TeamSide::Blue) + openPlay.Rules.ActiveCount(TeamSide::Coral));
    if (allocations != 0) state.SkipWithError("a running simulation step allocated");
}
BENCHMARK(BM_OpenPlayStepAllFigures)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Ten simulated minutes of a match from its start; the counter is simulated seconds per wall second.
void BM_SimulationFastForward(benchmark::State& state) {
    Shader::SetAssetRoot(Assets::Root());
    double simulated = 0.0;
    for (auto _ : state) {
        Scene scene;
        DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, 7});
        game.Initialize();
        MatchControllers controllers(MatchControllers::Player::Computer);
        controllers.InstallOn(game);
        game.StartMatch();
        while (game.SimulationTime() < 600.0f && game.Session == SessionPhase::Match)
            game.StepSimulation(DodgeballGame::StepSeconds);
        simulated += game.SimulationTime();
    }
    state.counters["realTimeFactor"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulationFastForward)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
