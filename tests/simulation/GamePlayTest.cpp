// Scripted plays on a seeded game: movement and line faults, throws with their wind-up, hits settled on landing,
// catches that bring a teammate back, washes and the ball reset after a burden violation, floor balls included.
#include "GameFixture.h"

namespace Dodgeball {
namespace {

class Play : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        ClearCourt();
    }
    // Hands the ball to the athlete, activated, so his throw is live.
    void Arm(DodgeballGame::Athlete& a, int ballId) {
        auto& b = BallAt(ballId);
        PlaceBall(b, game->Hand(a));
        ASSERT_TRUE(game->Give(a, b));
        if (!Rules().GetBallActivation(ballId)) {
            ASSERT_TRUE(Rules().TryActivateBall(a.Team, ballId, true));
        }
    }
    // Nobody reacts or decides on their own.
    void Freeze() {
        for (auto& a : game->Players()) {
            a.ThinkAt = 1e9f;
            a.CatchReadyAt = a.DodgeReadyAt = 1e9f;
        }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            game->StepSimulation(Dt);
    }
};

TEST_F(Play, MoveSpeedWindUpSlowdownAndClamp) {
    auto& a = Player(TeamSide::Blue, 2);
    Place(a, {0, 0, -5});
    game->Move(a, {0.5f, 0, 0}, Dt);
    EXPECT_NEAR(a.Position().x, 0.5f * 3.4f / 90.0f, 1e-5f);
    Arm(a, 0);
    a.QueuedBall = a.Held;
    Place(a, {0, 0, -5});
    game->Move(a, {0.5f, 0, 0}, Dt);
    EXPECT_NEAR(a.Position().x, 0.55f * 0.5f * 3.4f / 90.0f, 1e-5f);
    a.QueuedBall = nullptr;
    Place(a, {5.9f, 0, -5});
    game->Move(a, {1, 0, 0}, Dt);
    EXPECT_EQ(a.Position().x, 5.5f);
}

TEST_F(Play, TeammatesPushApart) {
    auto& a = Player(TeamSide::Blue, 2);
    auto& b = Player(TeamSide::Blue, 3);
    Place(a, {0, 0, -5});
    Place(b, {0.5f, 0, -5});
    game->Move(a, {0, 0, 0}, Dt);
    EXPECT_NEAR(a.Position().x, -(0.72f - 0.5f) * 8.0f / 90.0f, 1e-5f);
}

TEST_F(Play, GroundContactPredicates) {
    struct Case {
        glm::vec3 foot;
        bool center, outside;
    };
    for (const Case c :
         {Case{{4.45f, 0, -3}, false, true}, Case{{4.449f, 0, -3}, false, false}, Case{{4.6f, 0.05f, -3}, false, false},
          Case{{0, 0, -0.025f}, true, true}, Case{{0, 0, -0.026f}, true, false}, Case{{0, 0, -8.95f}, false, true},
          Case{{0, 0, 8.96f}, false, false}})
        EXPECT_EQ(game->GroundContactOutside(c.foot, TeamSide::Blue, c.center), c.outside)
            << c.foot.x << " " << c.foot.y << " " << c.foot.z;
}

TEST_F(Play, SideLineContactPutsTheControlledAthleteOut) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 4);
    ASSERT_EQ(game->ControlledAthlete(), &a);
    Place(a, {4.5f, 0, -5});
    // The player's own controller, standing still on the line.
    game->SetPlayerController(&controllers.Human);
    game->StepSimulation(Dt);
    EXPECT_FALSE(game->Alive(a));
    EXPECT_EQ(game->LastOutReason(), DodgeballGame::LineContactOut);
    EXPECT_EQ(game->LineFaults, 1);
    EXPECT_EQ(game->HitsMade, 1);
    EXPECT_NE(game->ControlledAthlete(), &a);
}

TEST_F(Play, NoLineFaultDuringTheEntryWalk) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 2);
    Place(a, {4.5f, 0, -5});
    // Still walking in for another second: put the match back with its entry walk running.
    MatchState walking = game->Capture();
    walking.IngressUntil = game->SimulationTime() + 1.0f;
    game->Restore(walking);
    game->CheckBoundary(a);
    EXPECT_FALSE(game->HasBoundaryFault(a));
}

