// HUD costs: building the whole HUD, and one HUD frame (widgets, layout and draw list), which must
// not touch the heap once warmed up.
#include "AllocationCounter.h"
#include "hud/MobileHud.h"
#include "platform/ui/UiCanvas.h"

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
    for (int i = 0; i < 3; ++i) frame();
    const auto before = Bench::AllocationCount();
    for (auto _ : state) {
        canvas.PointerMove(1, {110 + float(state.iterations() % 40), 120});
        benchmark::DoNotOptimize(frame());
    }
    const auto allocations = Bench::AllocationCount() - before;
    state.counters["allocations"] = double(allocations);
    state.counters["triangles"] = double(canvas.DrawList().Indices.size() / 3);
    if (allocations != 0) state.SkipWithError("a warmed-up HUD frame allocated");
    benchmark::DoNotOptimize(&hud);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

} // namespace
