// HUD costs: building the whole HUD, one HUD frame (widgets, layout and draw list), and one frame of the
// game's refresh pushed into it; the frames must not touch the heap once warmed up.
#include "AllocationCounter.h"
#include "hud/MobileHud.h"
#include "platform/ui/UiCanvas.h"
#include "rules/MatchRules.h"

#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Dodgeball;

namespace {

void BM_HudBuild(benchmark::State& state) {
    for (auto _ : state) {
        UiCanvas canvas;
        canvas.SetScreen(1080, 1920);
        MobileHud& hud = MobileHud::Create(canvas);
        benchmark::DoNotOptimize(&hud);
    }
}
BENCHMARK(BM_HudBuild)->Unit(benchmark::kMicrosecond);

void BM_HudFrame(benchmark::State& state) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    double now = 0;
    canvas.RealtimeSource = [&now] { return now; };
    MobileHud& hud = MobileHud::Create(canvas);
    auto frame = [&] {
        now += 1.0 / 60;
        canvas.Update(1.0f / 60);
        return canvas.BuildDrawList().Indices.size();
    };
    // Warm-up: a held stick and a pressed button exercise the widgets; glyphs get rasterised.
    canvas.PointerDown(1, {110, 110});
    for (int i = 0; i < 3; ++i)
        frame();
    const auto before = Bench::AllocationCount();
    for (auto _ : state) {
        canvas.PointerMove(1, {110 + float(state.iterations() % 40), 120});
        benchmark::DoNotOptimize(frame());
    }
    const auto allocations = Bench::AllocationCount() - before;
    state.counters["allocations"] = double(allocations);
    const std::size_t triangles = canvas.DrawList().Indices.size() / 3;
    state.counters["triangles"] = double(triangles);
    if (allocations != 0) state.SkipWithError("a warmed-up HUD frame allocated");
    benchmark::DoNotOptimize(&hud);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// The game's whole HUD push of one frame (Refresh, RefreshMatch, RefreshSession, RefreshThreat), then the
// canvas frame. A four-second scenario repeats: the clocks tick, a message comes and goes, a burden starts
// and counts down, a ball threatens. Warm-up plays it once, so every text it shows has been displayed.
void BM_HudRefreshFrame(benchmark::State& state) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    double now = 0;
    canvas.RealtimeSource = [&now] { return now; };
    MobileHud& hud = MobileHud::Create(canvas);
    MatchRules start;
    start.StartSet();
    MatchRules rules = start;
    constexpr int ScenarioFrames = 240;
    constexpr float Dt = 1.0f / 60;
    int frameIndex = 0;
    auto frame = [&] {
        const int f = frameIndex++ % ScenarioFrames;
        if (f == 0) rules = start;
        if (f == 60) rules.SetBurdenPossession(1, 4);
        rules.AdvanceMatch(Dt, true);
        now += Dt;
        MobileHud::FrameValues v;
        v.BlueScore = rules.Score(TeamSide::Blue);
        v.CoralScore = rules.Score(TeamSide::Coral);
        v.BlueAlive = rules.ActiveCount(TeamSide::Blue);
        v.CoralAlive = rules.ActiveCount(TeamSide::Coral);
        v.NoBlocking = rules.NoBlocking();
        v.HasBall = f % 90 < 45;
        v.Message = f < 120 ? std::string_view("CORAL CATCH") : std::string_view();
        v.SetSeconds = rules.HalfSecondsRemaining();
        v.CatchCooldown = std::max(0.0f, 1.0f - f / 75.0f);
        v.DodgeCooldown = std::max(0.0f, 1.0f - f / 108.0f);
        v.SelectedNumber = 3;
        hud.Refresh(v);
        hud.RefreshMatch(&rules, f % 120 > 100);
        hud.RefreshSession(false, false, false, 1, -1, {}, {});
        hud.RefreshThreat(0.2f + f / 400.0f, 2.0f - f / 120.0f, f > 30 && f < 200);
        canvas.Update(Dt);
        return canvas.BuildDrawList().Indices.size();
    };
    for (int i = 0; i < ScenarioFrames; ++i)
        frame();
    const auto before = Bench::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(frame());
    const auto allocations = Bench::AllocationCount() - before;
    state.counters["allocations"] = double(allocations);
    const std::size_t triangles = canvas.DrawList().Indices.size() / 3;
    state.counters["triangles"] = double(triangles);
    if (allocations != 0) state.SkipWithError("a warmed-up HUD refresh allocated");
    benchmark::DoNotOptimize(&hud);
}
BENCHMARK(BM_HudRefreshFrame)->Unit(benchmark::kMicrosecond);

} // namespace