TEST_F(Play, ThrowWindsUpThenReleasesAndIsRefusedDuringItsMotion) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 2);
    auto& t = Player(TeamSide::Coral, 2);
    Place(a, {0, 0, -4});
    Place(t, {0, 0, 5});
    Arm(a, 0);
    const glm::vec3 aim = game->Figure(t).BodyWorldPosition();
    ASSERT_TRUE(game->Throw(a, aim));
    EXPECT_EQ(a.ThrowTarget, t.Slot());
    EXPECT_EQ(a.QueuedBall, BallAt(0).Id);
    const float start = game->SimulationTime();
    int steps = 0;
    while (!BallAt(0).InFlight && steps < 60) {
        game->StepSimulation(Dt);
        ++steps;
        if (!BallAt(0).InFlight) {
            EXPECT_EQ(game->ThrowsMade, 0);
        }
    }
    ASSERT_TRUE(BallAt(0).InFlight);
    EXPECT_NEAR(game->SimulationTime() - start, 0.16f, Dt);
    EXPECT_TRUE(BallAt(0).Live);
    EXPECT_EQ(game->ThrowsMade, 1);
    EXPECT_FALSE(a.Held);
    // The throw motion still runs: a new ball cannot be thrown yet.
    Arm(a, 1);
    EXPECT_FALSE(game->Throw(a, aim));
}

TEST_F(Play, BallisticFlightTimeHasAFloor) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 2);
    Place(a, {0, 0, -4});
    Arm(a, 0);
    const glm::vec3 h = game->Hand(a);
    ASSERT_TRUE(game->Throw(a, h + glm::vec3(1, 0, 0)));
    a.ReleaseAt = 0;
    game->ReleaseThrow(a);
    // 1 m away: 0.18 s, not 1/13 s.
    EXPECT_NEAR(BallAt(0).Velocity.x, 1.0f / 0.18f, 1e-3f);
}

TEST_F(Play, BodyHitEliminatesOnlyWhenTheBallLands) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 2);
    auto& t = Player(TeamSide::Coral, 2);
    Place(a, {0, 0, -2});
    Place(t, {0, 0, 2});
    Arm(a, 0);
    ASSERT_TRUE(game->Throw(a, game->Figure(t).BodyWorldPosition()));
    bool sawPending = false;
    for (int i = 0; i < 200 && game->Alive(t); ++i) {
        game->StepSimulation(Dt);
        if (BallAt(0).IsPending(t)) {
            sawPending = true;
            EXPECT_TRUE(game->Alive(t)) << "out before the ball landed";
            EXPECT_TRUE(BallAt(0).InFlight);
        }
    }
    EXPECT_TRUE(sawPending);
    EXPECT_FALSE(game->Alive(t));
    EXPECT_FALSE(BallAt(0).Live);
    EXPECT_EQ(game->HitsMade, 1);
}

TEST_F(Play, CatchPutsTheThrowerOutAndBringsTheCatchersTeammateBack) {
    Freeze();
    auto& a = Player(TeamSide::Blue, 2);
    auto& c = Player(TeamSide::Coral, 0);
    ASSERT_TRUE(Rules().Eliminate(TeamSide::Coral, 4));
    Steps(1);
    ASSERT_FALSE(game->Alive(Player(TeamSide::Coral, 4)));
    Place(a, {0, 0, -2});
    Place(c, {0, 0, 2.5f});
    Arm(a, 0);
    c.CatchReadyAt = 0;
    game->BeginCatch(c);
    c.CatchUntil = game->SimulationTime() + 3.0f; // hold the window open for the flight
    Steps(30);                                    // the catch pose settles
    ASSERT_TRUE(game->Throw(a, game->Figure(c).CatchWorldPosition()));
    for (int i = 0; i < 120 && game->Alive(a); ++i) {
        Steps(1);
        ASSERT_FALSE(BallAt(0).IsPending(c)) << "hit instead of caught";
    }
    EXPECT_FALSE(game->Alive(a));
    EXPECT_EQ(c.Held, BallAt(0).Id);
    EXPECT_TRUE(game->Alive(Player(TeamSide::Coral, 4)));
    EXPECT_EQ(game->CatchesMade, 1);
    EXPECT_EQ(game->HitsMade, 0) << "a caught thrower is not a hit";
}

