// Threat reaction counters: an observation counts as decided only once it lasts through the reaction delay, the
// answered share of decisions follows each difficulty's reaction chance, and an answer finds a busy athlete unable
// to act without starting anything.
#include "../simulation/GameFixture.h"

namespace Dodgeball {
namespace {

class ThreatReaction : public GameFixture {
protected:
    // A Coral athlete that only dodges (index 1) and a live Blue ball whose closest approach is 0.5 s away.
    void SetUpThreat(GameDifficulty difficulty) {
        StartPlay();
        ClearCourt();
        game->SetDifficulty(difficulty);
        athlete = &Player(TeamSide::Coral, 1);
        Place(*athlete, {0.0f, 0.0f, 5.0f});
        ball = &BallAt(0);
        ball->Live = ball->InFlight = true;
        ball->Team = TeamSide::Blue;
        ball->Thrower = Player(TeamSide::Blue, 0).Slot();
        ball->Velocity = {0.0f, 0.0f, 8.0f};
        const glm::vec3 body = game->Figure(*athlete).BodyWorldPosition();
        PlaceBall(*ball, body - glm::vec3(0.0f, -4.9f * 0.25f, 4.0f));
    }

    void React() { GameFixture::React(controllers.Coral, *athlete); }
    void SetNow(float t) { game->SetSimulationTime(t); }

    // One whole observation: seen now, looked at again after the delay, then forgotten (the ball goes dead for a
    // step) so that the next trial makes a new observation with a new roll.
    void Trial(float afterSeconds) {
        SetNow(game->SimulationTime() + 10.0f);
        athlete->DodgeUntil = athlete->CatchUntil = 0.0f;
        athlete->DodgeReadyAt = 0.0f;
        const float seen = game->SimulationTime();
        React();
        SetNow(seen + afterSeconds);
        React();
        ball->Live = false;
        React();
        ball->Live = true;
    }

    int Coral(const std::array<int, 2>& counter) const { return counter[ToIndex(TeamSide::Coral)]; }

    DodgeballGame::Athlete* athlete = nullptr;
    DodgeballGame::Ball* ball = nullptr;
};

TEST_F(ThreatReaction, ObservationEndingBeforeTheDelayIsSeenButNotDecided) {
    SetUpThreat(GameDifficulty::Easy);
    Trial(0.25f); // Easy reacts after 0.29 s: the ball is gone first
    EXPECT_EQ(Coral(game->ThreatsSeen), 1);
    EXPECT_EQ(Coral(game->ThreatsDecided), 0);
    EXPECT_EQ(Coral(game->ThreatsAnswered), 0);
    Trial(0.30f);
    EXPECT_EQ(Coral(game->ThreatsSeen), 2);
    EXPECT_EQ(Coral(game->ThreatsDecided), 1);
    EXPECT_EQ(Coral(game->ThreatsAnswered), Coral(game->ThreatReactions));
}

TEST_F(ThreatReaction, AnsweredShareOfDecisionsIsTheReactionChance) {
    struct Case {
        GameDifficulty Level;
        float Delay, Chance;
    };
    for (const Case c : {Case{GameDifficulty::Easy, 0.29f, 0.42f}, Case{GameDifficulty::Normal, 0.18f, 0.66f},
                         Case{GameDifficulty::Hard, 0.10f, 0.86f}}) {
        SetUp();
        SetUpThreat(c.Level);
        const int trials = 600;
        const int dodges = game->DodgesMade;
        for (int i = 0; i < trials; ++i)
            Trial(c.Delay + 0.002f);
        ASSERT_EQ(Coral(game->ThreatsDecided), trials);
        const double share = static_cast<double>(Coral(game->ThreatsAnswered)) / trials;
        // Three standard deviations of a binomial share over 600 trials is at most 0.062.
        EXPECT_NEAR(share, c.Chance, 0.062) << static_cast<int>(c.Level);
        // A free athlete acts on every answer.
        EXPECT_EQ(Coral(game->ThreatReactions), Coral(game->ThreatsAnswered));
        EXPECT_EQ(game->DodgesMade - dodges, Coral(game->ThreatsAnswered));
    }
}

TEST_F(ThreatReaction, AnswerFindingTheAthleteBusyStartsNothing) {
    enum class Busy { QueuedThrow, DodgeCooldown, CatchWindow };
    for (const Busy busy : {Busy::QueuedThrow, Busy::DodgeCooldown, Busy::CatchWindow}) {
        SetUp();
        SetUpThreat(GameDifficulty::Hard);
        const int dodges = game->DodgesMade;
        const int reactions = game->DefensiveReactions;
        for (int i = 0; i < 40; ++i) {
            SetNow(game->SimulationTime() + 10.0f);
            const float seen = game->SimulationTime();
            athlete->DodgeUntil = 0.0f;
            athlete->DodgeReadyAt = busy == Busy::DodgeCooldown ? seen + 1.0f : 0.0f;
            athlete->CatchUntil = busy == Busy::CatchWindow ? seen + 1.0f : 0.0f;
            athlete->QueuedBall = busy == Busy::QueuedThrow ? DodgeballGame::Ref(BallAt(3).Id) : DodgeballGame::Ref();
            React();
            SetNow(seen + 0.11f);
            React();
            ball->Live = false;
            React();
            ball->Live = true;
        }
        athlete->QueuedBall = nullptr;
        EXPECT_EQ(Coral(game->ThreatsDecided), 40) << static_cast<int>(busy);
        EXPECT_GT(Coral(game->ThreatsAnswered), 25) << static_cast<int>(busy); // 86 % of 40 passes the roll
        EXPECT_EQ(Coral(game->ThreatReactions), 0) << static_cast<int>(busy);
        EXPECT_EQ(game->DodgesMade, dodges) << static_cast<int>(busy);
        EXPECT_EQ(game->DefensiveReactions, reactions) << static_cast<int>(busy);
    }
}

} // namespace
} // namespace Dodgeball
