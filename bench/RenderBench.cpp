// One 720x1280 frame of the arena from the game camera on the GLES back end (Mesa llvmpipe when headless).
#include "AllocationCounter.h"
#include "BenchSetup.h"
#include "arena/ArenaView.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Camera.h"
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
    {
        GlRenderer renderer;
        Scene scene;
        ArenaView::Build(scene);
        Camera& camera = ArenaView::CreateCamera(scene);
        renderer.Render(scene, camera, 720, 1280); // uploads
        glFinish();
        double submit = 0;
        std::uint64_t allocations = 0;
        for (auto _ : state) {
            // Process-wide count while Render runs (the driver's own threads included); the renderer's own code
            // allocating nothing is checked by the arena render test.
            const std::uint64_t before = Bench::AllocationCount();
            renderer.Render(scene, camera, 720, 1280);
            allocations += Bench::AllocationCount() - before;
            glFinish();
            submit += renderer.Stats().SubmitMilliseconds;
        }
        state.counters["ProcessAllocationsPerFrame"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        const auto& stats = renderer.Stats();
        const auto memory = renderer.GpuMemory();
        state.counters["DrawCalls"] = stats.DrawCalls;
        state.counters["ShadowDrawCalls"] = stats.ShadowDrawCalls;
        state.counters["Triangles"] = static_cast<double>(stats.Triangles);
        state.counters["SubmitMs"] = submit / static_cast<double>(state.iterations());
        state.counters["GpuMeshMiB"] = static_cast<double>(memory.MeshBytes) / (1024.0 * 1024.0);
        state.counters["GpuTextureMiB"] = static_cast<double>(memory.TextureBytes) / (1024.0 * 1024.0);
        state.counters["GpuTargetMiB"] = static_cast<double>(memory.TargetBytes) / (1024.0 * 1024.0);
    }
    window.reset();
}
BENCHMARK(ArenaFrame720x1280)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
