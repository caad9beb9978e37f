// One 720x1280 frame of a match in play (arena, crowd, twelve athletes, two retrievers' worth of figures, balls and
// decorations) from the game camera on the GLES back end (Mesa llvmpipe when headless): as the game draws it (/0)
// and as the reference render draws it (/1: every caster every frame, full detail), side by side in one run. The
// budget for a phone: all passes together at most 60 draw calls and 200,000 triangles.
#include "AllocationCounter.h"
#include "BenchSetup.h"
#include "common/MatchPhase.h"
#include "control/MatchControllers.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "present/MatchPresentation.h"
#include "rules/MatchRules.h"
#include "simulation/DodgeballGame.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>

using namespace Dodgeball;

namespace {

// Triangles of the figures (skinned meshes) that are drawn, for one pass.
std::int64_t FigureTriangles(const Scene& scene, int& figures) {
    std::int64_t triangles = 0;
    figures = 0;
    scene.Walk([&](const SceneObject& object) {
        if (!object.ActiveInHierarchy()) return;
        if (const auto* skin = object.GetComponent<SkinnedMeshRenderer>(); skin && skin->Enabled && skin->MeshData) {
            triangles += static_cast<std::int64_t>(skin->MeshData->TriangleCount());
            ++figures;
        }
    });
    return triangles;
}

void MatchFrame720x1280(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Bench::UseAssets();
    std::unique_ptr<SdlWindow> window = Bench::OffscreenWindow(state, 720, 1280);
    if (!window) return;
    const bool reference = state.range(0) != 0;
    {
        GlRenderer renderer;
        Scene scene;
        DodgeballGame::Setup setup;
        setup.Presentation = true;
        setup.Seed = 7;
        DodgeballGame& game = DodgeballGame::Create(scene, setup);
        MatchControllers controllers;
        controllers.InstallOn(game);
        MatchPresentation presentation(scene, game, {});
        game.Initialize();
        presentation.Attach();
        game.StartMatch();
        // Past the whistle and a few seconds into the opening rush, as the match screenshot shows it.
        for (int frame = 0; frame < 600 && game.Rules().Phase() != MatchPhase::Playing; ++frame)
            scene.Update(1.0f / 60.0f);
        for (int frame = 0; frame < 150; ++frame)
            scene.Update(1.0f / 60.0f);
        Camera& camera = *game.GameCamera();
        RenderSettings::Active().ReferenceRender = reference;
        renderer.Render(scene, camera, 720, 1280); // uploads
        renderer.Render(scene, camera, 720, 1280);
        glFinish();
        double submit = 0, frame = 0;
        std::uint64_t allocations = 0;
        const double cpuStart = Bench::ProcessCpuMilliseconds();
        for (auto _ : state) {
            // Process-wide count while Render runs (the driver's own threads included).
            const auto started = std::chrono::steady_clock::now();
            const std::uint64_t before = Bench::AllocationCount();
            renderer.Render(scene, camera, 720, 1280);
            allocations += Bench::AllocationCount() - before;
            glFinish();
            frame += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            submit += renderer.Stats().SubmitMilliseconds;
        }
        const double n = static_cast<double>(state.iterations());
        // CPU time of every thread (the software rasteriser's included) per frame: steadier than the wall clock on
        // a busy machine.
        state.counters["ProcessCpuMsPerFrame"] = (Bench::ProcessCpuMilliseconds() - cpuStart) / n;
        int figures = 0;
        const std::int64_t figureTriangles = FigureTriangles(scene, figures);
        const auto& stats = renderer.Stats();
        state.counters["DrawCalls"] = stats.DrawCalls;
        state.counters["ShadowDrawCalls"] = stats.ShadowDrawCalls;
        state.counters["StaticReceiverDraws"] = stats.StaticReceiverDraws;
        state.counters["Triangles"] = static_cast<double>(stats.Triangles);
        state.counters["Figures"] = figures;
        state.counters["FigureTrianglesPerPass"] = static_cast<double>(figureTriangles);
        state.counters["SubmitMs"] = submit / n;
        state.counters["FrameMs"] = frame / n;
        state.counters["ProcessAllocationsPerFrame"] = static_cast<double>(allocations) / n;
        state.counters["WithinBudget"] = stats.DrawCalls <= 60 && stats.Triangles <= 200000 ? 1 : 0;
    }
    RenderSettings::Active().ReferenceRender = false;
    window.reset();
}
BENCHMARK(MatchFrame720x1280)->ArgName("reference")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
