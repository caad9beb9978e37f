// Free balls always find a collector: recovery inside the court lines, retrievers beyond them, and a retriever's
// lob that the rules refuse leaves the ball on the floor.
#include "../simulation/GameFixture.h"

#include <vector>

namespace Dodgeball {
namespace {

class Recovery : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        ClearCourt();
        // Every ball but the one under test is held, so only it needs collecting.
        for (int id = 1; id < 6; ++id) {
            auto& holder = Player(TeamSide::Coral, id);
            PlaceBall(BallAt(id), game->Hand(holder));
            game->Give(holder, BallAt(id));
        }
        for (auto& a : game->Players())
            a.ThinkAt = 1e9f;
    }
};

TEST_F(Recovery, RecoveryAndRetrieverAreasMeet) {
    // Every resting point of Blue's half is served by exactly one of the two.
    const auto& r = *game->Retrievers()[0];
    for (float x = 0.0f; x <= 5.8f; x += 0.01f) {
        for (float depth : {0.04f, 0.3f, 4.0f, 8.94f, 8.95f, 8.96f, 9.1f, 9.2f, 10.7f}) {
            const glm::vec3 p(x, 0.18f, -depth);
            const bool recovery = DodgeballGame::InRecoveryArea(p);
            const bool retriever = !recovery && p.z * static_cast<float>(r.PlayingDirection()) < -0.03f;
            EXPECT_NE(recovery, retriever) << x << " " << depth;
        }
    }
}

TEST_F(Recovery, EveryRecoveryDestinationIsWithinPickUpReach) {
    for (float x = -4.45f; x <= 4.45f; x += 0.05f)
        for (float z = -8.95f; z <= 0.0f; z += 0.05f) {
            const glm::vec3 ball(x, 0.18f, z);
            const glm::vec3 d = TacticalController::RecoveryDestination(game->State(), Player(TeamSide::Blue, 0), ball);
            // Standing anywhere within the 0.15 m arrival tolerance still reaches the ball.
            const float horizontal = std::hypot(d.x - ball.x, d.z - ball.z) + 0.15f;
            EXPECT_LT(horizontal * horizontal + 0.18f * 0.18f, 0.64f) << x << " " << z;
            EXPECT_LE(std::abs(d.x), 4.45f - 0.4f);
            EXPECT_GE(-d.z, 0.0f);
        }
}

class RecoveryCollects : public Recovery, public ::testing::WithParamInterface<glm::vec3> {};

TEST_P(RecoveryCollects, BallRestingHereIsPickedUp) {
    auto& b = BallAt(0);
    // The rush is over for this ball: it is live like any other.
    Rules().RecordRushPickup(TeamSide::Blue, 0);
    Rules().TryActivateBall(TeamSide::Blue, 0, true);
    b.Team = TeamSide::Coral;
    PlaceBall(b, GetParam());
    for (int i = 0; i < 20 * 90 && !b.Holder; ++i)
        game->StepSimulation(Dt);
    ASSERT_TRUE(b.Holder) << "ball left at " << b.Position().x << ", " << b.Position().z;
    EXPECT_EQ(game->AthleteAt(b.Holder)->Team, TeamSide::Blue);
}

INSTANTIATE_TEST_SUITE_P(Spots, RecoveryCollects,
                         ::testing::Values(glm::vec3(4.56f, 0.18f, -6.0f),   // between the old two areas
                                           glm::vec3(4.45f, 0.18f, -8.95f),  // court corner
                                           glm::vec3(-4.4f, 0.18f, -0.5f),   // sideline near the centre
                                           glm::vec3(0.0f, 0.18f, -9.05f),   // just over the end line
                                           glm::vec3(4.6f, 0.18f, -0.2f),    // the lane's dead end
                                           glm::vec3(-5.8f, 0.18f, -10.7f),  // far corner of the run-off
                                           glm::vec3(1.0f, 0.18f, -0.04f))); // at the centre line

