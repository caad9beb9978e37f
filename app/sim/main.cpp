// dodgeball-sim: whole matches headless, the computer on both sides, one JSON line per match and a summary.
// Every match runs on its own scene and game; --jobs spreads them over threads.
#include "athlete/AthleteView.h"
#include "control/TacticalController.h"
#include "platform/device/Assets.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "session/ReplayCheck.h"
#include "simulation/DodgeballGame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Dodgeball;

namespace {

struct Options {
    int Matches = 10;
    std::uint64_t Seed = 1;
    GameDifficulty Difficulty = GameDifficulty::Normal;
    std::optional<GameDifficulty> Blue, Coral;
    // Exchange the two teams' difficulties every other match, so colour and level are not confounded.
    bool Alternate = false;
    int Jobs = 1;
    double MaxSeconds = 3.0 * 3600.0;
};

struct MatchResult {
    int Index = 0;
    std::uint64_t Seed = 0;
    GameDifficulty Blue = GameDifficulty::Normal, Coral = GameDifficulty::Normal;
    bool Complete = false;
    int BlueScore = 0, CoralScore = 0, Sets = 0;
    double Seconds = 0.0, WallSeconds = 0.0;
    int Throws = 0, Catches = 0, Hits = 0, Dodges = 0, PassesMade = 0, PassesCompleted = 0;
    int LineFaults = 0, Washes = 0, BallResets = 0, BurdenViolations = 0;
    std::array<int, 2> ThreatsSeen{}, ThreatsDecided{}, ThreatsAnswered{}, ThreatReactions{};
    int RetrieverReturns = 0, RetrieverHandOvers = 0;
};

const char* Name(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::Easy:
        return "easy";
    case GameDifficulty::Hard:
        return "hard";
    default:
        return "normal";
    }
}

std::optional<GameDifficulty> ParseDifficulty(const char* text) {
    const std::string s = text;
    if (s == "easy" || s == "0") return GameDifficulty::Easy;
    if (s == "normal" || s == "1") return GameDifficulty::Normal;
    if (s == "hard" || s == "2") return GameDifficulty::Hard;
    return std::nullopt;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: dodgeball-sim [--matches N] [--seed N] [--difficulty easy|normal|hard]\n"
                 "                     [--blue LEVEL] [--coral LEVEL] [--alternate] [--jobs N] [--max-seconds S]\n"
                 "       dodgeball-sim --replay FILE\n"
                 "Runs whole matches with the computer on both sides; --blue/--coral override one team's level,\n"
                 "--alternate exchanges them every other match. --replay plays a recorded match headless and prints\n"
                 "its final state hash and score (exit 1 when they differ from the recording's).\n");
}

