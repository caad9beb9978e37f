// Whole seeded computer-against-computer matches: they finish, and nothing is ever lost, NaN or out of place.
#include "GameFixture.h"

namespace Dodgeball {
namespace {

class MatchSoak : public GameFixture, public ::testing::WithParamInterface<GameDifficulty> {};

// Plays until the match ends or the bound, checking the world as it goes; returns whether the match completed.
void Soak(DodgeballGame* game, float bound) {
    MatchRules& rules = game->Rules();
    auto Rules = [&]() -> MatchRules& { return rules; };
    std::array<float, 6> restingSince{};
    int steps = 0;
    while (game->Session == SessionPhase::Match && game->SimulationTime() < bound) {
        game->StepSimulation(DodgeballGame::StepSeconds);
        ++steps;
        if (steps % 9 != 0) continue;
        for (const auto& a : game->Players()) {
            const glm::vec3 p = a.Position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(a.Velocity.x));
            ASSERT_LE(std::abs(p.x), 5.5f);
            ASSERT_LE(std::abs(p.z), 10.5f);
        }
        for (const BallRetrieverAgent* r : game->Retrievers())
            ASSERT_TRUE(r->IsOutsideCourt()) << r->Position().x << " " << r->Position().z;
        for (const auto& b : game->Balls()) {
            const glm::vec3 p = b.Position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(b.Velocity.y));
            const bool resting = !b.Holder && !b.InFlight && !b.Live && !b.Retriever;
            if (resting) {
                ASSERT_LE(std::abs(p.x), 5.8f);
                ASSERT_LE(std::abs(p.z), 10.7f);
            }
            // A ball is waiting for its collector while play runs and someone could fetch it: a retriever for a ball
            // out of the court, otherwise an active athlete of that half's team with empty hands and a clear fate.
            bool collectorFree = !DodgeballGame::InRecoveryArea(p) || std::abs(p.z) <= 0.03f;
            for (const auto& a : game->Players())
                if (game->OnSide(p, a.Team) && game->Alive(a) && !a.Held && !game->HasPendingHit(a))
                    collectorFree = true;
            const bool waiting =
                resting && collectorFree && Rules().Phase() == MatchPhase::Playing && !Rules().BallResetPending();
            if (!waiting) {
                restingSince[b.Id] = game->SimulationTime();
            } else {
                ASSERT_LT(game->SimulationTime() - restingSince[b.Id], 20.0f)
                    << "ball " << b.Id << " rests uncollected at " << p.x << ", " << p.z;
            }
        }
    }
}

// A stretch of play of every difficulty long enough for a few sets: the sanitizer build runs these.
TEST_P(MatchSoak, StretchOfPlayKeepsEveryBallAccountedFor) {
    game->SetDifficulty(GetParam());
    game->StartMatch();
#ifdef NDEBUG
    Soak(game, 300.0f);
#else
    Soak(game, 75.0f); // the unoptimised sanitizer build is some thirty times slower
#endif
    if (HasFatalFailure()) return;
    EXPECT_GE(Rules().SetNumber(), 1);
    EXPECT_GT(game->SimulationTime(), 70.0f);
    EXPECT_GT(game->ThrowsMade, 20);
    EXPECT_GT(game->CatchesMade + game->HitsMade, 5);
    EXPECT_GT(game->DodgesMade, 0);
    EXPECT_GT(game->PassesMade, 0);
}

#ifdef NDEBUG
// A whole match, halves, sets and halftime included, in the optimised build only (about ten seconds).
TEST_F(GameFixture, WholeSeededMatchReachesComplete) {
    game->StartMatch();
    Soak(game, 2.0f * 3600.0f);
    if (HasFatalFailure()) return;
    EXPECT_EQ(game->Session, SessionPhase::Results);
    EXPECT_TRUE(Rules().MatchComplete());
    EXPECT_GT(Rules().Score(TeamSide::Blue) + Rules().Score(TeamSide::Coral), 10);
}
#endif

INSTANTIATE_TEST_SUITE_P(Difficulties, MatchSoak,
                         ::testing::Values(GameDifficulty::Easy, GameDifficulty::Normal, GameDifficulty::Hard));

} // namespace
} // namespace Dodgeball
