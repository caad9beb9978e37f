// dodgeball-session-check --fuzz-saves N [--seed S]: feeds the saved-match and replay loaders N damaged files each
// (random bytes and mutated real ones, half with their checksum mended) and reports how they fared; exit 1 when the
// save loader accepted anything but the real file, or the replay loader accepted a file it cannot read back whole.
// dodgeball-session-check --record-match FILE [--seed S] [--thumb restless|steady]: a scripted player (a thumb on the
// stick that never keeps still, or one that glides between held directions; swipes,
// catches, dodges, switches) plays a whole match through the HUD's events while it is recorded; the replay is
// written to FILE, its size reported, and it is played back headless to check it ends on the same hash and score.
#include "control/MatchControllers.h"
#include "hud/MobileHud.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiCanvas.h"
#include "present/MatchPresentation.h"
#include "present/MobileGameHud.h"
#include "rules/MatchRules.h"
#include "session/MatchKeeper.h"
#include "session/MatchSave.h"
#include "session/Replay.h"
#include "session/ReplayCheck.h"
#include "session/SaveFuzzer.h"
#include "session/SimulationBuild.h"
#include "simulation/DodgeballGame.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Dodgeball;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A match as a player leaves it mid-set, with its replay so far: the file the fuzzing starts from.
std::vector<std::uint8_t> RealSave(std::uint64_t seed, std::vector<std::uint8_t>& replayFile) {
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, seed});
    game.Initialize();
    MatchControllers controllers(MatchControllers::Player::Computer);
    controllers.InstallOn(game);
    game.StartMatch();
    ReplayWriter writer;
    writer.Begin(seed, game.Capture().Write());
    for (int i = 0; i < 60 * 90; ++i) {
        writer.Tick(Replay::QuantizeStick({0.7f * std::sin(i * 0.01f), 0.5f * std::cos(i * 0.013f)}));
        if (i % 200 == 0) writer.Command({ReplayCommand::Kind::ThrowAt, {1.0f, 1.2f, 5.0f}});
        scene.Update(DodgeballGame::StepSeconds);
    }
    MatchSave save = MatchSave::Of(game.Capture());
    replayFile = writer.Snapshot().Encode(SimulationBuildId());
    save.Replay = replayFile;
    return save.Encode(SimulationBuildId());
}

int FuzzSaves(std::int64_t cases, std::uint64_t seed) {
    std::vector<std::uint8_t> replayFile;
    const std::vector<std::uint8_t> save = RealSave(seed, replayFile);
    const std::uint64_t build = SimulationBuildId();
    int failures = 0;
    const auto report = [&](const char* what, std::size_t bytes, const SaveFuzzer::Counts& c, double seconds) {
        std::printf("%s (real file %zu bytes): %lld cases (%lld random, %lld mutated, %lld with the checksum mended), "
                    "%lld accepted, %lld wrongly accepted, %.1f s\n",
                    what, bytes, static_cast<long long>(c.Cases), static_cast<long long>(c.RandomCases),
                    static_cast<long long>(c.MutatedCases), static_cast<long long>(c.MendedChecksums),
                    static_cast<long long>(c.Accepted), static_cast<long long>(c.Failures), seconds);
        failures += c.Failures > 0;
    };
    {
        SaveFuzzer fuzzer(save, SaveFile::HeaderBytes, SaveFile::CheckBytes, seed);
        const auto started = std::chrono::steady_clock::now();
        const auto counts = fuzzer.Run(cases, 2, [&](std::span<const std::uint8_t> bytes) {
            MatchSave out;
            return MatchSave::Decode(bytes, build, out).Ok ? SaveFuzzer::Verdict::Accepted
                                                           : SaveFuzzer::Verdict::Refused;
        });
        report("saved match", save.size(), counts, Seconds(started));
    }
    {
        // A replay's tick stream carries no check of its own beyond the file's: a mutation with its checksum
        // mended can be another sound replay. Accepted, it must read back whole: written again, the same replay.
        SaveFuzzer fuzzer(replayFile, SaveFile::HeaderBytes, SaveFile::CheckBytes, seed + 1, false);
        const auto started = std::chrono::steady_clock::now();
        const auto counts = fuzzer.Run(cases, 2, [&](std::span<const std::uint8_t> bytes) {
            Replay out, again;
            if (!Replay::Decode(bytes, build, out).Ok) return SaveFuzzer::Verdict::Refused;
            const bool same = Replay::Decode(out.Encode(build), build, again).Ok && again.Seed == out.Seed &&
                              again.Ticks == out.Ticks && again.Stream == out.Stream &&
                              again.StartState == out.StartState && again.End == out.End;
            return same ? SaveFuzzer::Verdict::Accepted : SaveFuzzer::Verdict::AcceptedInconsistently;
        });
        report("replay", replayFile.size(), counts, Seconds(started));
    }
    return failures ? 1 : 0;
}

