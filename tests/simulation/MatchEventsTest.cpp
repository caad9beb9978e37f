// The step's record of what happened: a fixed buffer that keeps the oldest events when full, the events a
// scripted hit records in the order they happen, the feet a running athlete plants, the burden countdown's
// seconds, the sound's pause after the last whistle, and what a restored match tells the presentation.
#include "GameFixture.h"

#include "common/MatchEvents.h"
#include "simulation/AthleteController.h"
#include "simulation/MatchState.h"

#include <vector>

namespace Dodgeball {
namespace {

// Fills the event buffer directly once, then runs a real game and compares what its steps recorded
// with what the scripted play should produce. StepEvents puts the game in play with athletes who
// start nothing themselves, and its StepUntil copies events out after every step because the next
// step begins a fresh record. The tests filter those copies by kind and check order, counts and
// fields, or read the game's current record right after the call that filled it.
TEST(MatchEvents, KeepsTheOldestAndCountsWhatAFullBufferDrops) {
    MatchEvents events;
    EXPECT_TRUE(events.Empty());
    // Five pushes go past the capacity. The numbers start at 0, so those kept end at Capacity - 1
    // and the five from Capacity to Capacity + 4 are dropped.
    for (int i = 0; i < MatchEvents::Capacity + 5; ++i) {
        MatchEvent e = MatchEvent::Of(i % 2 ? MatchEvent::Kind::Hit : MatchEvent::Kind::Landing);
        e.Count = i;
        events.Push(e);
    }
    ASSERT_EQ(events.Count(), MatchEvents::Capacity);
    EXPECT_EQ(events.Dropped(), 5);
    EXPECT_EQ(events.Items().front().Count, 0);
    EXPECT_EQ(events.Items().back().Count, MatchEvents::Capacity - 1);
    // Hits carry the odd numbers, so half of the kept events, rounded down, are hits: a capacity
    // of 7 would keep 1, 3 and 5.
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
            // These tests never reach a time of 1e9 seconds, so no athlete thinks, catches or
            // dodges and the scripted play meets no reaction. Set after StartPlay, so that its own
            // values cannot replace these.
            a.ThinkAt = 1e9f;
            a.CatchReadyAt = a.DodgeReadyAt = 1e9f;
        }
    }
    // Steps until done says stop, gathering every event the steps recorded.
    template <typename Done> std::vector<MatchEvent> StepUntil(Done done, int limit) {
        // The condition is asked before each step, so one that already holds returns an empty list
        // without stepping. Running into the limit returns just as quietly, so callers assert
        // afterwards that what they waited for has happened.
        std::vector<MatchEvent> seen;
        for (int i = 0; i < limit && !done(); ++i) {
            game->StepSimulation(Dt);
            // A dropped event would leave a gap in the gathered list, and the order and count
            // checks would then blame the play for it.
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
    // The ball has to be activated before it is thrown. The call is skipped when that is already
    // so, because its result is asserted.
    if (!Rules().GetBallActivation(0)) {
        ASSERT_TRUE(Rules().TryActivateBall(a.Team, 0, true));
    }
    ASSERT_TRUE(game->Throw(a, game->Figure(t).BodyWorldPosition()));
    // StepUntil reads the record only after a step, so the release has to be recorded inside a
    // step and not by the Throw call itself. The limit of 200 steps is a little over two seconds.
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
            // Continues the loop over the events and so skips the push below: footsteps, messages
            // and other kinds cannot disturb the exact order compared at the end.
            continue;
        }
        order.push_back(e.Type);
    }
    using K = MatchEvent::Kind;
    // The elimination follows the landing and not the strike: a struck athlete is still in play
    // until the ball has come down.
    const std::vector<K> expected{K::TrailStarted, K::ThrowReleased, K::Hit, K::Landing, K::Elimination};
    EXPECT_EQ(order, expected);
}

