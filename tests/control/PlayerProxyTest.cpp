// Player proxies: their human limits over many seeded decisions, the idle one's silence, their throws through the
// very swipe path a finger takes, a short seeded ladder cell played to the end of a set, twice, and a short match
// with an idle player played to its end.
#include "PlayableGameFixture.h"

#include "control/GameTouchCommands.h"
#include "control/PlayerProxy.h"
#include "control/ProxyMatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Dodgeball {
namespace {

using Kind = PlayerProxy::Kind;

// Every command a proxy gives, recorded, then passed on (when there is somewhere to pass it).
struct RecordingTouch final : TouchCommands {
    TouchCommands* Next = nullptr;
    std::vector<glm::vec2> Throws;
    int Dodges = 0, Catches = 0, Switches = 0, MovingSticks = 0;
    void Stick(glm::vec2 v) override {
        if (v.x != 0.0f || v.y != 0.0f) MovingSticks += 1;
        if (Next) Next->Stick(v);
    }
    void ThrowSwipe(glm::vec2 d) override {
        Throws.push_back(d);
        if (Next) Next->ThrowSwipe(d);
    }
    void DodgeSwipe(float s) override {
        Dodges += 1;
        if (Next) Next->DodgeSwipe(s);
    }
    void CatchPress() override {
        Catches += 1;
        if (Next) Next->CatchPress();
    }
    void SwitchPress() override {
        Switches += 1;
        if (Next) Next->SwitchPress();
    }
};

struct LimitCase {
    Kind Player;
    float ReactionMin, ReactionMax; // seconds
    float AimMaxDegrees;            // no stroke is ever further off
    float AimSpreadDegrees;         // the standard deviation the strokes show
};

class ProxyLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ProxyLimits, ReactionTimesAndStrokeErrorsStayWithinTheKindsBounds) {
    const LimitCase c = GetParam();
    constexpr int Draws = 20000;
    float lowest = 1e9f, highest = -1e9f, widest = 0.0f;
    double sum = 0.0, squares = 0.0;
    for (std::uint64_t seed : {1ull, 2ull, 99ull}) {
        PlayerProxy proxy(c.Player, PlayerProxy::SeedFor(seed));
        for (int i = 0; i < Draws; ++i) {
            const float r = proxy.DrawReactionSeconds();
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
            const float degrees = proxy.DrawAimNoiseRadians() * 180.0f / 3.14159265f;
            widest = std::max(widest, std::abs(degrees));
            sum += degrees;
            squares += static_cast<double>(degrees) * degrees;
        }
    }
    EXPECT_GE(lowest, c.ReactionMin);
    EXPECT_LE(highest, c.ReactionMax);
    // The whole range is used, not a corner of it.
    EXPECT_LT(lowest, c.ReactionMin + 0.005f);
    EXPECT_GT(highest, c.ReactionMax - 0.005f);
    EXPECT_LE(widest, c.AimMaxDegrees + 1e-3f);
    const double n = 3.0 * Draws, mean = sum / n, spread = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.1) << "strokes are off to both sides alike";
    EXPECT_NEAR(spread, c.AimSpreadDegrees, 0.1 * c.AimSpreadDegrees);
    EXPECT_GT(widest, 0.8f * c.AimMaxDegrees) << "the cut is reached now and then";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProxyLimits,
                         ::testing::Values(LimitCase{Kind::Novice, 0.30f, 0.50f, 22.0f, 10.0f},
                                           LimitCase{Kind::Skilled, 0.18f, 0.28f, 7.5f, 3.0f}),
                         [](const auto& c) { return std::string(PlayerProxy::Name(c.param.Player)); });

