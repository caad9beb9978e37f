// An athlete's turn: each command a controller gives is applied at once with the match's own checks, and the
// turn says whether the athlete took it, so the controller's next choice in the same turn can depend on it.
#include "GameFixture.h"

#include "simulation/AthleteTurn.h"

namespace Dodgeball {
namespace {

class Turn : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        ClearCourt();
        // Every ball picked up in the rush and activated: throws and passes are allowed.
        for (int id = 0; id < 6; ++id) {
            Rules().RecordRushPickup(MatchRules::DesignatedTeam(id), id);
            Rules().TryActivateBall(MatchRules::DesignatedTeam(id), id, true);
        }
        ASSERT_FALSE(Rules().OpeningRush());
    }
    // A Coral athlete deep in his half holding ball 3, and a free teammate in passing range ahead of him.
    DodgeballGame::Athlete& Holder() {
        auto& from = Player(TeamSide::Coral, 3);
        Place(from, {0.0f, 0.0f, 7.0f});
        PlaceBall(BallAt(3), game->Hand(from));
        EXPECT_TRUE(game->Give(from, BallAt(3)));
        Place(Player(TeamSide::Coral, 0), {0.5f, 0.0f, 4.0f});
        return from;
    }
    bool Do(DodgeballGame::Athlete& a, const AthleteCommand& command) {
        AthleteTurn turn(*game, a, Dt);
        return turn.Do(command);
    }
};

TEST_F(Turn, ActionsAreTakenOnlyWhenTheMatchAllowsThem) {
    const glm::vec3 court(0.0f, 1.0f, -6.0f);
    struct Case {
        const char* What;
        bool Holding;
        AthleteCommand First, Second;
        bool FirstTaken, SecondTaken;
        bool Queued; // a ball wound up to leave the hand at the end of the turn
    };
    const Case cases[] = {
        {"throw with empty hands", false, AthleteCommand::ThrowAt(court), AthleteCommand::ThrowAt(court), false, false,
         false},
        {"throw, then a second throw in its wind-up", true, AthleteCommand::ThrowAt(court),
         AthleteCommand::ThrowAt(court), true, false, true},
        {"pass, then a throw of the ball already passed", true, AthleteCommand::PassTo(6),
         AthleteCommand::ThrowAt(court), true, false, true},
        {"pass to an opponent, then a throw instead", true, AthleteCommand::PassTo(0), AthleteCommand::ThrowAt(court),
         false, true, true},
        {"catch, then a catch in its cooldown", false, AthleteCommand::OpenCatch(), AthleteCommand::OpenCatch(), true,
         false, false},
        {"dodge, then a catch during the dodge", false, AthleteCommand::DodgeToward({1.0f, 0.0f, 0.0f}),
         AthleteCommand::OpenCatch(), true, false, false},
        {"throw, then a dodge during its wind-up", true, AthleteCommand::ThrowAt(court),
         AthleteCommand::DodgeToward({1.0f, 0.0f, 0.0f}), true, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        auto& a = c.Holding ? Holder() : Player(TeamSide::Coral, 3);
        a.CatchReadyAt = a.DodgeReadyAt = 0.0f;
        const int dodges = game->DodgesMade;
        EXPECT_EQ(Do(a, c.First), c.FirstTaken) << c.What;
        EXPECT_EQ(Do(a, c.Second), c.SecondTaken) << c.What;
        const bool dodged = c.First.What == AthleteCommand::Kind::Dodge && c.FirstTaken;
        EXPECT_EQ(game->DodgesMade - dodges, dodged ? 1 : 0) << c.What;
        const bool passed = c.First.What == AthleteCommand::Kind::Pass && c.FirstTaken;
        EXPECT_EQ(game->State().PassOrders[a.Slot()].has_value(), passed) << c.What;
        EXPECT_EQ(static_cast<bool>(a.QueuedBall), c.Queued) << c.What;
    }
}

TEST_F(Turn, AWalkIsAppliedAtOnceAndSlowedByAThrowGivenBeforeIt) {
    auto& a = Holder();
    const glm::vec3 start = a.Position();
    ASSERT_TRUE(Do(a, AthleteCommand::MoveBy({1.0f, 0.0f, 0.0f})));
    const float free = a.Position().x - start.x;
    EXPECT_GT(free, 0.0f);
    ASSERT_TRUE(Do(a, AthleteCommand::ThrowAt({0.0f, 1.0f, -6.0f})));
    const float before = a.Position().x;
    ASSERT_TRUE(Do(a, AthleteCommand::MoveBy({1.0f, 0.0f, 0.0f})));
    EXPECT_NEAR(a.Position().x - before, 0.55f * free, 1e-5f) << "a thrower walks at 55 % while winding up";
}

} // namespace
} // namespace Dodgeball
