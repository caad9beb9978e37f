// One headless match of dodgeball-sim and its per-match line.
#include "SimMatch.h"

#include "control/TacticalController.h"
#include "platform/scene/Scene.h"
#include "simulation/DodgeballGame.h"

#include <chrono>
#include <cmath>

namespace Dodgeball {

namespace {

// What is read off the game step by step, whoever plays Blue's athlete.
class StepWatch {
public:
    // Works by comparing the game with what the previous call remembered, so it has to run after
    // each step: a ball that passed through two stages between calls would lose a count. The
    // memory belongs to one match, which is why Run makes a new watch each time.
    void Observe(const DodgeballGame& game, SimMatch::Result& r) {
        // Retriever returns are read off the balls: a fetched ball goes from the retriever's hand (stage 1) into
        // its lob (stage 2), and the lob ends (stage 0) in an athlete's hands or on the floor.
        for (const DodgeballGame::Ball& b : game.Balls()) {
            const int now = b.RetrievalStage;
            // Indexed by the ball's id, not its place in the list, so ids must stay within 0 to 5.
            // The reference lets the old stage be compared first and overwritten at the end of the
            // loop body.
            int& before = stage[static_cast<std::size_t>(b.Id)];
            if (before == 1 && now == 2) r.RetrieverReturns += 1;
            // A lob that ends without a holder came down on the floor; it stays a return but is no
            // hand-over.
            if (before == 2 && now == 0 && b.Holder) r.RetrieverHandOvers += 1;
            before = now;
        }
        const auto& players = game.Players();
        // Indices 0 to 5 are one team and 6 to 11 the other. The inner loop stops at the team's
        // border, so i = 4 meets only 5, and i = 5 meets nobody because 6 / 6 differs from 5 / 6.
        for (int i = 0; i < 12; ++i)
            for (int j = i + 1; j < 12 && j / 6 == i / 6; ++j) {
                // The row keeps the full index and the column the place within the team: players 7
                // and 9 use touching[7][3].
                bool& was = touching[static_cast<std::size_t>(i)][static_cast<std::size_t>(j % 6)];
                // Leaving play clears the pair's flag below, so two athletes still overlapping
                // when play resumes are counted again.
                const bool bothOn =
                    game.Alive(players[i]) && game.Alive(players[j]) && game.Rules().Phase() == MatchPhase::Playing;
                const glm::vec3 d = players[i].Position() - players[j].Position();
                // Height is left out: only the distance across the floor counts.
                const float distance = std::sqrt(d.x * d.x + d.z * d.z);
                // Two thresholds keep a pair hovering near the limit from being counted
                // repeatedly. Distances of 0.48, 0.55 and 0.49 count once, because 0.55 does not
                // pass ApartMetres; 0.48, 0.65 and 0.49 count twice.
                if (bothOn && !was && distance < SimMatch::OverlapMetres) {
                    r.TeammateOverlaps += 1;
                    if (!game.Rules().OpeningRush()) r.TeammateOverlapsAfterRush += 1;
                    was = true;
                } else if (!bothOn || distance > SimMatch::ApartMetres) {
                    was = false;
                }
            }
    }

private:
    std::array<int, 6> stage{};
    std::array<std::array<bool, 6>, 12> touching{};
};

// The match's ending and the game's own counters.
void ReadFigures(const DodgeballGame& game, SimMatch::Result& r) {
    // Copies totals once the match has stopped. The retriever and overlap counts are not touched
    // here, since StepWatch has already added them to the same result.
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
}

} // namespace

const char* SimMatch::LevelName(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::Easy:
        return "easy";
    case GameDifficulty::Hard:
        return "hard";
    default:
        return "normal";
    }
}