int RecordMatch(const std::string& file, std::uint64_t seed, bool restless) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    MobileHud& hud = MobileHud::Create(canvas);
    Scene scene;
    DodgeballGame::Setup setup{false, seed};
    DodgeballGame& game = DodgeballGame::Create(scene, setup);
    // The camera alone: the swipes are aimed through it, as on the phone.
    MatchPresentation presentation(scene, game, MatchPresentation::CameraOnly());
    game.Initialize();
    MatchControllers controllers;
    controllers.InstallOn(game);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dodgeball-session-check";
    std::filesystem::create_directories(folder);
    MatchKeeper keeper(game, hud, {folder, 0, 1e9f, seed});
    MobileGameHud binding(hud, game);
    keeper.WrapHud();

    hud.MatchPressed.Invoke();
    const auto started = std::chrono::steady_clock::now();
    std::uint64_t rng = seed * 2654435761u + 1;
    const auto random = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return static_cast<float>(rng % 10000) / 10000.0f;
    };
    float angle = 0.0f, radius = 0.0f;
    glm::vec2 held{0.0f}, goal{0.0f};
    std::int64_t nextGoal = 0;
    std::int64_t ticks = 0;
    int throws = 0, presses = 0;
    for (; game.Session == SessionPhase::Match && ticks < 400000; ++ticks) {
        // The thumb moves at the screen's 60 frames a second: on two ticks of three.
        // Restless: it never keeps still, turning and pressing a little differently every frame. Steady: it picks
        // a way to go now and then (sometimes letting go), glides there in a quarter second and holds it.
        if (ticks % 3 != 2) {
            if (restless) {
                angle += (random() - 0.5f) * 0.5f;
                radius = std::clamp(radius + (random() - 0.45f) * 0.2f, 0.0f, 1.0f);
                hud.SetKeyStick({radius * std::cos(angle), radius * std::sin(angle)});
            } else {
                if (ticks >= nextGoal) {
                    const float a = random() * 6.2831853f, r = random() < 0.2f ? 0.0f : 0.6f + 0.4f * random();
                    goal = {r * std::cos(a), r * std::sin(a)};
                    nextGoal = ticks + 30 + static_cast<std::int64_t>(random() * 105);
                }
                held += (goal - held) * 0.25f;
                hud.SetKeyStick(held);
            }
        }
        if (random() < 0.004f) {
            hud.ThrowSwiped.Invoke({(random() - 0.5f) * 0.6f, 1.0f});
            ++throws;
        }
        if (random() < 0.002f) hud.CatchPressed.Invoke();
        if (random() < 0.002f) hud.DodgeSwiped.Invoke(random() < 0.5f ? -1.0f : 1.0f);
        if (random() < 0.0005f) hud.SwitchPressed.Invoke();
        const MatchPhase phase = game.Rules().Phase();
        if ((phase == MatchPhase::Halftime || phase == MatchPhase::BetweenSets || phase == MatchPhase::Timeout) &&
            ticks % 450 == 0) {
            hud.ContinuePressed.Invoke();
            ++presses;
        }
        keeper.BeforeTick();
        scene.Update(DodgeballGame::StepSeconds);
        keeper.AfterTick();
    }
    if (!keeper.LastReplay()) {
        std::fprintf(stderr, "the match did not finish in %lld ticks\n", static_cast<long long>(ticks));
        return 1;
    }
    const Replay& replay = *keeper.LastReplay();
    const std::vector<std::uint8_t> bytes = replay.Encode(SimulationBuildId());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s thumb: ", restless ? "restless" : "steady");
    std::printf("recorded a whole match: %lld ticks (%.1f minutes of match time), %d swipes, %d continues, "
                "score %d:%d, %.1f s to play\n",
                static_cast<long long>(replay.Ticks), replay.Ticks / 90.0 / 60.0, throws, presses,
                replay.End->BlueScore, replay.End->CoralScore, Seconds(started));
    std::printf("replay file %s: %zu bytes (tick stream %zu bytes, starting state %zu bytes)\n", file.c_str(),
                bytes.size(), replay.Stream.size(), replay.StartState.size());
    const auto checkStarted = std::chrono::steady_clock::now();
    const ReplayCheck::Result check = ReplayCheck::Run(std::filesystem::path(file));
    std::printf("played back headless: %s, hash %016llx (recorded %016llx), score %d:%d, %.1f s\n",
                check.Ok ? (check.MatchesRecording ? "same ending" : "DIFFERENT ending") : check.Error.c_str(),
                static_cast<unsigned long long>(check.Hash), static_cast<unsigned long long>(replay.End->Hash),
                check.BlueScore, check.CoralScore, Seconds(checkStarted));
    std::filesystem::remove_all(folder);
    return check.Ok && check.MatchesRecording ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
    Shader::SetAssetRoot(Assets::Root());
    if (argc >= 3 && !std::strcmp(argv[1], "--fuzz-saves")) return FuzzSaves(std::atoll(argv[2]), seed);
    bool restless = true;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--thumb")) restless = std::strcmp(argv[i + 1], "steady") != 0;
    if (argc >= 3 && !std::strcmp(argv[1], "--record-match")) return RecordMatch(argv[2], seed, restless);
    std::fprintf(stderr, "usage: dodgeball-session-check --fuzz-saves N [--seed S]\n"
                         "       dodgeball-session-check --record-match FILE [--seed S] [--thumb restless|steady]\n");
    return 2;
}
