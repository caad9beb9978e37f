// The rules' share of one simulation step: possession report, clocks, and the end-of-step batch of plays.
#include <benchmark/benchmark.h>

#include <bit>
#include <vector>

#include "AllocationCounter.h"
#include "rules/MatchRules.h"

namespace Dodgeball {
namespace {

constexpr float StepSeconds = 1.0f / 90.0f;

// Balls held per side, cycled so the burden moves between teams, ties and nobody.
constexpr int Possessions[][2] = {{3, 3}, {4, 2}, {2, 3}, {1, 4}, {3, 3}, {2, 2}, {0, 5}, {3, 1}};
constexpr int PossessionCount = static_cast<int>(sizeof(Possessions) / sizeof(Possessions[0]));

int FirstActive(const MatchRules& rules, TeamSide team) {
    return std::countr_zero(static_cast<unsigned>(rules.ActiveMask(team)));
}

// Keeps the rules in open play: consumes resets as the game's match-flow gate does, and starts a new
// match once the set has gone to no-blocking or ended (every few thousand steps, so its cost vanishes).
void KeepPlaying(MatchRules& rules) {
    if (rules.BallResetPending()) rules.ConsumeBallReset();
    if (rules.NoBlocking() || rules.Phase() != MatchPhase::Playing) {
        rules.ResetMatch();
        rules.StartSet();
    }
}

void SetAllocationCounter(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(Bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

// One step's rules work with a play in every step: each step one side catches a throw (the thrower is also
// in the hit mask) and brings a queued teammate back, alternating sides so the court never empties.
void BM_RulesStep(benchmark::State& state) {
    MatchRules rules;
    rules.StartSet();
    std::vector<CatchObservation> catches(1);
    int step = 0;
    long long eliminated = 0;
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        const int* p = Possessions[step % PossessionCount];
        rules.SetBurdenPossession(p[0], p[1]);
        rules.AdvanceMatch(StepSeconds, false);

        const TeamSide catcher = (step & 1) ? TeamSide::Coral : TeamSide::Blue;
        const TeamSide thrower = MatchRules::Other(catcher);
        const int throwerIndex = FirstActive(rules, thrower);
        catches[0] =
            CatchObservation(step % MatchRules::BallCount, catcher, FirstActive(rules, catcher), thrower, throwerIndex);
        const int hit = 1 << throwerIndex;
        PlayResolution result =
            rules.ResolvePlays(thrower == TeamSide::Blue ? hit : 0, thrower == TeamSide::Coral ? hit : 0, &catches);
        eliminated += std::popcount(static_cast<unsigned>(result.BlueEliminatedMask() | result.CoralEliminatedMask()));

        KeepPlaying(rules);
        ++step;
    }
    SetAllocationCounter(state, before);
    // Shows the batch really put a player out every step rather than being refused.
    state.counters["outs/iter"] =
        benchmark::Counter(static_cast<double>(eliminated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RulesStep);

// The common step: nothing happened on court, so the batch is empty.
void BM_RulesStepQuiet(benchmark::State& state) {
    MatchRules rules;
    rules.StartSet();
    int step = 0;
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        const int* p = Possessions[(step >> 6) % PossessionCount];
        rules.SetBurdenPossession(p[0], p[1]);
        rules.AdvanceMatch(StepSeconds, false);
        PlayResolution result = rules.ResolvePlays(0, 0, nullptr);
        benchmark::DoNotOptimize(result);
        KeepPlaying(rules);
        ++step;
    }
    SetAllocationCounter(state, before);
}
BENCHMARK(BM_RulesStepQuiet);

void BM_RulesAdvanceMatch(benchmark::State& state) {
    MatchRules rules;
    rules.StartSet();
    rules.SetBurdenPossession(4, 2);
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        rules.AdvanceMatch(StepSeconds, false);
        benchmark::DoNotOptimize(rules.HalfSecondsRemaining());
        KeepPlaying(rules);
    }
    SetAllocationCounter(state, before);
}
BENCHMARK(BM_RulesAdvanceMatch);

// Proves the counter sees allocations, so the zeros above mean something: this one must report 1.
void BM_AllocationCounterSeesNew(benchmark::State& state) {
    const std::uint64_t before = Bench::AllocationCount();
    for (auto _ : state) {
        int* p = new int(1);
        benchmark::DoNotOptimize(p);
        delete p;
    }
    SetAllocationCounter(state, before);
}
BENCHMARK(BM_AllocationCounterSeesNew);

} // namespace
} // namespace Dodgeball