MatchResult RunMatch(int index, const Options& o) {
    MatchResult r;
    r.Index = index;
    r.Seed = o.Seed + static_cast<std::uint64_t>(index);
    GameDifficulty blue = o.Blue.value_or(o.Difficulty), coral = o.Coral.value_or(o.Difficulty);
    if (o.Alternate && index % 2 == 1) std::swap(blue, coral);
    r.Blue = blue;
    r.Coral = coral;
    const auto wallStart = std::chrono::steady_clock::now();
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, r.Seed});
    game.Initialize();
    // The computer on both sides: one tactical controller per team, and the player's athlete follows its team's.
    TacticalController blueTactics, coralTactics;
    game.SetTeamController(TeamSide::Blue, &blueTactics);
    game.SetTeamController(TeamSide::Coral, &coralTactics);
    game.SetPlayerController(nullptr);
    game.SetDifficulty(o.Difficulty);
    game.SetTeamDifficulty(TeamSide::Blue, blue);
    game.SetTeamDifficulty(TeamSide::Coral, coral);
    game.StartMatch();
    // Retriever returns are read off the balls: a fetched ball goes from the retriever's hand (stage 1) into its
    // lob (stage 2), and the lob ends (stage 0) in an athlete's hands or on the floor.
    std::array<int, 6> stage{};
    while (game.Session == SessionPhase::Match && game.SimulationTime() < o.MaxSeconds) {
        game.StepSimulation(DodgeballGame::StepSeconds);
        for (const DodgeballGame::Ball& b : game.Balls()) {
            const int now = b.RetrievalStage;
            int& before = stage[static_cast<std::size_t>(b.Id)];
            if (before == 1 && now == 2) r.RetrieverReturns += 1;
            if (before == 2 && now == 0 && b.Holder) r.RetrieverHandOvers += 1;
            before = now;
        }
    }
    const MatchRules& rules = game.Rules();
    r.Complete = rules.MatchComplete();
    r.BlueScore = rules.Score(TeamSide::Blue);
    r.CoralScore = rules.Score(TeamSide::Coral);
    r.Sets = rules.SetNumber();
    r.Seconds = game.SimulationTime();
    r.Throws = game.ThrowsMade;
    r.Catches = game.CatchesMade;
    r.Hits = game.HitsMade;
    r.Dodges = game.DodgesMade;
    r.PassesMade = game.PassesMade;
    r.PassesCompleted = game.PassesCompleted;
    r.LineFaults = game.LineFaults;
    r.Washes = game.Washes;
    r.BallResets = game.BallResets;
    r.BurdenViolations = game.BurdenViolations;
    r.ThreatsSeen = game.ThreatsSeen;
    r.ThreatsDecided = game.ThreatsDecided;
    r.ThreatsAnswered = game.ThreatsAnswered;
    r.ThreatReactions = game.ThreatReactions;
    r.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

nlohmann::json ToJson(const MatchResult& r) {
    nlohmann::json j;
    j["match"] = r.Index;
    j["seed"] = r.Seed;
    j["blueDifficulty"] = Name(r.Blue);
    j["coralDifficulty"] = Name(r.Coral);
    j["complete"] = r.Complete;
    j["score"] = {{"blue", r.BlueScore}, {"coral", r.CoralScore}};
    j["winner"] = r.BlueScore > r.CoralScore ? "blue" : (r.CoralScore > r.BlueScore ? "coral" : "none");
    j["sets"] = r.Sets;
    j["simulatedSeconds"] = std::round(r.Seconds * 100.0) / 100.0;
    j["throws"] = r.Throws;
    j["catches"] = r.Catches;
    j["hits"] = r.Hits;
    j["dodges"] = r.Dodges;
    j["passesMade"] = r.PassesMade;
    j["passesCompleted"] = r.PassesCompleted;
    j["lineFaults"] = r.LineFaults;
    j["washes"] = r.Washes;
    j["ballResets"] = r.BallResets;
    j["burdenViolations"] = r.BurdenViolations;
    j["retrieverReturns"] = r.RetrieverReturns;
    j["retrieverHandOvers"] = r.RetrieverHandOvers;
    j["threatsSeen"] = {{"blue", r.ThreatsSeen[0]}, {"coral", r.ThreatsSeen[1]}};
    j["threatsDecided"] = {{"blue", r.ThreatsDecided[0]}, {"coral", r.ThreatsDecided[1]}};
    j["threatsAnswered"] = {{"blue", r.ThreatsAnswered[0]}, {"coral", r.ThreatsAnswered[1]}};
    j["threatReactions"] = {{"blue", r.ThreatReactions[0]}, {"coral", r.ThreatReactions[1]}};
    j["wallSeconds"] = std::round(r.WallSeconds * 1000.0) / 1000.0;
    return j;
}