// The retrievers decide through their controller: without one they stand, with one the nearest free retriever of
// the ball's side walks to a ball resting out of the court and takes it up.
TEST_F(Recovery, RetrieversFetchOnlyThroughTheirController) {
    auto& b = BallAt(0);
    Rules().RecordRushPickup(TeamSide::Blue, 0);
    Rules().TryActivateBall(TeamSide::Blue, 0, true);
    const float d = game->Direction(TeamSide::Blue);
    PlaceBall(b, {5.3f, 0.18f, -9.9f * d});
    std::vector<glm::vec3> before;
    for (const BallRetrieverAgent* r : game->Retrievers())
        before.push_back(r->Position());

    game->SetRetrieverController(nullptr);
    for (int i = 0; i < 30; ++i)
        game->UpdateRetrievers(game->InstalledControllers(), Dt);
    EXPECT_FALSE(b.Retriever);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(game->Retrievers()[i]->Position(), before[i]) << "retriever " << i;

    game->SetRetrieverController(&controllers.Retrievers);
    game->UpdateRetrievers(game->InstalledControllers(), Dt);
    const BallRetrieverAgent* fetcher = game->RetrieverAt(b.Retriever);
    ASSERT_NE(fetcher, nullptr);
    EXPECT_EQ(fetcher->Team, TeamSide::Blue);
    for (int i = 0; i < 20 * 90 && b.RetrievalStage == 0; ++i)
        game->UpdateRetrievers(game->InstalledControllers(), Dt);
    EXPECT_EQ(b.RetrievalStage, 1) << "picked up";
    EXPECT_TRUE(fetcher->Holding());
}

using LobEnd = GameFixture;

TEST_F(LobEnd, RefusedHandOverLeavesTheBallOnTheFloor) {
    StartPlay();
    ClearCourt();
    // Coral's rush ball, not activated, lobbed to Blue while Blue's own rush balls are not all live: the rules
    // refuse the pick-up.
    auto& b = BallAt(3);
    game->ClearBall(b);
    ASSERT_FALSE(Rules().GetBallActivation(3));
    ASSERT_FALSE(Rules().CanRetrieveRushBall(TeamSide::Blue, 3));
    auto* r = game->Retrievers()[0];
    ASSERT_EQ(r->Team, TeamSide::Blue);
    auto& recipient = Player(TeamSide::Blue, 2);
    b.Retriever = game->RefTo(r);
    b.RetrievalStage = 2;
    b.RetrievalAt = game->SimulationTime() - 1.0f;
    b.PassStart = r->HandWorldPosition();
    b.PassEnd = game->Figure(recipient).CatchWorldPosition();
    b.PassRecipient = recipient.Slot();
    game->UpdateBalls(Dt);
    EXPECT_FALSE(b.Holder);
    EXPECT_FALSE(b.Retriever);
    EXPECT_FLOAT_EQ(b.Position().y, DodgeballGame::RestingBallHeight);
    EXPECT_NEAR(b.Position().x, b.PassEnd.x, 1e-4f);
}

TEST_F(Recovery, LobGoesToTheNearestFreeTeammate) {
    auto& b = BallAt(0);
    Rules().RecordRushPickup(TeamSide::Blue, 0);
    Rules().TryActivateBall(TeamSide::Blue, 0, true);
    PlaceBall(b, {5.5f, 0.18f, -4.0f});
    bool retrieved = false;
    for (int i = 0; i < 20 * 90 && !b.Holder; ++i) {
        game->StepSimulation(Dt);
        retrieved = retrieved || b.RetrievalStage == 1;
        for (const auto* r : game->Retrievers())
            ASSERT_TRUE(r->IsOutsideCourt());
    }
    EXPECT_TRUE(retrieved);
    ASSERT_TRUE(b.Holder);
    EXPECT_EQ(game->AthleteAt(b.Holder)->Team, TeamSide::Blue);
}

} // namespace
} // namespace Dodgeball