TEST(PlayerProxyDraws, AreTheSeedsOwnAndRepeat) {
    PlayerProxy a(Kind::Novice, PlayerProxy::SeedFor(7)), b(Kind::Novice, PlayerProxy::SeedFor(7));
    PlayerProxy c(Kind::Novice, PlayerProxy::SeedFor(8));
    int differing = 0;
    for (int i = 0; i < 100; ++i) {
        const float x = a.DrawReactionSeconds(), y = b.DrawReactionSeconds(), z = c.DrawReactionSeconds();
        EXPECT_EQ(x, y);
        differing += x != z;
        EXPECT_EQ(a.DrawAimNoiseRadians(), b.DrawAimNoiseRadians());
        c.DrawAimNoiseRadians();
    }
    EXPECT_GT(differing, 90);
    EXPECT_NE(PlayerProxy::SeedFor(7), 7u) << "not the match's own stream";
}

TEST(PlayerProxyNames, ParseBackAndRefuseOthers) {
    for (Kind k : {Kind::Idle, Kind::Novice, Kind::Skilled})
        EXPECT_EQ(PlayerProxy::Parse(PlayerProxy::Name(k)), k);
    EXPECT_FALSE(PlayerProxy::Parse("expert"));
    EXPECT_FALSE(PlayerProxy::Parse(""));
}

// ---- In a match ---------------------------------------------------------------------------------------------

class ProxyInPlay : public PlayableGame {
protected:
    // Frames with the proxy looking and touching before each, until it strokes a throw; the frames it took.
    int FramesUntilStroke(PlayerProxy& proxy, RecordingTouch& touch, float mostSeconds) {
        int frames = 0;
        while (touch.Throws.empty() && frames < static_cast<int>(mostSeconds / FrameSeconds)) {
            proxy.Update(*game, touch);
            if (!touch.Throws.empty()) break;
            Frames(1);
            ++frames;
        }
        return frames;
    }
};

TEST_F(ProxyInPlay, AThrowTakesTheSameSwipePathAsAFingerAndGetsTheSameAim) {
    StartPlay();
    QuietCourtWithBall();
    GameTouchCommands commands(*game);
    RecordingTouch touch;
    touch.Next = &commands;
    PlayerProxy proxy(Kind::Skilled, PlayerProxy::SeedFor(3));
    const int frames = FramesUntilStroke(proxy, touch, 6.0f);
    ASSERT_EQ(touch.Throws.size(), 1u) << "a ready ball is thrown within the hold time";
    const glm::vec2 stroke = touch.Throws[0];
    EXPECT_NEAR(glm::length(stroke), 1.0f, 1e-5f);
    EXPECT_GE(stroke.y, 0.5f);
    auto& me = *game->ControlledAthlete();
    ASSERT_TRUE(me.QueuedBall) << "the game took the stroke as a throw";
    EXPECT_EQ(commands.ThrowsStarted, 1);
    const glm::vec3 proxyAim = me.ThrowAim;

    // The same court, the same frames, and a finger drawing that stroke on the HUD's swipe surface.
    Build(std::nullopt);
    StartPlay();
    QuietCourtWithBall();
    Frames(frames);
    auto& finger = *game->ControlledAthlete();
    ASSERT_FALSE(finger.QueuedBall);
    Swipe(CourtPoint(), CourtPoint() + 400.0f * stroke);
    ASSERT_TRUE(finger.QueuedBall);
    EXPECT_NEAR(finger.ThrowAim.x, proxyAim.x, 1e-3f);
    EXPECT_NEAR(finger.ThrowAim.y, proxyAim.y, 1e-3f);
    EXPECT_NEAR(finger.ThrowAim.z, proxyAim.z, 1e-3f);
}

TEST_F(ProxyInPlay, TheIdlePlayerTouchesNothing) {
    StartPlay();
    QuietCourtWithBall();
    RecordingTouch touch;
    PlayerProxy proxy(Kind::Idle, PlayerProxy::SeedFor(1));
    for (int i = 0; i < 240; ++i) {
        proxy.Update(*game, touch);
        Frames(1);
    }
    EXPECT_TRUE(touch.Throws.empty());
    EXPECT_EQ(touch.Dodges + touch.Catches + touch.Switches + touch.MovingSticks, 0);
}