SimMatch::Result SimMatch::Run(int index, const Options& o) {
    Result r;
    r.Index = index;
    r.Seed = o.Seed + static_cast<std::uint64_t>(index);
    GameDifficulty blue = o.Blue.value_or(o.Difficulty), coral = o.Coral.value_or(o.Difficulty);
    // Odd matches swap the sides: with Blue easy and Coral hard, match 0 plays that way and match
    // 1 has Blue hard and Coral easy. Over an even number of matches each level plays both sides
    // equally often.
    if (o.Alternate && index % 2 == 1) std::swap(blue, coral);
    r.Blue = blue;
    r.Coral = coral;
    const auto wallStart = std::chrono::steady_clock::now();
    StepWatch watch;
    if (o.BluePlayer) {
        ProxyMatch::Settings settings;
        settings.Seed = r.Seed;
        // The proxy match takes the shared setting; the per-side levels worked out above are not
        // used on this path.
        settings.Difficulty = o.Difficulty;
        settings.Player = *o.BluePlayer;
        settings.Length = o.Length;
        settings.MaxSeconds = o.MaxSeconds;
        r.BluePlayer = o.BluePlayer;
        // The line names the setting, as the menu does; with a person on Blue's athlete the setting is Coral's,
        // and his five computer teammates play at Normal whatever it says.
        r.Blue = r.Coral = o.Difficulty;
        ProxyMatch match(settings);
        while (match.Frame())
            watch.Observe(match.Game(), r);
        ReadFigures(match.Game(), r);
        r.Player = match.Figures();
        r.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return r;
    }
    Scene scene;
    DodgeballGame& game = DodgeballGame::Create(scene, DodgeballGame::Setup{false, r.Seed});
    game.Initialize();
    // The computer on both sides: one tactical controller per team, and the player's athlete follows its team's.
    TacticalController blueTactics, coralTactics;
    // The controllers are passed by address, so they must live for as long as the game is stepped.
    game.SetTeamController(TeamSide::Blue, &blueTactics);
    game.SetTeamController(TeamSide::Coral, &coralTactics);
    game.SetPlayerController(nullptr);
    game.SetDifficulty(o.Difficulty);
    game.SetTeamDifficulty(TeamSide::Blue, blue);
    game.SetTeamDifficulty(TeamSide::Coral, coral);
    game.SetMatchLength(o.Length);
    game.StartMatch();
    // The time limit is tested before a step, so the last step may carry the clock slightly past
    // it. A match stopped this way still gets its figures read, with Complete telling whether the
    // rules saw it end.
    while (game.Session == SessionPhase::Match && game.SimulationTime() < o.MaxSeconds) {
        game.StepSimulation(DodgeballGame::StepSeconds);
        watch.Observe(game, r);
    }
    ReadFigures(game, r);
    r.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

nlohmann::json SimMatch::Json(const Result& r) {
    nlohmann::json j;
    j["match"] = r.Index;
    j["seed"] = r.Seed;
    j["blueDifficulty"] = LevelName(r.Blue);
    j["coralDifficulty"] = LevelName(r.Coral);
    j["complete"] = r.Complete;
    j["score"] = {{"blue", r.BlueScore}, {"coral", r.CoralScore}};
    // Decided by score alone, so an unfinished match names whoever was leading; level scores give
    // "none".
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
    j["teammateOverlaps"] = r.TeammateOverlaps;
    j["teammateOverlapsAfterRush"] = r.TeammateOverlapsAfterRush;
    // Index 0 of the threat arrays is Blue and index 1 is Coral.
    j["threatsSeen"] = {{"blue", r.ThreatsSeen[0]}, {"coral", r.ThreatsSeen[1]}};
    j["threatsDecided"] = {{"blue", r.ThreatsDecided[0]}, {"coral", r.ThreatsDecided[1]}};
    j["threatsAnswered"] = {{"blue", r.ThreatsAnswered[0]}, {"coral", r.ThreatsAnswered[1]}};
    j["threatReactions"] = {{"blue", r.ThreatReactions[0]}, {"coral", r.ThreatReactions[1]}};
    // These keys exist only for a scripted player, so readers of the line must treat them as
    // optional.
    if (r.BluePlayer) {
        const ProxyMatch::Result& p = r.Player;
        j["bluePlayer"] = PlayerProxy::Name(*r.BluePlayer);
        j["player"] = {{"throws", p.Throws},
                       {"hits", p.Hits},
                       {"catches", p.Catches},
                       {"dodges", p.Dodges},
                       {"catchWindows", p.CatchWindows},
                       {"switches", p.Switches},
                       {"threatsSeen", p.ThreatsSeen},
                       {"threatsMissed", p.ThreatsMissed},
                       {"threatsLate", p.ThreatsLate}};
    }
    j["wallSeconds"] = std::round(r.WallSeconds * 1000.0) / 1000.0;
    return j;
}

} // namespace Dodgeball
