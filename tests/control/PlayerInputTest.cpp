// Input end to end: fingers on the real HUD rectangles (stick, swipe court, catch, switch, pause) become the
// player's athlete's moves, throws, catch windows, dodges and switches in the simulation.
#include "PlayableGameFixture.h"

#include "control/HumanController.h"
#include "platform/render/Camera.h"

#include <cmath>
#include <limits>

namespace Dodgeball {
namespace {

// Drives the headless game by pointers on the HUD canvas, by the HUD's key entry points and by
// direct calls to HumanController, then reads the result from athletes, balls and counters. Each
// test starts in play, with the other athletes' thinking put off and the controlled athlete
// holding an activated ball. The simulation advances only through Frames and Seconds, so a check
// straight after a tap or swipe sees what the input itself did, before any step. The threat tests
// build on the same start with a ball launched by hand.
class PlayerInput : public PlayableGame {
protected:
    void SetUp() override {
        PlayableGame::SetUp();
        StartPlay();
        QuietCourtWithBall();
    }
};

TEST_F(PlayerInput, TheStickMovesThePlayerTowardTheOpponents) {
    auto& me = *game->ControlledAthlete();
    const glm::vec3 before = me.Position();
    const glm::vec2 stick = Centre("Movement stick");
    canvas->PointerDown(3, stick);
    canvas->PointerMove(3, stick + glm::vec2(0.0f, 80.0f));
    // ControllersTest expects 3.4 units per second at full stick, which would give 1.7 in this
    // half second, so the bound of 1.0 leaves slack.
    Seconds(0.5f);
    const glm::vec3 moved = me.Position() - before;
    EXPECT_GT(moved.z, 1.0f); // up the screen is toward Coral's half
    EXPECT_LT(std::abs(moved.x), 0.2f);
    canvas->PointerUp(3, stick + glm::vec2(0.0f, 80.0f));
    // Read after the finger lifts but before the next frame. An athlete still walking at 3.4 per
    // second would cover about 1.0 in the 0.3 s that follow, far beyond the 0.05 allowed.
    const glm::vec3 released = me.Position();
    Seconds(0.3f);
    EXPECT_LT(glm::length(me.Position() - released), 0.05f);
}

TEST_F(PlayerInput, ASwipeUpThrowsTheHeldBallIntoTheCourt) {
    auto& me = *game->ControlledAthlete();
    DodgeballGame::Ball* ball = game->BallAt(me.Held);
    ASSERT_NE(ball, nullptr);
    const int throws = game->ThrowsMade;
    Swipe(CourtPoint(), CourtPoint() + glm::vec2(0.0f, 320.0f));
    // A throw has two stages: the swipe queues the ball by its id, and the release, which raises
    // ThrowsMade, comes within the next 0.25 s of frames.
    EXPECT_EQ(me.QueuedBall, ball->Id) << "the throw starts at once";
    Seconds(0.25f);
    EXPECT_EQ(game->ThrowsMade, throws + 1);
    EXPECT_TRUE(ball->InFlight);
    EXPECT_GT(ball->Velocity.z, 5.0f);
    EXPECT_LT(std::abs(ball->Velocity.x), 0.25f * ball->Velocity.z) << "straight up the screen is straight along z";
}

TEST_F(PlayerInput, ASwipeWithoutABallThrowsNothing) {
    auto& me = *game->ControlledAthlete();
    // Fetched before the drop, because Held no longer names the ball afterwards.
    DodgeballGame::Ball* ball = game->BallAt(me.Held);
    game->Drop(me);
    // Out of reach, or he would pick it straight up again.
    game->PlaceBall(*ball, {-4.0f, DodgeballGame::RestingBallHeight, -8.5f});
    // Keeps both positions equal, so the jump to the new place does not read as a path flown
    // between them.
    ball->PreviousPosition = ball->Position();
    Frames(1);
    ASSERT_FALSE(me.Held);
    Swipe(CourtPoint(), CourtPoint() + glm::vec2(0.0f, 320.0f));
    Seconds(0.3f);
    EXPECT_FALSE(me.QueuedBall);
    for (const auto& b : game->Balls())
        EXPECT_NE(b.Thrower, me.Slot()) << "ball " << b.Id;
}

TEST_F(PlayerInput, TheCatchButtonOpensTheCatchWindow) {
    auto& me = *game->ControlledAthlete();
    Tap("Catch");
    EXPECT_GT(me.CatchUntil, game->SimulationTime());
    // CatchReadyAt is a point in simulation time, and no step has run since the tap, so the whole
    // cooldown still lies ahead.
    EXPECT_NEAR(me.CatchReadyAt - game->SimulationTime(), DodgeballGame::CatchCooldown, 1e-4f);
    // Cooling down: the button takes no touch until the cooldown has run out.
    Frames(2);
    const float readyAt = me.CatchReadyAt;
    Tap("Catch");
    // An accepted second press would set a later time, since two frames have passed since the
    // first.
    EXPECT_EQ(me.CatchReadyAt, readyAt);
}

TEST_F(PlayerInput, ASidewaysSwipeDodgesToThatSideOfTheScreen) {
    auto& me = *game->ControlledAthlete();
    game->Drop(me);
    Frames(1);
    const int dodges = game->DodgesMade;
    const glm::vec3 before = me.Position();
    Swipe(CourtPoint(), CourtPoint() + glm::vec2(-300.0f, 0.0f));
    EXPECT_EQ(game->DodgesMade, dodges + 1);
    // For a unit direction, x below -0.99 means within about 8 degrees of straight left.
    EXPECT_LT(me.DodgeDirection.x, -0.99f);
    Seconds(0.3f);
    EXPECT_LT(me.Position().x - before.x, -0.8f);
}

TEST_F(PlayerInput, TheSwitchButtonHandsControlToTheNextActiveTeammate) {
    // The start at Blue 4 matters: the next index, 5, is put out below, so the search must pass it
    // and wrap to 0.
    ASSERT_EQ(game->ControlledAthlete(), &Blue(4));
    game->Rules().Eliminate(TeamSide::Blue, 5);
    Frames(2);
    Tap("Switch teammate");
    EXPECT_EQ(game->ControlledAthlete(), &Blue(0)) << "Blue 5 is out, so control wraps to Blue 0";
    Tap("Switch teammate");
    EXPECT_EQ(game->ControlledAthlete(), &Blue(1));
}

TEST_F(PlayerInput, PausedTheControlsDoNothing) {
    Tap("Pause");
    ASSERT_TRUE(game->Paused);
    auto& me = *game->ControlledAthlete();
    const glm::vec3 before = me.Position();
    // Beside the pause card, whose buttons would take the finger.
    Swipe({60.0f, 600.0f}, {60.0f, 920.0f});
    const glm::vec2 stick = Centre("Movement stick");
    canvas->PointerDown(3, stick);
    canvas->PointerMove(3, stick + glm::vec2(0.0f, 80.0f));
    Seconds(0.4f);
    // He still holds the ball, and a stroke of the same 320 pixels queues a throw in running play,
    // so only the pause can explain an empty queue.
    EXPECT_FALSE(me.QueuedBall);
    EXPECT_EQ(me.Position(), before);
    // Lifts the finger before resuming, so that no held stick walks the athlete once play goes on.
    canvas->PointerUp(3, stick);
    Tap("Resume");
    EXPECT_FALSE(game->Paused);
}

TEST_F(PlayerInput, TheApplicationGoingAwayPausesAndComingBackDoesNot) {
    const float t = game->SimulationTime();
    scene->Pause(true);
    EXPECT_TRUE(game->Paused);
    scene->Pause(false);
    EXPECT_TRUE(game->Paused);
    Seconds(0.5f);
    // Exact equality is meant: not one simulation step may run in these 30 frames.
    EXPECT_EQ(game->SimulationTime(), t);
}

TEST_F(PlayerInput, KeysRaiseTheSameEventsUnderTheSameGate) {
    auto& me = *game->ControlledAthlete();
    hud->KeyCatch();
    EXPECT_GT(me.CatchUntil, game->SimulationTime());
    // Waits out the cooldown with 0.1 s to spare, so the throw is tried with the catch over.
    Seconds(DodgeballGame::CatchCooldown + 0.1f);
    hud->KeyThrow();
    EXPECT_TRUE(me.QueuedBall) << "Space throws at the kept target";
    Seconds(0.6f);
    hud->SetKeyStick({1.0f, 0.0f});
    const glm::vec3 before = me.Position();
    Seconds(0.3f);
    EXPECT_GT(me.Position().x - before.x, 0.5f);
    // The key stick keeps its value until it is set again, so it has to be zeroed by hand.
    hud->SetKeyStick({0.0f, 0.0f});
    hud->KeyPause();
    EXPECT_TRUE(game->Paused);
    const int dodges = game->DodgesMade;
    hud->KeyDodge(1.0f);
    EXPECT_EQ(game->DodgesMade, dodges) << "paused: no dodge";
    hud->KeyPause();
    EXPECT_FALSE(game->Paused);
}

// ---- Swipe aim -------------------------------------------------------------------------------------------------

TEST_F(PlayerInput, TheStrokeMustPointWithinSixtyDegreesOfStraightUp) {
    glm::vec3 aim;
    // Completes a unit vector with y = 0.5: x is about 0.866, and the angle from straight up is
    // acos(0.5) = 60 degrees, the limit itself, which is accepted. The next stroke, with y =
    // 0.49998, lies about 0.001 degrees beyond it and is refused.
    const float x = std::sqrt(1.0f - 0.5f * 0.5f);
    EXPECT_TRUE(HumanController::SwipeThrowAim(*game, {x, 0.5f}, aim));
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {std::sqrt(1.0f - 0.49998f * 0.49998f), 0.49998f}, aim));
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {0.0f, -1.0f}, aim));
    // Comparisons with NaN are false, so a test that only rejects values below a limit would let
    // this stroke through.
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, aim));
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {0.0f, 0.001f}, aim)) << "too short to have a direction";
}

