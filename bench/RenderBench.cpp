// One 720x1280 frame of the arena from the game camera on the GLES back end (Mesa llvmpipe when headless), drawn
// as the game draws it (/0) and as the reference render draws it (/1: every caster every frame, full detail), so
// the two costs are measured side by side in one run.
#include "AllocationCounter.h"
#include "BenchSetup.h"
#include "arena/ArenaView.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace Dodgeball;

namespace {

void ArenaFrame720x1280(benchmark::State& state) {
    Bench::UseAssets();
    std::unique_ptr<SdlWindow> window = Bench::OffscreenWindow(state, 720, 1280);
    if (!window) return;
    const bool reference = state.range(0) != 0;
    {
        GlRenderer renderer;
        Scene scene;
        ArenaView::Build(scene);
        RenderSettings::Active().ReferenceRender = reference;
        Camera& camera = ArenaView::CreateCamera(scene);
        renderer.Render(scene, camera, 720, 1280); // uploads
        glFinish();
        double submit = 0;
        std::uint64_t allocations = 0;
        const double cpuStart = Bench::ProcessCpuMilliseconds();
        for (auto _ : state) {
            // Process-wide count while Render runs (the driver's own threads included); the renderer's own code
            // allocating nothing is checked by the arena render test.
            const std::uint64_t before = Bench::AllocationCount();
            renderer.Render(scene, camera, 720, 1280);
            allocations += Bench::AllocationCount() - before;
            glFinish();
            submit += renderer.Stats().SubmitMilliseconds;
        }
        state.counters["ProcessCpuMsPerFrame"] =
            (Bench::ProcessCpuMilliseconds() - cpuStart) / static_cast<double>(state.iterations());
        state.counters["ProcessAllocationsPerFrame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        const auto& stats = renderer.Stats();
        const auto memory = renderer.GpuMemory();
        state.counters["DrawCalls"] = stats.DrawCalls;
        state.counters["ShadowDrawCalls"] = stats.ShadowDrawCalls;
        state.counters["StaticReceiverDraws"] = stats.StaticReceiverDraws;
        state.counters["Triangles"] = static_cast<double>(stats.Triangles);
        state.counters["SubmitMs"] = submit / static_cast<double>(state.iterations());
        state.counters["GpuMeshMiB"] = static_cast<double>(memory.MeshBytes) / (1024.0 * 1024.0);
        state.counters["GpuTextureMiB"] = static_cast<double>(memory.TextureBytes) / (1024.0 * 1024.0);
        state.counters["GpuTargetMiB"] = static_cast<double>(memory.TargetBytes) / (1024.0 * 1024.0);
    }
    RenderSettings::Active().ReferenceRender = false;
    window.reset();
}
BENCHMARK(ArenaFrame720x1280)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