void Progress(int done, int total) {
    const int width = 30;
    const int filled = total > 0 ? done * width / total : width;
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "##############################", width - filled, "", done,
                 total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

// --replay FILE: the recorded match played headless; its ending printed as one JSON line.
int CheckReplay(const char* file) {
    Shader::SetAssetRoot(Assets::Root());
    const ReplayCheck::Result r = ReplayCheck::Run(file);
    if (!r.Ok) {
        std::fprintf(stderr, "dodgeball-sim: replay %s refused: %s\n", file, r.Error.c_str());
        return 2;
    }
    std::printf("{\"replay\":\"%s\",\"ticks\":%lld,\"hash\":\"%016llx\",\"blue\":%d,\"coral\":%d,\"recorded_end\":%s,"
                "\"matches_recording\":%s}\n",
                file, static_cast<long long>(r.Ticks), static_cast<unsigned long long>(r.Hash), r.BlueScore,
                r.CoralScore, r.Recorded ? "true" : "false", r.MatchesRecording ? "true" : "false");
    return !r.Recorded || r.MatchesRecording ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && !std::strcmp(argv[1], "--replay")) return CheckReplay(argv[2]);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        auto level = [&](const char* text) {
            const auto d = ParseDifficulty(text);
            if (!d) {
                std::fprintf(stderr, "unknown difficulty: %s\n", text);
                std::exit(2);
            }
            return *d;
        };
        if (!std::strcmp(a, "--matches"))
            o.Matches = std::max(0, std::atoi(next()));
        else if (!std::strcmp(a, "--seed"))
            o.Seed = std::strtoull(next(), nullptr, 10);
        else if (!std::strcmp(a, "--difficulty"))
            o.Difficulty = level(next());
        else if (!std::strcmp(a, "--blue"))
            o.Blue = level(next());
        else if (!std::strcmp(a, "--coral"))
            o.Coral = level(next());
        else if (!std::strcmp(a, "--alternate"))
            o.Alternate = true;
        else if (!std::strcmp(a, "--jobs"))
            o.Jobs = std::max(1, std::atoi(next()));
        else if (!std::strcmp(a, "--max-seconds"))
            o.MaxSeconds = std::atof(next());
        else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "unknown option: %s\n", a);
            Usage();
            return 2;
        }
    }
    Shader::SetAssetRoot(Assets::Root());

    // The shared caches (models, materials, shaders) fill on first use and are only read afterwards: one game
    // built here, before any thread starts, fills every entry a match will ask for.
    {
        Scene warm;
        DodgeballGame::Create(warm, DodgeballGame::Setup{false, o.Seed}).Initialize();
    }

    const bool tty = isatty(fileno(stderr));
    std::vector<MatchResult> results(static_cast<std::size_t>(o.Matches));
    std::atomic<int> nextMatch{0};
    std::atomic<int> done{0};
    std::mutex outputMutex;
    int printed = 0;
    std::vector<bool> finished(results.size(), false);
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (int m = nextMatch++; m < o.Matches; m = nextMatch++) {
            MatchResult r = RunMatch(m, o);
            std::lock_guard lock(outputMutex);
            results[m] = r;
            finished[m] = true;
            // Lines come out in match order whatever order the threads finish in.
            while (printed < o.Matches && finished[printed]) {
                if (tty) std::fputs("\r\033[K", stderr);
                std::printf("%s\n", ToJson(results[printed]).dump().c_str());
                std::fflush(stdout);
                ++printed;
            }
            ++done;
            if (tty) Progress(done, o.Matches);
        }
    };
    std::vector<std::thread> threads;
    const int jobs = std::min(o.Jobs, std::max(1, o.Matches));
    for (int t = 1; t < jobs; ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int complete = 0, blueWins = 0, coralWins = 0, blueSets = 0, coralSets = 0;
    double longest = 0.0;
    std::array<int, 3> levelWins{}, levelGames{}, levelSets{}, levelSetsPlayed{};
    double seconds = 0.0, matchWall = 0.0;
    nlohmann::json totals = nlohmann::json::object();
    long throws = 0, catches = 0, hits = 0, dodges = 0, passes = 0, passesDone = 0, faults = 0, washes = 0, resets = 0,
         burden = 0, returns = 0, handOvers = 0;
    std::array<std::array<long, 4>, 3> threats{}; // per level: seen, decided, answered, reactions
    for (const MatchResult& r : results) {
        complete += r.Complete;
        blueWins += r.BlueScore > r.CoralScore;
        coralWins += r.CoralScore > r.BlueScore;
        blueSets += r.BlueScore;
        coralSets += r.CoralScore;
        longest = std::max(longest, r.Seconds);
        returns += r.RetrieverReturns;
        handOvers += r.RetrieverHandOvers;
        seconds += r.Seconds;
        matchWall += r.WallSeconds;
        throws += r.Throws;
        catches += r.Catches;
        hits += r.Hits;
        dodges += r.Dodges;
        passes += r.PassesMade;
        passesDone += r.PassesCompleted;
        faults += r.LineFaults;
        washes += r.Washes;
        resets += r.BallResets;
        burden += r.BurdenViolations;
        const GameDifficulty level[2] = {r.Blue, r.Coral};
        const int score[2] = {r.BlueScore, r.CoralScore};
        for (int t = 0; t < 2; ++t) {
            const int l = static_cast<int>(level[t]);
            if (r.Blue != r.Coral) {
                levelGames[l] += 1;
                levelWins[l] += score[t] > score[1 - t];
                levelSets[l] += score[t];
                levelSetsPlayed[l] += score[0] + score[1];
            }
            threats[l][0] += r.ThreatsSeen[t];
            threats[l][1] += r.ThreatsDecided[t];
            threats[l][2] += r.ThreatsAnswered[t];
            threats[l][3] += r.ThreatReactions[t];
        }
    }
    nlohmann::json s;
    s["summary"] = true;
    s["matches"] = o.Matches;
    s["complete"] = complete;
    s["blueWins"] = blueWins;
    s["coralWins"] = coralWins;
    s["blueSets"] = blueSets;
    s["coralSets"] = coralSets;
    s["longestMatchSeconds"] = std::round(longest);
    s["simulatedSeconds"] = std::round(seconds);
    s["wallSeconds"] = std::round(wall * 100.0) / 100.0;
    s["realTimeFactorPerCore"] = matchWall > 0.0 ? std::round(seconds / matchWall) : 0.0;
    s["throws"] = throws;
    s["catches"] = catches;
    s["hits"] = hits;
    s["dodges"] = dodges;
    s["passesMade"] = passes;
    s["passesCompleted"] = passesDone;
    s["lineFaults"] = faults;
    s["washes"] = washes;
    s["ballResets"] = resets;
    s["burdenViolations"] = burden;
    s["retrieverReturns"] = returns;
    s["retrieverHandOvers"] = handOvers;
    auto share = [](long part, long whole) {
        return whole > 0 ? std::round(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 1000.0 : 0.0;
    };
    for (int l = 0; l < 3; ++l) {
        const GameDifficulty d = static_cast<GameDifficulty>(l);
        if (levelGames[l] > 0) {
            // Two-sided p of the sets won under even chances (normal approximation of the binomial).
            const double n = levelSetsPlayed[l], k = levelSets[l];
            const double z = n > 0.0 ? (k - 0.5 * n) / std::sqrt(0.25 * n) : 0.0;
            s["winsAgainstOtherLevel"][Name(d)] = {{"wins", levelWins[l]},
                                                   {"of", levelGames[l]},
                                                   {"sets", levelSets[l]},
                                                   {"setsOf", levelSetsPlayed[l]},
                                                   {"setsP", std::erfc(std::abs(z) / std::sqrt(2.0))}};
        }
        if (threats[l][0] > 0) {
            // The reaction chance of the difficulty table is the answered share of decisions.
            s["threatsAnsweredShare"][Name(d)] = share(threats[l][2], threats[l][1]);
            s["threats"][Name(d)] = {{"seen", threats[l][0]},
                                     {"decided", threats[l][1]},
                                     {"answered", threats[l][2]},
                                     {"reactions", threats[l][3]},
                                     {"decidedOfSeen", share(threats[l][1], threats[l][0])},
                                     {"reactionsOfDecided", share(threats[l][3], threats[l][1])}};
        }
    }
    std::printf("%s\n", s.dump().c_str());
    return complete == o.Matches ? 0 : 1;
}