TEST_F(StepEvents, EachStepStartsAFreshRecordAndMessagesCarryTheirDuration) {
    auto& a = Player(TeamSide::Blue, 2);
    Place(a, {0, 0, -4});
    // The setup may have left messages in the current record, so the test checks the increase by
    // one and not a total.
    const int before = game->Events().CountOf(MatchEvent::Kind::Message);
    game->Say("GET READY", 0.8f);
    ASSERT_EQ(game->Events().CountOf(MatchEvent::Kind::Message), before + 1);
    // Refers into the game's own record, so it has to be read before the step below starts a new
    // one.
    const MatchEvent& said = game->Events().Items().back();
    EXPECT_EQ(said.Text, "GET READY");
    EXPECT_FLOAT_EQ(said.Seconds, 0.8f);
    EXPECT_EQ(game->Message(), "GET READY");
    game->StepSimulation(Dt);
    for (const MatchEvent& e : game->Events().Items())
        EXPECT_NE(e.Text, "GET READY") << "an event of an earlier step was kept";
}

// Runs its athlete sideways along his own half.
class Runner final : public AthleteController {
public:
    // Gives the same command each time he is asked. It has no part along z, which is why the feet
    // can be expected to stay near the starting z of -4.
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override {
        turn.Do(AthleteCommand::MoveBy({Side, 0.0f, 0.0f}));
    }
    float Side = 1.0f;
};

