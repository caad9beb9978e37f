// dodgeball-sim: whole matches headless, the computer on both sides, one JSON line per match and a summary.
// Every match runs on its own scene and game; --jobs spreads them over threads.
#include "SimMatch.h"
#include "athlete/AthleteBody.h"
#include "control/PlayerProxy.h"
#include "control/Proportions.h"
#include "control/ProxyMatch.h"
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
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Dodgeball;

namespace {

// Redraws one line in place by returning the cursor to its start. With 10 of 40 done, 10 * 30 / 40
// gives 7 filled places and 23 blanks; a total of zero shows a full bar and avoids the division.
void Progress(int done, int total) {
    const int width = 30;
    const int filled = total > 0 ? done * width / total : width;
    // The first precision cuts the row of marks to the filled length, and the second width pads an
    // empty string over the rest.
    std::fprintf(stderr, "\r[%.*s%*s] %d/%d", filled, "##############################", width - filled, "", done,
                 total);
    // The line is ended only at the last item, so later output starts below the finished bar.
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// ---------------------------------------------------------------------------------------------------------------
// The difficulty ladder
// ---------------------------------------------------------------------------------------------------------------

// Runs count jobs over the given threads; job(i) may run on any of them.
template <typename Job> void Parallel(int count, int jobs, const Job& job) {
    // The shared counter hands each index to exactly one worker, and a worker that finishes early
    // simply takes the next. Each worker stops on its first index at or past count.
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < count; i = next++)
            job(i);
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works too: 4 jobs for 10 items start three threads,
    // and 8 jobs for 3 items start two. A count of zero starts none.
    for (int t = 1; t < std::min(jobs, std::max(1, count)); ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
}

// One kind of player at one difficulty, with the matches played so far. The figures are summed
// from Matches on request, so they stay right as rounds append more results.
struct LadderCell {
    GameDifficulty Level = GameDifficulty::Normal;
    PlayerProxy::Kind Player = PlayerProxy::Kind::Idle;
    std::vector<ProxyMatch::Result> Matches;
    long BlueSets() const {
        long n = 0;
        for (const auto& m : Matches)
            n += m.BlueScore;
        return n;
    }
    long Sets() const {
        long n = 0;
        for (const auto& m : Matches)
            n += m.BlueScore + m.CoralScore;
        return n;
    }
    // The comparison adds 1 or 0, so a match with level scores is no win.
    long BlueMatches() const {
        long n = 0;
        for (const auto& m : Matches)
            n += m.BlueScore > m.CoralScore;
        return n;
    }
    // Leaves out matches with level scores. This is the denominator for the share of matches won
    // and for its binomial test, which knows only wins and losses.
    long Decided() const {
        long n = 0;
        for (const auto& m : Matches)
            n += m.BlueScore != m.CoralScore;
        return n;
    }
    double SetShare() const { return Sets() > 0 ? static_cast<double>(BlueSets()) / static_cast<double>(Sets()) : 0.0; }
    // The member pointer chooses which integer figure to average: hits of 3, 5 and 4 over three
    // matches give 4.0. An empty cell gives 0.
    double PerMatch(int ProxyMatch::Result::*field) const {
        long n = 0;
        for (const auto& m : Matches)
            n += m.*field;
        return Matches.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(Matches.size());
    }
};

// Plays nine cells, three kinds of player at three levels, in rounds until each has enough sets,
// then prints the table and the checks drawn from it.
int RunLadder(const SimMatch::Options& o) {
    const GameDifficulty levels[3] = {GameDifficulty::Easy, GameDifficulty::Normal, GameDifficulty::Hard};
    const PlayerProxy::Kind kinds[3] = {PlayerProxy::Kind::Idle, PlayerProxy::Kind::Novice, PlayerProxy::Kind::Skilled};
    // The order matters later: players are the outer loop and levels the inner one, so a cell's
    // predecessor is the same player one level easier, and the first three cells are the idle
    // player's.
    std::vector<LadderCell> cells;
    for (PlayerProxy::Kind k : kinds)
        for (GameDifficulty l : levels)
            cells.push_back({l, k, {}});
    const auto start = std::chrono::steady_clock::now();
    // Rounds: every cell short of its sets gets as many more matches as its sets per match so far say it needs.
    // Match i of every cell has the same seed, so the levels and players meet the same courts.
    int incomplete = 0;
    for (int round = 0;; ++round) {
        struct Task {
            std::size_t Cell;
            int Index;
        };
        std::vector<Task> tasks;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const LadderCell& cell = cells[c];
            const long sets = cell.Sets();
            // A cell with enough sets drops out while others go on, so cells can end with
            // different numbers of matches.
            if (sets >= o.LadderSets) continue;
            const int played = static_cast<int>(cell.Matches.size());
            // Until a cell has sets of its own, 70 per match is assumed. For a target of 200 the
            // first round plays ceil(200 / 70) = 3 matches; if they yield 150 sets, the average is
            // 50 and the missing 50 ask for one more.
            const double perMatch = played > 0 && sets > 0 ? static_cast<double>(sets) / played : 70.0;
            const int more =
                std::max(1, static_cast<int>(std::ceil(static_cast<double>(o.LadderSets - sets) / perMatch)));
            // Indices continue from the matches already played, so a later round brings new seeds
            // instead of repeating earlier courts.
            for (int i = 0; i < more; ++i)
                tasks.push_back({c, played + i});
        }
        if (tasks.empty()) break;
        // Sized before the threads start and not resized while they run. Each job writes only its
        // own element, so the results need no lock.
        std::vector<ProxyMatch::Result> results(tasks.size());
        std::atomic<int> done{0};
        std::mutex progress;
        Parallel(static_cast<int>(tasks.size()), o.Jobs, [&](int i) {
            const Task& t = tasks[static_cast<std::size_t>(i)];
            ProxyMatch::Settings settings;
            settings.Seed = o.Seed + static_cast<std::uint64_t>(t.Index);
            settings.Difficulty = cells[t.Cell].Level;
            settings.Player = cells[t.Cell].Player;
            settings.Length = o.Length;
            settings.MaxSeconds = o.MaxSeconds;
            results[static_cast<std::size_t>(i)] = ProxyMatch::Run(settings);
            // Taken after the match has been played, so it serialises only the progress line.
            // Counting under the same lock keeps the displayed number from going backwards.
            std::lock_guard lock(progress);
            std::fprintf(stderr, "\rladder round %d: %d/%zu matches", round + 1, ++done, tasks.size());
            std::fflush(stderr);
        });
        std::fputc('\n', stderr);
        // Merged after the threads have joined and in task order, whatever order they finished in.
        // Position m in a cell's Matches is therefore match index m, which the seed list at the
        // end relies on.
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            incomplete += !results[i].Complete;
            cells[tasks[i].Cell].Matches.push_back(results[i]);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("Difficulty ladder: Blue's controlled athlete played by a proxy through the touch controls, the\n"
                "rest of both teams by the computer at the difficulty setting. Seed %llu, at least %d sets a cell.\n"
                "sets%% / matches%%: Blue's share, p against even chances (exact binomial, two-sided);\n"
                "step: change in sets%% from the level above, p of a two-proportion test; the player's figures are\n"
                "per match: throws started, opponents struck by his live throws, catches, dodges.\n\n",
                static_cast<unsigned long long>(o.Seed), o.LadderSets);
    // These column widths mirror the row format in the loop below; a change to one needs the same
    // change in the other.
    std::printf("%-8s %-6s %5s %6s %7s %9s %5s %8s %9s %8s %9s %6s %5s %7s %6s\n", "player", "level", "match", "sets",
                "sets%", "p", "won", "matches%", "p", "step", "p(step)", "throws", "hits", "catches", "dodges");
    bool stepsHold = true, idleLowest = true;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const LadderCell& cell = cells[c];
        const double share = cell.SetShare();
        // Stays 0 when no match in the cell was decided, avoiding a division by zero.
        const double matchShare =
            cell.Decided() > 0 ? static_cast<double>(cell.BlueMatches()) / static_cast<double>(cell.Decided()) : 0.0;
        char step[32] = "", stepP[32] = "";
        // Easy opens each player's group and has nothing to be compared with, so its two step
        // columns stay empty.
        if (cell.Level != GameDifficulty::Easy) {
            const LadderCell& above = cells[c - 1];
            // In percentage points: a share of 0.55 after 0.70 gives -15.0, so a negative step
            // means Blue wins fewer sets at the harder level.
            const double drop = 100.0 * (share - above.SetShare());
            const double p = Proportions::TwoProportionP(cell.BlueSets(), cell.Sets(), above.BlueSets(), above.Sets());
            std::snprintf(step, sizeof step, "%+.1f", drop);
            std::snprintf(stepP, sizeof stepP, "%.1e", p);
            // Stating the condition and negating it makes a p that is not a number fail the check
            // as well.
            if (!(drop <= -10.0 && p < 0.01)) stepsHold = false;
        }
        if (cell.Player != PlayerProxy::Kind::Idle) {
            // The idle player's cells come first, so the level's number alone finds the one at the
            // same difficulty.
            const LadderCell& idle = cells[static_cast<std::size_t>(cell.Level)];
            // The comparison is strict: another player who merely equals the idle share fails the
            // check.
            if (!(idle.SetShare() < share)) idleLowest = false;
        }
        std::printf("%-8s %-6s %5zu %6ld %6.1f%% %9.1e %5ld %7.1f%% %9.1e %8s %9s %6.1f %5.2f %7.2f %6.1f\n",
                    std::string(PlayerProxy::Name(cell.Player)).c_str(), SimMatch::LevelName(cell.Level),
                    cell.Matches.size(), cell.Sets(), 100.0 * share,
                    Proportions::BinomialTwoSidedP(cell.BlueSets(), cell.Sets()), cell.BlueMatches(),
                    100.0 * matchShare, Proportions::BinomialTwoSidedP(cell.BlueMatches(), cell.Decided()), step, stepP,
                    cell.PerMatch(&ProxyMatch::Result::Throws), cell.PerMatch(&ProxyMatch::Result::Hits),
                    cell.PerMatch(&ProxyMatch::Result::Catches), cell.PerMatch(&ProxyMatch::Result::Dodges));
    }
    const auto share = [&](PlayerProxy::Kind k, GameDifficulty l) {
        // Skilled on Hard is 2 * 3 + 2 = 8, the last cell. This holds only while both enums number
        // their values in the order of the kinds and levels arrays above.
        return cells[static_cast<std::size_t>(k) * 3 + static_cast<std::size_t>(l)].SetShare();
    };
    // The rounds stop only when no cell is short of its sets, so this confirms the loop's exit
    // condition.
    bool enough = true;
    for (const LadderCell& cell : cells)
        enough = enough && cell.Sets() >= o.LadderSets;
    // The bounds are inclusive: a share of exactly 0.60 passes.
    const bool noviceEasy = share(PlayerProxy::Kind::Novice, GameDifficulty::Easy) >= 0.60;
    const bool noviceHard = share(PlayerProxy::Kind::Novice, GameDifficulty::Hard) <= 0.35;
    const bool skilledHard = share(PlayerProxy::Kind::Skilled, GameDifficulty::Hard) >= 0.45;
    auto mark = [](bool ok) { return ok ? "yes" : "NO"; };
    std::printf("\nEach step down a level at least 10 points lower (p < 0.01): %s\n", mark(stepsHold));
    std::printf("Novice wins at least 60%% of sets on easy: %s; at most 35%% on hard: %s\n", mark(noviceEasy),
                mark(noviceHard));
    std::printf("Skilled wins at least 45%% of sets on hard: %s\n", mark(skilledHard));
    std::printf("Idle lowest at every level: %s\n", mark(idleLowest));
    std::printf("Every cell has at least %d sets: %s\n", o.LadderSets, mark(enough));
    // Unfinished matches are listed with their seeds, so a single one can be found again. They
    // still count in the shares above.
    std::printf("Matches not finished within %.0f simulated seconds: %d", o.MaxSeconds, incomplete);
    for (const LadderCell& cell : cells)
        for (std::size_t m = 0; m < cell.Matches.size(); ++m)
            if (!cell.Matches[m].Complete)
                std::printf(" (%s on %s, seed %llu)", std::string(PlayerProxy::Name(cell.Player)).c_str(),
                            SimMatch::LevelName(cell.Level), static_cast<unsigned long long>(o.Seed) + m);
    std::printf("\nWall time %.0f s with %d jobs\n", wall, o.Jobs);
    // Only unfinished matches affect the exit code; a check marked NO is reported in the text
    // alone.
    return incomplete == 0 ? 0 : 1;
}

} // namespace

