// The step's record of what happened: a fixed buffer that keeps the oldest events when full, and the events a
// scripted hit records in the order they happen.
#include "GameFixture.h"

#include "common/MatchEvents.h"

#include <vector>

namespace Dodgeball {
namespace {

TEST(MatchEvents, KeepsTheOldestAndCountsWhatAFullBufferDrops) {
    MatchEvents events;
    EXPECT_TRUE(events.Empty());
    for (int i = 0; i < MatchEvents::Capacity + 5; ++i) {
        MatchEvent e = MatchEvent::Of(i % 2 ? MatchEvent::Kind::Hit : MatchEvent::Kind::Landing);
        e.Count = i;
        events.Push(e);
    }
    ASSERT_EQ(events.Count(), MatchEvents::Capacity);
    EXPECT_EQ(events.Dropped(), 5);
    EXPECT_EQ(events.Items().front().Count, 0);
    EXPECT_EQ(events.Items().back().Count, MatchEvents::Capacity - 1);
    EXPECT_EQ(events.CountOf(MatchEvent::Kind::Hit), MatchEvents::Capacity / 2);
    events.Clear();
    EXPECT_TRUE(events.Empty());
    EXPECT_EQ(events.Dropped(), 0);
}

class StepEvents : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        ClearCourt();
        for (auto& a : game->Players()) {
            a.ThinkAt = 1e9f;
            a.CatchReadyAt = a.DodgeReadyAt = 1e9f;
        }
    }
    // Steps until done says stop, gathering every event the steps recorded.
    template <typename Done> std::vector<MatchEvent> StepUntil(Done done, int limit) {
        std::vector<MatchEvent> seen;
        for (int i = 0; i < limit && !done(); ++i) {
            game->StepSimulation(Dt);
            EXPECT_EQ(game->Events().Dropped(), 0);
            for (const MatchEvent& e : game->Events().Items())
                seen.push_back(e);
        }
        return seen;
    }
};

TEST_F(StepEvents, AHitRecordsTheThrowTheStrikeTheLandingAndTheElimination) {
    auto& a = Player(TeamSide::Blue, 2);
    auto& t = Player(TeamSide::Coral, 2);
    Place(a, {0, 0, -2});
    Place(t, {0, 0, 2});
    auto& b = BallAt(0);
    PlaceBall(b, game->Hand(a));
    ASSERT_TRUE(game->Give(a, b));
    if (!Rules().GetBallActivation(0)) {
        ASSERT_TRUE(Rules().TryActivateBall(a.Team, 0, true));
    }
    ASSERT_TRUE(game->Throw(a, game->Figure(t).BodyWorldPosition()));
    const std::vector<MatchEvent> seen = StepUntil([&] { return !game->Alive(t); }, 200);
    ASSERT_FALSE(game->Alive(t));

    std::vector<MatchEvent::Kind> order;
    for (const MatchEvent& e : seen) {
        switch (e.Type) {
        case MatchEvent::Kind::ThrowReleased:
            EXPECT_EQ(e.Athlete, a.Slot());
            EXPECT_EQ(e.Ball, 0);
            EXPECT_EQ(e.Team, TeamSide::Blue);
            break;
        case MatchEvent::Kind::TrailStarted:
            EXPECT_EQ(e.Ball, 0);
            EXPECT_TRUE(e.Clear);
            break;
        case MatchEvent::Kind::Hit:
            EXPECT_EQ(e.Athlete, t.Slot());
            EXPECT_EQ(e.Ball, 0);
            break;
        case MatchEvent::Kind::Landing:
            EXPECT_EQ(e.Ball, 0);
            EXPECT_FLOAT_EQ(e.Position.y, DodgeballGame::RestingBallHeight);
            break;
        case MatchEvent::Kind::Elimination:
            EXPECT_EQ(e.Athlete, t.Slot());
            EXPECT_EQ(e.Team, TeamSide::Coral);
            EXPECT_EQ(e.Text, DodgeballGame::HitOut);
            break;
        default:
            continue;
        }
        order.push_back(e.Type);
    }
    using K = MatchEvent::Kind;
    const std::vector<K> expected{K::TrailStarted, K::ThrowReleased, K::Hit, K::Landing, K::Elimination};
    EXPECT_EQ(order, expected);
}

TEST_F(StepEvents, EachStepStartsAFreshRecordAndMessagesCarryTheirDuration) {
    auto& a = Player(TeamSide::Blue, 2);
    Place(a, {0, 0, -4});
    const int before = game->Events().CountOf(MatchEvent::Kind::Message);
    game->Say("GET READY", 0.8f);
    ASSERT_EQ(game->Events().CountOf(MatchEvent::Kind::Message), before + 1);
    const MatchEvent& said = game->Events().Items().back();
    EXPECT_EQ(said.Text, "GET READY");
    EXPECT_FLOAT_EQ(said.Seconds, 0.8f);
    EXPECT_EQ(game->Message(), "GET READY");
    game->StepSimulation(Dt);
    for (const MatchEvent& e : game->Events().Items())
        EXPECT_NE(e.Text, "GET READY") << "an event of an earlier step was kept";
}

} // namespace
} // namespace Dodgeball
