// Saving the match: one whole write as the keeper makes it every few seconds of play and on leaving — the match
// captured, its replay so far encoded, framed with its checksum, written to a temporary file, flushed and renamed
// over the save — early in a match and forty minutes into one (a long replay to carry); and loading it back.
#include "athlete/AthleteBody.h"
#include "control/MatchControllers.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "session/MatchSave.h"
#include "session/MatchSaveStore.h"
#include "session/Replay.h"
#include "session/SimulationBuild.h"
#include "simulation/DodgeballGame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

using namespace Dodgeball;

namespace {

struct SavedMatchBench {
    Scene World;
    DodgeballGame* Game = nullptr;
    MatchControllers Controllers{MatchControllers::Player::Computer};
    ReplayWriter Writer;
    std::filesystem::path Folder = std::filesystem::temp_directory_path() / "dodgeball-session-bench";

    // A match in open play whose replay holds the given minutes of a restless thumb.
    explicit SavedMatchBench(int replayMinutes) {
        Shader::SetAssetRoot(Assets::Root());
        std::filesystem::create_directories(Folder);
        Game = &DodgeballGame::Create(World, DodgeballGame::Setup{false, 99});
        Game->Initialize();
        Controllers.InstallOn(*Game);
        Game->StartMatch();
        Writer.Begin(99, Game->Capture().Write());
        for (int i = 0; i < 30 * 90; ++i)
            Game->StepSimulation(DodgeballGame::StepSeconds);
        Record(replayMinutes * 60L * 90L);
    }
    void Record(long ticks) {
        for (long end = Recorded + ticks; Recorded < end; ++Recorded) {
            const float a = static_cast<float>(Recorded) * 0.021f;
            Writer.Tick(Replay::QuantizeStick({std::sin(a) * std::cos(a * 0.37f), std::cos(a * 1.3f)}));
            if (Recorded % 300 == 0) Writer.Command({ReplayCommand::Kind::ThrowAt, {1.0f, 1.1f, 5.0f}});
        }
    }
    long Recorded = 0;
    ~SavedMatchBench() {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

void BM_SaveMatch(benchmark::State& state) {
    SavedMatchBench bench(static_cast<int>(state.range(0)));
    const MatchSaveStore store(bench.Folder, SimulationBuildId());
    std::size_t bytes = 0;
    // The keeper has saved every few seconds all along: what came before the last five seconds is packed already.
    bench.Writer.Encode(SimulationBuildId());
    bench.Record(5L * 90L);
    for (auto _ : state) {
        state.PauseTiming();
        ReplayWriter writer = bench.Writer;
        state.ResumeTiming();
        MatchSave save = MatchSave::Of(bench.Game->Capture());
        save.Replay = writer.Encode(SimulationBuildId());
        const std::vector<std::uint8_t> file = save.Encode(SimulationBuildId());
        bytes = file.size();
        if (!store.Write(save)) state.SkipWithError("the save could not be written");
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
// Minutes of replay the save carries.
BENCHMARK(BM_SaveMatch)->Arg(1)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_LoadMatch(benchmark::State& state) {
    SavedMatchBench bench(static_cast<int>(state.range(0)));
    const MatchSaveStore store(bench.Folder, SimulationBuildId());
    MatchSave save = MatchSave::Of(bench.Game->Capture());
    save.Replay = bench.Writer.Snapshot().Encode(SimulationBuildId());
    store.Write(save);
    for (auto _ : state) {
        const MatchSaveStore::Loaded loaded = store.Load();
        if (!loaded.Save) state.SkipWithError("the save did not load");
        benchmark::DoNotOptimize(loaded.Save->State.Step);
    }
}
BENCHMARK(BM_LoadMatch)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