// --replay FILE: the recorded match played headless; its ending printed as one JSON line.
int CheckReplay(const char* file) {
    // Run branches here before its own call that sets the asset root, so the replay path has to
    // set it itself.
    Shader::SetAssetRoot(Assets::Root());
    const ReplayCheck::Result r = ReplayCheck::Run(file);
    if (!r.Ok) {
        std::fprintf(stderr, "dodgeball-sim: replay %s refused: %s\n", file, r.Error.c_str());
        // The exit code separates the cases: 2 for a refused file, 1 for an ending that differs
        // from the recorded one, 0 otherwise.
        return 2;
    }
    std::printf("{\"replay\":\"%s\",\"ticks\":%lld,\"hash\":\"%016llx\",\"blue\":%d,\"coral\":%d,\"recorded_end\":%s,"
                "\"matches_recording\":%s}\n",
                file, static_cast<long long>(r.Ticks), static_cast<unsigned long long>(r.Hash), r.BlueScore,
                r.CoralScore, r.Recorded ? "true" : "false", r.MatchesRecording ? "true" : "false");
    // A recording without an ending has nothing to disagree with and passes.
    return !r.Recorded || r.MatchesRecording ? 0 : 1;
}

// Handles the arguments first, then the asset check, then one of three modes: a replay, the ladder
// or a plain series of matches. The series prints its lines while threads are still playing and
// adds the totals up after they have joined.
int Run(int argc, char** argv) {
    SimMatch::Options o;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // hardware_concurrency may return 0 when the number is unknown; the maximum turns that into
    // one core.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const CommandLine::Outcome parsed = SimArguments::Parse(arguments, cores, o);
    // This runs before the parse outcome is looked at, which does no harm to help or errors: both
    // return below before the kind is used.
    if (!o.BluePlayerName.empty()) o.BluePlayer = PlayerProxy::Parse(o.BluePlayerName.c_str());
    if (parsed.Result == CommandLine::Status::Help) std::fputs(parsed.Message.c_str(), stdout);
    if (parsed.Result == CommandLine::Status::Error) std::fprintf(stderr, "%s\n", parsed.Message.c_str());
    if (parsed.Result != CommandLine::Status::Run) return parsed.ExitCode();
    if (const std::string problem = Assets::RootProblem(); !problem.empty()) {
        std::fprintf(stderr, "dodgeball-sim: %s\n", problem.c_str());
        return 1;
    }
    if (!o.Replay.empty()) return CheckReplay(o.Replay.c_str());
    Shader::SetAssetRoot(Assets::Root());

    // The shared caches (models, materials, shaders) fill on first use and are only read afterwards: one game
    // built here, before any thread starts, fills every entry a match will ask for.
    {
        Scene warm;
        DodgeballGame::Create(warm, DodgeballGame::Setup{false, o.Seed}).Initialize();
    }
    // Comes after the warm-up because the ladder also plays its matches on several threads.
    if (o.Ladder) return RunLadder(o);

    // Tests stderr, where the bar goes, so the bar still appears when only stdout is redirected,
    // and a log file of stderr gets no control codes.
    const bool tty = isatty(fileno(stderr));
    std::vector<SimMatch::Result> results(static_cast<std::size_t>(o.Matches));
    std::atomic<int> nextMatch{0};
    std::atomic<int> done{0};
    std::mutex outputMutex;
    int printed = 0;
    // Written only under outputMutex. A vector of bool packs its flags into shared words, so two
    // threads setting neighbouring flags without the lock would race.
    std::vector<bool> finished(results.size(), false);
    const auto start = std::chrono::steady_clock::now();
    auto worker = [&] {
        for (int m = nextMatch++; m < o.Matches; m = nextMatch++) {
            SimMatch::Result r = SimMatch::Run(m, o);
            // Locked only once the match is over, so matches run side by side while storing,
            // printing and counting happen one at a time.
            std::lock_guard lock(outputMutex);
            results[m] = r;
            finished[m] = true;
            // Lines come out in match order whatever order the threads finish in.
            while (printed < o.Matches && finished[printed]) {
                // Wipes the bar first, or the match line would be written over its remains on a
                // shared terminal.
                if (tty) std::fputs("\r\033[K", stderr);
                std::printf("%s\n", SimMatch::Json(results[printed]).dump().c_str());
                // Flushed line by line, so a program reading through a pipe gets each match
                // without waiting for a full buffer.
                std::fflush(stdout);
                ++printed;
            }
            ++done;
            if (tty) Progress(done, o.Matches);
        }
    };
    std::vector<std::thread> threads;
    // Caps the workers at the number of matches, with at least one, which is this thread.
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
         burden = 0, returns = 0, handOvers = 0, overlaps = 0, overlapsAfterRush = 0;
    std::array<std::array<long, 4>, 3> threats{}; // per level: seen, decided, answered, reactions
    // The threads have joined, so the results can be read without the mutex.
    for (const SimMatch::Result& r : results) {
        complete += r.Complete;
        blueWins += r.BlueScore > r.CoralScore;
        coralWins += r.CoralScore > r.BlueScore;
        blueSets += r.BlueScore;
        coralSets += r.CoralScore;
        longest = std::max(longest, r.Seconds);
        returns += r.RetrieverReturns;
        handOvers += r.RetrieverHandOvers;
        overlaps += r.TeammateOverlaps;
        overlapsAfterRush += r.TeammateOverlapsAfterRush;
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
            // Only matches between different levels count here, since an equal pairing says
            // nothing about one against the other. Easy against Hard ending 3 to 10 gives Easy no
            // win and 3 of 13 sets, and Hard one win and 10 of 13.
            if (r.Blue != r.Coral) {
                levelGames[l] += 1;
                levelWins[l] += score[t] > score[1 - t];
                levelSets[l] += score[t];
                levelSetsPlayed[l] += score[0] + score[1];
            }
            // Threats are gathered outside that condition, so matches between equal levels
            // contribute too.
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
    // Divides by the matches' own wall times added together, so running in parallel does not
    // inflate it: four matches of 1200 simulated seconds taking 10 seconds each give 4800 / 40 =
    // 120, even if they ran at once.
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
    s["teammateOverlaps"] = overlaps;
    s["teammateOverlapsPerMatch"] = o.Matches > 0 ? std::round(100.0 * overlaps / o.Matches) / 100.0 : 0.0;
    s["teammateOverlapsAfterRush"] = overlapsAfterRush;
    // Rounds to three decimals, so 2 of 3 becomes 0.667, and returns 0 when there is nothing to
    // divide by.
    auto share = [](long part, long whole) {
        return whole > 0 ? std::round(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 1000.0 : 0.0;
    };
    for (int l = 0; l < 3; ++l) {
        const GameDifficulty d = static_cast<GameDifficulty>(l);
        // A level that met no different level is left out of the object, so readers cannot expect
        // all three keys.
        if (levelGames[l] > 0) {
            // Two-sided p of the sets won under even chances (normal approximation of the binomial).
            const double n = levelSetsPlayed[l], k = levelSets[l];
            // Even chances give a mean of n / 2 and a variance of n / 4. For 60 of 100 sets, z =
            // (60 - 50) / 5 = 2, and the erfc below turns that into p of about 0.046.
            const double z = n > 0.0 ? (k - 0.5 * n) / std::sqrt(0.25 * n) : 0.0;
            s["winsAgainstOtherLevel"][SimMatch::LevelName(d)] = {{"wins", levelWins[l]},
                                                                  {"of", levelGames[l]},
                                                                  {"sets", levelSets[l]},
                                                                  {"setsOf", levelSetsPlayed[l]},
                                                                  {"setsP", std::erfc(std::abs(z) / std::sqrt(2.0))}};
        }
        // A level without any threats seen gets no entry.
        if (threats[l][0] > 0) {
            // The reaction chance of the difficulty table is the answered share of decisions.
            s["threatsAnsweredShare"][SimMatch::LevelName(d)] = share(threats[l][2], threats[l][1]);
            s["threats"][SimMatch::LevelName(d)] = {{"seen", threats[l][0]},
                                                    {"decided", threats[l][1]},
                                                    {"answered", threats[l][2]},
                                                    {"reactions", threats[l][3]},
                                                    {"decidedOfSeen", share(threats[l][1], threats[l][0])},
                                                    {"reactionsOfDecided", share(threats[l][3], threats[l][1])}};
        }
    }
    std::printf("%s\n", s.dump().c_str());
    // Fails when at least one match stopped before its end, although the summary has been printed
    // in full.
    return complete == o.Matches ? 0 : 1;
}

// A failure the run cannot recover from (no assets, a bad model) ends it with its message, not an abort.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        // Returns the same code as a run with unfinished matches, so the message on stderr is what
        // tells them apart.
        std::fprintf(stderr, "dodgeball-sim: %s\n", error.what());
        return 1;
    }
}
