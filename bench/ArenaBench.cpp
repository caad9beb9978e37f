// Arena build: every texture, shared mesh, stand, spectator and batch, as on the first frame.
#include "BenchSetup.h"
#include "arena/ArenaArt.h"
#include "arena/ArenaView.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace Dodgeball;

namespace {

// Each pass makes the three textures on their own, then builds a whole arena in a new Scene.
// Everything is local to the loop body, so tearing it down is timed too, as is the walk that
// counts triangles.
void ArenaBuild(benchmark::State& state) {
    Bench::UseAssets();
    std::size_t triangles = 0, objects = 0;
    for (auto _ : state) {
        auto maple = ArenaArt::MakeMapleTexture();
        auto pool = ArenaArt::MakeLightPoolTexture();
        auto cube = ArenaArt::MakeReflectionCubemap();
        Scene scene;
        SceneObject& root = ArenaView::Build(scene);
        benchmark::DoNotOptimize(maple->Pixels().data());
        benchmark::DoNotOptimize(pool->Pixels().data());
        benchmark::DoNotOptimize(cube.get());
        // Reset on every pass, so the reported counters describe one arena however many iterations
        // the library runs.
        triangles = 0;
        objects = root.ChildCount();
        std::vector<MeshRenderer*> renderers;
        root.GetComponentsInChildren<MeshRenderer>(renderers);
        for (MeshRenderer* r : renderers)
            if (r->Enabled) {
                // A mesh with levels of detail counts at full detail (its first range).
                const Mesh& mesh = *r->MeshData;
                // Three indices make a triangle, so a first range of 3600 indices adds 1200;
                // adding the other ranges would count the same mesh again at lower detail.
                triangles += mesh.DetailParts.empty() ? mesh.TriangleCount() : mesh.SubMeshes[0].IndexCount / 3;
            }
    }
    state.counters["Triangles"] = static_cast<double>(triangles);
    state.counters["Objects"] = static_cast<double>(objects);
}
BENCHMARK(ArenaBuild)->Unit(benchmark::kMillisecond);

// The temporary texture lives until the end of the statement, so its pixel pointer is still valid
// inside DoNotOptimize.
void MapleTexture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ArenaArt::MakeMapleTexture()->Pixels().data());
}
BENCHMARK(MapleTexture)->Unit(benchmark::kMillisecond);

} // namespace