TEST_F(ProxyInPlay, AfterAReactionTimeTheStickRunsAnEmptyHandedPlayerTowardAFreeBall) {
    StartPlay();
    QuietCourtWithBall();
    auto& me = *game->ControlledAthlete();
    DodgeballGame::Ball* ball = game->BallAt(me.Held);
    game->Drop(me);
    // A free ball two metres to his side in his own half, at rest.
    const glm::vec3 spot = me.Position() + glm::vec3(me.Position().x > 0.0f ? -2.0f : 2.0f, 0.0f, -0.5f);
    game->PlaceBall(*ball, {spot.x, DodgeballGame::RestingBallHeight, spot.z});
    ball->PreviousPosition = ball->Position();
    ball->Velocity = glm::vec3(0.0f);
    GameTouchCommands commands(*game);
    PlayerProxy proxy(Kind::Novice, PlayerProxy::SeedFor(5));
    const glm::vec3 start = me.Position();
    // His first look is at once; the stick then holds until the next look, a novice's reaction time later.
    proxy.Update(*game, commands);
    const glm::vec2 stick = commands.Movement();
    ASSERT_GT(glm::length(stick), 0.9f);
    const float d = game->Direction(TeamSide::Blue);
    const glm::vec2 run(stick.x * d, stick.y * d), toBall(spot.x - start.x, spot.z - start.z);
    EXPECT_GT(glm::dot(run, toBall) / glm::length(toBall), 0.9f * glm::length(run)) << "straight at the ball";
}

// ---- A ladder cell ------------------------------------------------------------------------------------------

TEST(ProxyLadderCell, ASeededSetPlaysOutTheSameTwice) {
    AthleteBody::SetModelInstantiator({});
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    ProxyMatch::Settings s;
    s.Seed = 21;
    s.Difficulty = GameDifficulty::Easy;
    s.Player = Kind::Novice;
    s.MaxSets = 1;
    const ProxyMatch::Result a = ProxyMatch::Run(s), b = ProxyMatch::Run(s);
    EXPECT_FALSE(a.Complete);
    EXPECT_EQ(a.BlueScore + a.CoralScore, 1);
    EXPECT_GT(a.Throws, 0) << "the proxy played";
    EXPECT_EQ(a.BlueScore, b.BlueScore);
    EXPECT_EQ(a.Seconds, b.Seconds);
    EXPECT_EQ(a.Throws, b.Throws);
    EXPECT_EQ(a.Hits, b.Hits);
    EXPECT_EQ(a.Dodges, b.Dodges);
    EXPECT_EQ(a.ThreatsMissed, b.ThreatsMissed);
}

// Put the phone down and the match still ends: this seed once left the idle athlete Blue's last, burdened by the
// balls lying behind him and never forfeiting them, until the time limit.
TEST(ProxyMatchIdle, AMatchWithAnIdlePlayerEnds) {
    AthleteBody::SetModelInstantiator({});
    Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
    Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
    ProxyMatch::Settings s;
    s.Seed = 8;
    s.Difficulty = GameDifficulty::Easy;
    s.Player = Kind::Idle;
    s.Length = MatchLength::Short;
    // Two 5-minute halves, a minute's halftime and the sets' overtime come to well under this.
    s.MaxSeconds = 3600.0;
    const ProxyMatch::Result r = ProxyMatch::Run(s);
    EXPECT_TRUE(r.Complete) << "stopped at " << r.Seconds << " s, " << r.BlueScore << "-" << r.CoralScore;
    EXPECT_NE(r.BlueScore, r.CoralScore);
    EXPECT_EQ(r.Throws + r.Dodges + r.CatchWindows + r.Switches, 0) << "the idle player touched nothing";
}

} // namespace
} // namespace Dodgeball
