// Team plans and threat reactions: volley and pass clocks after a court preparation, the reaction delay and
// chance of each difficulty, and pass recipients.
#include "../simulation/GameFixture.h"

namespace Dodgeball {
namespace {

class Tactics : public GameFixture {
protected:
    // The computer's figures for a team, at the level the game gives that team.
    float Reaction(TeamSide team) const { return TacticalController::ReactionSeconds(game->DifficultyOf(team)); }
    float AimError(TeamSide team) const { return TacticalController::AimErrorMetres(game->DifficultyOf(team)); }
    float Volley(TeamSide team) const { return TacticalController::VolleyInterval(game->DifficultyOf(team)); }
};

TEST_F(Tactics, CourtPreparationPlansTheFirstVolleyAndPass) {
    const float t = game->SimulationTime();
    EXPECT_FLOAT_EQ(game->Intent(TeamSide::Coral).WaveAt, t + 1.2f);
    EXPECT_FLOAT_EQ(game->Intent(TeamSide::Coral).PassReadyAt, t + 0.8f);
    EXPECT_FLOAT_EQ(game->Intent(TeamSide::Blue).LastShotAt, -100.0f);
}

TEST_F(Tactics, DifficultyTableAndTeamOverride) {
    game->SetDifficulty(GameDifficulty::Hard);
    EXPECT_FLOAT_EQ(Reaction(TeamSide::Coral), 0.10f);
    EXPECT_FLOAT_EQ(Volley(TeamSide::Coral), 2.6f);
    game->SetTeamDifficulty(TeamSide::Blue, GameDifficulty::Easy);
    EXPECT_FLOAT_EQ(Reaction(TeamSide::Blue), 0.29f);
    EXPECT_FLOAT_EQ(AimError(TeamSide::Blue), 1.05f);
    EXPECT_FLOAT_EQ(Reaction(TeamSide::Coral), 0.10f);
    game->SetDifficulty(7);
    EXPECT_EQ(game->Difficulty, GameDifficulty::Hard);
    game->SetDifficulty(-3);
    EXPECT_EQ(game->Difficulty, GameDifficulty::Easy);
}

TEST_F(Tactics, WithAPersonOnBlueOnlyCoralTakesTheSetting) {
    StartPlay();
    struct Case {
        GameDifficulty Setting;
        float CoralReaction;
    };
    for (const Case c : {Case{GameDifficulty::Easy, 0.29f}, Case{GameDifficulty::Hard, 0.10f}}) {
        game->SetDifficulty(c.Setting);
        // The game's own loop: a person steers Blue's controlled athlete; his teammates play at Normal.
        game->SetPlayerController(&controllers.Human);
        game->StepSimulation(DodgeballGame::StepSeconds);
        EXPECT_FLOAT_EQ(Reaction(TeamSide::Blue), 0.18f);
        EXPECT_FLOAT_EQ(Volley(TeamSide::Blue), 3.15f);
        EXPECT_FLOAT_EQ(Reaction(TeamSide::Coral), c.CoralReaction);
        // The computer on every Blue athlete: the setting is both teams'.
        game->SetPlayerController(nullptr);
        game->StepSimulation(DodgeballGame::StepSeconds);
        EXPECT_FLOAT_EQ(Reaction(TeamSide::Blue), c.CoralReaction);
        EXPECT_FLOAT_EQ(Reaction(TeamSide::Coral), c.CoralReaction);
    }
}

TEST_F(Tactics, OnHardCoralSinglesOutTheAthleteAPersonControls) {
    // The share of play in which Coral's volley target is Blue's controlled athlete, over half a minute.
    const auto share = [&](bool person) {
        scene = std::make_unique<Scene>();
        game = &DodgeballGame::Create(*scene, DodgeballGame::Setup{false, 1234});
        game->Initialize();
        controllers.InstallOn(*game);
        game->SetPlayerController(person ? &controllers.Human : nullptr);
        game->SetDifficulty(GameDifficulty::Hard);
        StartPlay();
        int singled = 0, steps = 0;
        for (; steps < 2700; ++steps) {
            game->StepSimulation(Dt);
            const auto* target = game->AthleteAt(game->Intent(TeamSide::Coral).Target);
            singled += target && target == game->ControlledAthlete();
        }
        return static_cast<double>(singled) / steps;
    };
    const double computer = share(false), person = share(true);
    EXPECT_GT(person, computer + 0.15) << "computer " << computer << ", person " << person;
}

TEST_F(Tactics, ThreatIsAnsweredAfterTheReactionDelay) {
    StartPlay();
    ClearCourt();
    game->SetDifficulty(GameDifficulty::Hard);
    auto& a = Player(TeamSide::Coral, 1); // index 1: dodges, never catches
    Place(a, {0.0f, 0.0f, 5.0f});
    a.DodgeReadyAt = 0.0f;
    auto& ball = BallAt(0);
    const glm::vec3 body = game->Figure(a).BodyWorldPosition();
    ball.Live = ball.InFlight = true;
    ball.Team = TeamSide::Blue;
    ball.Thrower = Player(TeamSide::Blue, 0).Slot();
    // Closest approach 0.5 s away, straight at the body, no drop (aimed above it by the fall).
    ball.Velocity = {0.0f, 0.0f, 8.0f};
    PlaceBall(ball, body - glm::vec3(0.0f, -4.9f * 0.25f, 4.0f));
    int answered = 0;
    for (int trial = 0; trial < 200; ++trial) {
        game->SetSimulationTime(game->SimulationTime() + 10.0f);
        a.DodgeUntil = a.CatchUntil = 0.0f;
        a.DodgeReadyAt = 0.0f;
        const float seen = game->SimulationTime();
        const int before = game->DodgesMade;
        React(controllers.Coral, a); // observes
        ASSERT_EQ(game->DodgesMade, before);
        game->SetSimulationTime(seen + 0.09f);
        React(controllers.Coral, a);
        ASSERT_EQ(game->DodgesMade, before) << "reacted before 0.10 s";
        game->SetSimulationTime(seen + 0.101f);
        React(controllers.Coral, a);
        answered += game->DodgesMade - before;
        // A second look at the same ball gives no second chance.
        React(controllers.Coral, a);
        // The ball changes identity for the next trial: forget the observation.
        ball.Live = false;
        React(controllers.Coral, a);
        ball.Live = true;
    }
    // Hard answers 86 % of threats.
    EXPECT_GT(answered, 150);
    EXPECT_LT(answered, 195);
}

TEST_F(Tactics, PassGoesForwardToAFreeTeammateAndIsCaught) {
    StartPlay();
    ClearCourt();
    for (int id = 0; id < 6; ++id) {
        Rules().RecordRushPickup(MatchRules::DesignatedTeam(id), id);
        Rules().TryActivateBall(MatchRules::DesignatedTeam(id), id, true);
    }
    ASSERT_FALSE(Rules().OpeningRush());
    for (auto& a : game->Players())
        a.ThinkAt = 1e9f;
    auto& from = Player(TeamSide::Coral, 3);
    auto& to = Player(TeamSide::Coral, 0);
    Place(from, {0.0f, 0.0f, 7.0f});
    Place(to, {0.5f, 0.0f, 4.0f});
    PlaceBall(BallAt(3), game->Hand(from));
    ASSERT_TRUE(game->Give(from, BallAt(3)));
    ASSERT_TRUE(game->TryTeamPass(&from, &to));
    for (int i = 0; i < 120 && !to.Held; ++i)
        game->StepSimulation(Dt);
    EXPECT_EQ(to.Held, BallAt(3).Id);
    EXPECT_EQ(game->PassesMade, 1);
    EXPECT_EQ(game->PassesCompleted, 1);
}

} // namespace
} // namespace Dodgeball