TEST_F(StepEvents, ARunningAthleteRecordsEachFootHePlantsWhereHePlantsIt) {
    auto& runner = *game->ControlledAthlete();
    Place(runner, {-3.0f, 0.0f, -4.0f});
    for (int i = 0; i < 30; ++i)
        game->StepSimulation(Dt); // everybody settles on his spot
    Runner legs;
    // The controller takes over the controlled athlete, which is why the test picked that one as
    // its runner.
    game->SetPlayerController(&legs);
    std::vector<MatchEvent> steps;
    for (const MatchEvent& e : StepUntil([] { return false; }, 120))
        if (e.Type == MatchEvent::Kind::Footstep && e.Athlete == runner.Slot()) steps.push_back(e);
    // The controller lives on this test's stack, so it is taken back before the ASSERT below can
    // leave the test.
    game->SetPlayerController(nullptr);
    ASSERT_GE(steps.size(), 4u) << "a second and a third of running";
    int left = 0, right = 0;
    for (const MatchEvent& e : steps) {
        EXPECT_TRUE(e.Controlled);
        EXPECT_EQ(e.Team, TeamSide::Blue);
        EXPECT_GT(e.Speed, 1.0f);
        EXPECT_LT(e.Position.y, 0.25f) << "a foot plants on the floor";
        EXPECT_NEAR(e.Position.z, -4.0f, 0.6f);
        // A foot may plant up to 0.8 from the root, so the lower bound is the start less that
        // margin, -3.0 - 0.8 = -3.8, and the upper one is the runner's final x plus it.
        EXPECT_GT(e.Position.x, -3.8f);
        EXPECT_LT(e.Position.x, runner.Root.x + 0.8f);
        (e.Count == 0 ? left : right) += 1;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Feet that alternate give totals at most one apart: five plants make three and two.
    EXPECT_LE(std::abs(left - right), 1) << "the feet take turns";
}

TEST_F(StepEvents, TheBurdenCountdownTicksEachOfItsLastFiveSecondsOnce) {
    // Four balls in Blue's hands: the burden's ten seconds start, the last five of them audible.
    for (int i = 0; i < 4; ++i) {
        auto& holder = Player(TeamSide::Blue, i);
        auto& b = BallAt(i);
        PlaceBall(b, game->Hand(holder));
        ASSERT_TRUE(game->Give(holder, b));
    }
    std::vector<int> ticks;
    // Twelve seconds of steps leave two to spare after the burden's ten. Stepping stops at the
    // violation, so no tick of a later countdown can join the list.
    for (const MatchEvent& e : StepUntil([&] { return game->BurdenViolations > 0; }, 90 * 12))
        if (e.Type == MatchEvent::Kind::BurdenTick) ticks.push_back(e.Count);
    ASSERT_GT(game->BurdenViolations, 0);
    // The whole list is compared, so a second ticked twice (5, 5, 4) fails just as a skipped one
    // does.
    const std::vector<int> expected{5, 4, 3, 2, 1};
    EXPECT_EQ(ticks, expected);
}

TEST_F(StepEvents, TheSoundPausesForTheResultsOnlyAfterTheLastSetsWhistle) {
    // Level after both halves, so a tiebreak set decides the match in play.
    Rules().FinishHalf();
    // The first half has been finished above. Pass 0 goes on into the second half and finishes it
    // at once; pass 1 goes on into the tiebreak and leaves it running.
    for (int half = 0; half < 2; ++half) {
        game->ContinueMatch();
        StepUntil([&] { return Rules().Phase() == MatchPhase::Playing; }, 90 * 40);
        ASSERT_EQ(Rules().Phase(), MatchPhase::Playing);
        if (half == 0) Rules().FinishHalf();
    }
    ASSERT_TRUE(Rules().IsTieBreak());
    // Slots 0 to 5 are the whole Coral team, which leaves the set to Blue.
    for (int i = 0; i < 6; ++i)
        Rules().Eliminate(TeamSide::Coral, i);
    StepUntil([&] { return game->Session == SessionPhase::Results; }, 90 * 5);
    ASSERT_EQ(game->Session, SessionPhase::Results);
    // The step that ends the match: its whistle and cheer, then the pause, in that order.
    const auto lastStep = game->Events().Items();
    auto find = [&](MatchEvent::Kind kind) {
        for (std::size_t i = 0; i < lastStep.size(); ++i)
            if (lastStep[i].Type == kind) return static_cast<int>(i);
        return -1;
    };
    const int won = find(MatchEvent::Kind::SetWon), paused = find(MatchEvent::Kind::Pause);
    // A kind that was not found gives -1, which the casts below would turn into a huge index, so
    // both are asserted first.
    ASSERT_GE(won, 0);
    ASSERT_GE(paused, 0);
    EXPECT_LT(won, paused);
    EXPECT_EQ(lastStep[static_cast<std::size_t>(won)].Phase, MatchPhase::Complete);
    EXPECT_TRUE(lastStep[static_cast<std::size_t>(paused)].On);
}

TEST_F(StepEvents, ARestoredMatchTellsThePresentationItsEndsMessageTensionAndPause) {
    game->Say("CATCH READY", 0.5f);
    const MatchState state = game->Capture();
    game->StepSimulation(Dt);
    // Restore adds to the current record without clearing it, so its events begin at this index.
    const std::size_t before = game->Events().Items().size();
    game->Restore(state);
    bool ends = false, said = false, tension = false, pause = false;
    for (const MatchEvent& e : game->Events().Items().subspan(before)) {
        switch (e.Type) {
        case MatchEvent::Kind::Ends:
            ends = true;
            EXPECT_EQ(e.On, Rules().TeamsSwapped());
            break;
        case MatchEvent::Kind::Message:
            said = true;
            EXPECT_EQ(e.Text, "CATCH READY");
            // The message returns with the time it had left at the capture. The step taken since
            // does not count: 0.5 is expected, not 0.5 - 1/90, about 0.489.
            EXPECT_NEAR(e.Seconds, 0.5f, 1e-4f);
            break;
        case MatchEvent::Kind::Tension:
            tension = true;
            break;
        case MatchEvent::Kind::Pause:
            pause = true;
            EXPECT_FALSE(e.On) << "a match in play sounds";
            break;
        default:
            break;
        }
    }
    EXPECT_TRUE(ends);
    EXPECT_TRUE(said);
    EXPECT_TRUE(tension);
    EXPECT_TRUE(pause);
}

} // namespace
} // namespace Dodgeball
