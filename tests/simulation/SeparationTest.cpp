// Teammates keep apart: a soft separation after the movement eases bodies to about two body radii and never lets
// them stand inside each other, without pushing anyone toward a line, out of the clamp area or into a fault; the
// opening rush and athletes in a catch are left alone.
#include "GameFixture.h"

#include "common/Court.h"

namespace Dodgeball {
namespace {

class Separation : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        StartPlay();
        ClearCourt();
        for (auto& a : game->Players())
            a.CatchReadyAt = a.DodgeReadyAt = 1e9f;
    }
    void EndRush() {
        for (int id = 0; id < MatchRules::BallCount; ++id) {
            const TeamSide team = MatchRules::DesignatedTeam(id);
            Rules().RecordRushPickup(team, id);
            Rules().TryActivateBall(team, id, true);
        }
        ASSERT_FALSE(Rules().OpeningRush());
    }
    static float Apart(const DodgeballGame::Athlete& a, const DodgeballGame::Athlete& b) {
        const glm::vec3 d = a.Position() - b.Position();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
};

TEST_F(Separation, TeammatesWalkingIntoEachOtherNeverStandInsideEachOther) {
    EndRush();
    auto& a = Player(TeamSide::Blue, 1);
    auto& b = Player(TeamSide::Blue, 2);
    Place(a, {-1.5f, 0, -5});
    Place(b, {1.5f, 0, -5.05f});
    float closest = 10.0f;
    for (int i = 0; i < 180; ++i) {
        game->Move(a, {1, 0, 0}, Dt);
        game->Move(b, {-1, 0, 0}, Dt);
        game->SeparateTeammates(Dt);
        closest = std::min(closest, Apart(a, b));
    }
    EXPECT_GE(closest, DodgeballGame::TeammateMinimumMetres - 1e-4f);
    // Pressing on, they slide past each other rather than stop dead or pass through.
    EXPECT_GT(a.Position().x, b.Position().x);
}

struct Situation {
    const char* Name;
    glm::vec3 A, B; // Blue 1 and Blue 2
    bool Rush = false;
    bool ACatching = false;
    // What must hold after a second of separation.
    bool Parted = true;
    bool AStays = false;
};

TEST_F(Separation, TableOfSituations) {
    const float side = Court::InnerHalfWidth;
    const Situation cases[] = {
        {"apart already", {0, 0, -5}, {1, 0, -5}, false, false, true, true},
        {"close in the open", {0, 0, -5}, {0.3f, 0, -5}},
        {"on the same spot", {0, 0, -5}, {0, 0, -5}},
        {"one at a side line", {side - 0.58f, 0, -5}, {side - 0.8f, 0, -5}},
        {"one at the back line", {1, 0, -(Court::InnerHalfLength - 0.38f)}, {1, 0, -(Court::InnerHalfLength - 0.6f)}},
        {"one at the centre line", {1, 0, -0.5f}, {1, 0, -0.72f}},
        {"in a corner",
         {side - 0.58f, 0, -(Court::InnerHalfLength - 0.58f)},
         {side - 0.75f, 0, -(Court::InnerHalfLength - 0.75f)}},
        {"one catching", {0, 0, -5}, {0.3f, 0, -5}, false, true, true, true},
        {"during the opening rush", {0, 0, -5}, {0.3f, 0, -5}, true, false, false, true},
    };
    for (const Situation& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        if (!c.Rush) EndRush();
        auto& a = Player(TeamSide::Blue, 1);
        auto& b = Player(TeamSide::Blue, 2);
        Place(a, c.A);
        Place(b, c.B);
        if (c.ACatching) a.CatchUntil = game->SimulationTime() + 10.0f;
        const glm::vec3 a0 = a.Position(), b0 = b.Position();
        // Standing where they were put is no fault: the separation must not make one.
        for (auto* who : {&a, &b}) {
            game->CheckBoundary(*who);
            ASSERT_FALSE(game->HasBoundaryFault(*who)) << "the case itself stands on a line";
        }
        const float before = Apart(a, b);
        float closest = before;
        for (int i = 0; i < 90; ++i) {
            game->SeparateTeammates(Dt);
            closest = std::min(closest, Apart(a, b));
            // Never toward a line the athlete stands near, never out of the clamp area, never into a fault.
            for (const auto* who : {&a, &b}) {
                const glm::vec3 p = who->Position();
                const glm::vec3 p0 = who == &a ? a0 : b0;
                EXPECT_LE(std::abs(p.x),
                          std::max(std::abs(p0.x), side - DodgeballGame::SeparationLineMarginMetres) + 1e-4f);
                const float depth = -p.z * game->Direction(who->Team), depth0 = -p0.z * game->Direction(who->Team);
                EXPECT_LE(depth,
                          std::max(depth0, Court::InnerHalfLength - DodgeballGame::SeparationLineMarginMetres) + 1e-4f);
                EXPECT_GE(depth,
                          std::min(depth0, Court::CentreLineHalfWidth + DodgeballGame::SeparationLineMarginMetres) -
                              1e-4f);
                EXPECT_LE(std::abs(p.x), Court::ClampHalfWidth);
                EXPECT_LE(std::abs(p.z), Court::ClampHalfLength);
            }
        }
        if (c.Parted) {
            EXPECT_GE(Apart(a, b), DodgeballGame::TeammateSpacingMetres - 0.01f);
            EXPECT_GE(closest, std::min(before, DodgeballGame::TeammateMinimumMetres) - 1e-4f);
        } else {
            EXPECT_EQ(b.Position(), b0);
        }
        if (c.AStays) {
            EXPECT_EQ(a.Position(), a0);
        }
        for (auto* who : {&a, &b}) {
            game->CheckBoundary(*who);
            EXPECT_FALSE(game->HasBoundaryFault(*who));
        }
    }
}

// A player back from the queue enters where no teammate stands.
TEST_F(Separation, APlayerComingBackEntersBesideATeammateNotInsideHim) {
    auto& back = Player(TeamSide::Blue, 5);
    auto& there = Player(TeamSide::Blue, 1);
    const glm::vec3 home = game->ReturnSpot(back);
    Place(there, home);
    there.Home = Player(TeamSide::Blue, 1).Home;
    const glm::vec3 spot = game->ReturnSpot(back);
    EXPECT_EQ(spot.z, home.z);
    EXPECT_GE(std::abs(spot.x - there.Position().x), DodgeballGame::TeammateSpacingMetres);
    EXPECT_LE(std::abs(spot.x), Court::InnerHalfWidth - DodgeballGame::SeparationLineMarginMetres);
}

} // namespace
} // namespace Dodgeball