TEST_F(Play, WashKeepsEverybodyOn) {
    for (int i = 1; i < 6; ++i) {
        Rules().Eliminate(TeamSide::Blue, i);
        Rules().Eliminate(TeamSide::Coral, i);
    }
    game->SynchronizeRoster();
    game->QueueElimination(Player(TeamSide::Blue, 0));
    game->QueueElimination(Player(TeamSide::Coral, 0));
    game->ApplyEliminationBatch();
    EXPECT_EQ(game->Washes, 1);
    EXPECT_TRUE(game->Alive(Player(TeamSide::Blue, 0)));
    EXPECT_TRUE(game->Alive(Player(TeamSide::Coral, 0)));
    EXPECT_EQ(game->Message(), "WASH — SAME SET CONTINUES");
    EXPECT_EQ(game->HitsMade, 0);
}

TEST_F(Play, LineFaultAndHitInOneStepGoOutOnceWithTheLineReason) {
    auto& a = Player(TeamSide::Blue, 4);
    game->QueueElimination(a);
    game->QueueEliminationReason(a, DodgeballGame::LineContactOut);
    game->QueueElimination(a);
    game->ApplyEliminationBatch();
    EXPECT_FALSE(game->Alive(a));
    EXPECT_EQ(game->LastOutReason(), DodgeballGame::LineContactOut);
    EXPECT_EQ(game->HitsMade, 1);
}

TEST_F(Play, BurdenViolationForfeitsTheHeldBallsToTheOtherHalf) {
    Freeze();
    for (int i = 0; i < 4; ++i)
        Arm(Player(TeamSide::Blue, i), i);
    PlaceBall(BallAt(4), {-2, 0.18f, 6});
    PlaceBall(BallAt(5), {2, 0.18f, 6});
    for (int i = 0; i < 13 * 90 && Rules().Phase() == MatchPhase::Playing && !Rules().BallResetPending(); ++i)
        Steps(1);
    ASSERT_TRUE(Rules().BallResetPending());
    Steps(1);
    EXPECT_EQ(game->BurdenViolations, 1);
    EXPECT_EQ(game->BallResets, 1);
    // Three to a row; the fourth starts a second row nearer the centre line instead of lying inside the first.
    const float xs[4] = {-2.5f, 0.0f, 2.5f, -2.5f};
    const float zs[4] = {6.8f, 6.8f, 6.8f, 5.6f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(BallAt(i).Holder);
        EXPECT_EQ(BallAt(i).Team, TeamSide::Coral);
        EXPECT_NEAR(BallAt(i).Position().x, xs[i], 1e-4f);
        EXPECT_NEAR(BallAt(i).Position().z, zs[i], 1e-4f);
    }
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_GT(glm::distance(BallAt(i).Position(), BallAt(j).Position()), 2.0f * DodgeballGame::BallRadius)
                << "balls " << i << " and " << j << " overlap";
    // Play resumes two seconds later.
    for (int i = 0; i < 2 * 90 + 5 && Rules().BallResetPending(); ++i)
        Steps(1);
    EXPECT_FALSE(Rules().BallResetPending());
    EXPECT_EQ(game->Message(), "PLAY");
}