TEST_F(PlayerInput, WithNobodyNearTheLineTheAimIsTwelveMetresAlongItAtChestHeight) {
    for (auto& a : game->Players())
        if (a.Team == TeamSide::Coral) game->Rules().Eliminate(TeamSide::Coral, a.Index);
    glm::vec3 aim;
    ASSERT_TRUE(HumanController::SwipeThrowAim(*game, {0.0f, 1.0f}, aim));
    const glm::vec3 h = game->Hand(*game->ControlledAthlete());
    // The twelve metres are measured from the hand and on the ground plane only; height is fixed
    // separately.
    EXPECT_NEAR(glm::length(glm::vec2(aim.x - h.x, aim.z - h.z)), 12.0f, 1e-3f);
    EXPECT_FLOAT_EQ(aim.y, 1.1f);
}

TEST_F(PlayerInput, ASwipeWhoseProjectionIsNotFiniteIsRefused) {
    // A camera that cannot place the stroke on the court (its picture maths gives NaN): nothing may be thrown.
    Camera& camera = *game->GameCamera();
    camera.FieldOfView = std::numeric_limits<float>::quiet_NaN();
    // Starts non-zero so that the check for zero below proves a refusal clears the output.
    glm::vec3 aim{1.0f};
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {0.0f, 1.0f}, aim));
    EXPECT_EQ(aim, glm::vec3(0.0f));
    HumanController::ThrowSwipe(*game, {0.0f, 1.0f});
    EXPECT_FALSE(game->ControlledAthlete()->QueuedBall);

    // A camera looking level from hand height: every stroke's ray runs above the hand's plane.
    camera.FieldOfView = 60.0f;
    const glm::vec3 h = game->Hand(*game->ControlledAthlete());
    // The quaternion takes w first, so this is no rotation: the camera looks level along z from 6
    // units behind the hand.
    camera.Owner().SetPositionAndRotation({h.x, h.y, h.z - 6.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(HumanController::SwipeThrowAim(*game, {0.0f, 1.0f}, aim));
    HumanController::ThrowSwipe(*game, {0.0f, 1.0f});
    EXPECT_FALSE(game->ControlledAthlete()->QueuedBall);
}

// ---- Incoming threat -------------------------------------------------------------------------------------------

class IncomingThreat : public PlayerInput {
protected:
    // A live Coral ball that reaches the player's body 0.3 s from now, coming from the given side.
    DodgeballGame::Ball& Incoming(float side) {
        auto& me = *game->ControlledAthlete();
        const glm::vec3 p = game->Figure(me).BodyWorldPosition();
        auto& ball = game->Balls()[4];
        if (ball.Holder) game->Drop(*game->AthleteAt(ball.Holder));
        game->ClearBall(ball);
        // The upward speed cancels gravity over the flight: 0.5 * g * 0.3 * 0.3 up less 0.5 * g *
        // 0.3² down is zero, so the ball is back at its starting height after 0.3 s.
        const glm::vec3 velocity(-side * 5.0f, 0.5f * DodgeballGame::Gravity * 0.3f, -10.0f);
        // Steps back 0.3 s along the horizontal velocity. For side +1 that is (-5, -10), so the
        // ball starts 1.5 to the +x side of the body and 3 further along z. Height is left out
        // because rise and fall cancel.
        game->PlaceBall(ball, p - 0.3f * glm::vec3(velocity.x, 0.0f, velocity.z));
        ball.PreviousPosition = ball.Position();
        ball.Velocity = velocity;
        ball.InFlight = ball.Live = true;
        ball.Team = TeamSide::Coral;
        ball.Thrower = Coral(1).Slot();
        return ball;
    }
    bool WarningShown() { return Find("Incoming ball warning")->ActiveInHierarchy(); }
};

TEST_F(IncomingThreat, TheWarningSitsAboveTheBallOnItsSideOfTheScreen) {
    auto& ball = Incoming(+1.0f);
    float x = 0.0f, seconds = 0.0f;
    ASSERT_TRUE(HumanController::IncomingThreat(*game, x, seconds));
    EXPECT_NEAR(seconds, 0.3f, 1e-3f);
    const float expected = game->GameCamera()->WorldToViewportPoint(ball.Position()).x;
    EXPECT_NEAR(x, expected, 1e-5f);
    EXPECT_GT(x, 0.5f) << "a ball from the court's +x comes from the right of the picture";
    // Refreshes the HUD directly instead of running a frame, so the ball stays where the expected
    // value was taken.
    gameHud->Refresh(*game);
    ASSERT_TRUE(WarningShown());
    // The marker follows the ball's viewport x but stops short of the edges: a ball at 0.9 is
    // marked at 0.82.
    EXPECT_NEAR(Find("Incoming ball warning")->AnchorMin.x, std::clamp(expected, 0.18f, 0.82f), 1e-5f);
}

TEST_F(IncomingThreat, NoWarningForABallGoingAwayOrWhilePaused) {
    auto& ball = Incoming(-1.0f);
    gameHud->Refresh(*game);
    EXPECT_TRUE(WarningShown());
    ball.Velocity = -ball.Velocity;
    gameHud->Refresh(*game);
    EXPECT_FALSE(WarningShown());
    // Turns the ball back toward the player, so that the refusal below comes from the pause and
    // not from the direction.
    ball.Velocity = -ball.Velocity;
    game->TogglePause();
    float x = 0.0f, seconds = 0.0f;
    EXPECT_FALSE(HumanController::IncomingThreat(*game, x, seconds));
    // A refusal still writes both outputs: the middle of the picture and the largest float as the
    // time, replacing the zeros passed in.
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(seconds, std::numeric_limits<float>::max());
    EXPECT_FALSE(WarningShown());
}

} // namespace
} // namespace Dodgeball