// Balls left on the floor count against the team as much as balls in hand: a violation takes them too, so the
// team is not burdened again at once (a lone athlete who never picks them up would otherwise stall the set).
TEST_F(Play, BurdenViolationForfeitsTheBallsLyingInTheHalfWithTheHeldOnes) {
    Freeze();
    // Blue's last athlete holds one ball, so nobody of his can pick up the three lying behind him.
    for (int i = 1; i < 6; ++i)
        ASSERT_TRUE(Rules().Eliminate(TeamSide::Blue, i));
    Arm(Player(TeamSide::Blue, 0), 1);
    PlaceBall(BallAt(0), {-1, 0.18f, -4});
    PlaceBall(BallAt(2), {1, 0.18f, -6});
    PlaceBall(BallAt(3), {3, 0.18f, -2});
    PlaceBall(BallAt(4), {-2, 0.18f, 6});
    PlaceBall(BallAt(5), {2, 0.18f, 6});
    game->UpdatePossession();
    ASSERT_EQ(Rules().BurdenTeam(), TeamSide::Blue);
    for (int i = 0; i < 13 * 90 && !Rules().BallResetPending(); ++i)
        Steps(1);
    ASSERT_TRUE(Rules().BallResetPending());
    Steps(1);
    EXPECT_EQ(game->BurdenViolations, 1);
    EXPECT_FALSE(Player(TeamSide::Blue, 0).Held);
    // The forfeited balls in list order, held or not.
    const float xs[4] = {-2.5f, 0.0f, 2.5f, -2.5f};
    const float zs[4] = {6.8f, 6.8f, 6.8f, 5.6f};
    for (int id = 0; id < 4; ++id) {
        const auto& b = BallAt(id);
        EXPECT_FALSE(b.Holder) << "ball " << id;
        EXPECT_EQ(b.Team, TeamSide::Coral) << "ball " << id;
        EXPECT_NEAR(b.Position().x, xs[id], 1e-4f) << "ball " << id;
        EXPECT_NEAR(b.Position().z, zs[id], 1e-4f) << "ball " << id;
    }
    // Coral's own two stay Coral's, wherever its athletes have taken them.
    for (int id = 4; id < 6; ++id)
        EXPECT_EQ(game->ControllingTeam(BallAt(id)), TeamSide::Coral) << "ball " << id;
    for (int i = 0; i < 2 * 90 + 5 && Rules().BallResetPending(); ++i)
        Steps(1);
    ASSERT_FALSE(Rules().BallResetPending());
    EXPECT_EQ(Rules().BurdenTeam(), TeamSide::Coral) << "the burden passed with the balls";
}

TEST_F(Play, BallLyingOnTheCentreLineAfterTheRushSettlesIntoAHalf) {
    for (int id = 0; id < 6; ++id)
        Rules().TryActivateBall(MatchRules::DesignatedTeam(id), id, true) ||
            (Rules().RecordRushPickup(MatchRules::DesignatedTeam(id), id),
             Rules().TryActivateBall(MatchRules::DesignatedTeam(id), id, true));
    ASSERT_FALSE(Rules().OpeningRush());
    auto& b = BallAt(0);
    b.Team = TeamSide::Blue;
    PlaceBall(b, {1, 0.18f, 0.01f});
    game->UpdateBalls(Dt);
    EXPECT_TRUE(game->OnSide(b.Position(), TeamSide::Coral));
}

// During the opening rush a ball in the centre zone waits until every athlete has stepped in, whichever side of
// the centre line it lies on; a rush ball deeper in the picker's own half does not wait.
TEST_F(Play, RushBallsInTheCentreZoneWaitForEveryAthleteToStepIn) {
    struct Case {
        const char* name;
        float depth; // into Blue's half; negative: across the centre line
        bool laggard;
        bool taken;
    };
    const Case cases[] = {
        {"centre zone, own half, a teammate still behind the end line", 0.2f, true, false},
        {"centre zone, other half, a teammate still behind the end line", -0.2f, true, false},
        {"centre zone, own half, everybody in", 0.2f, false, true},
        {"centre zone, other half, everybody in", -0.2f, false, true},
        {"deep in the own half, a teammate still behind the end line", 2.0f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCourt();
        ASSERT_TRUE(Rules().OpeningRush());
        ASSERT_FALSE(Rules().GetBallActivation(0));
        const float d = game->Direction(TeamSide::Blue);
        auto& picker = Player(TeamSide::Blue, 2);
        auto& b = BallAt(0);
        PlaceBall(b, {0.0f, 0.18f, -d * c.depth});
        Place(picker, {0.3f, 0.0f, -d * c.depth});
        if (c.laggard) Place(Player(TeamSide::Blue, 5), {2.0f, 0.0f, -d * 9.0f});
        ASSERT_EQ(game->AllPlayersEntered(), !c.laggard);
        game->UpdateBalls(Dt);
        EXPECT_EQ(b.Holder == picker.Slot(), c.taken);
    }
}

TEST_F(Play, LandedBallRestsInsideTheRestingArea) {
    auto& b = BallAt(0);
    PlaceBall(b, {5.95f, 1.0f, -3});
    b.InFlight = true;
    game->Land(b);
    EXPECT_EQ(b.Position(), glm::vec3(5.8f, 0.18f, -3));
}

} // namespace
} // namespace Dodgeball
