// DodgeballGame tutorial: the four lessons (move, throw, catch, dodge), how each sets up the court, what passes
// it, and the practice balls thrown at the player in the catch and dodge lessons.
#include "athlete/AthleteBody.h"
#include "simulation/DodgeballGame.h"

#include <limits>

namespace Dodgeball {

namespace {

// The player's athlete in every lesson: Blue 4.
constexpr int LessonAthlete = 4;
constexpr int LessonTarget = 10;
// Who holds which ball when a lesson starts: Blue 0, 4, 5 and Coral 0, 4, 5.
constexpr int LessonHolders[6] = {0, 4, 5, 6, 10, 11};
constexpr int PracticeBall = 3;
constexpr int PracticeThrower = 6;
constexpr float FirstBallSeconds = 1.3f;
constexpr float BallIntervalSeconds = 2.7f;
constexpr float PracticeFlightSeconds = 0.8f;
constexpr float DodgePassedAirSeconds = 0.86f;

} // namespace

void DodgeballGame::PrepareTutorialLesson(int step) {
    state.TutorialStep = step;
    state.Rules.ResetMatch();
    PrepareCourt(true);
    StartWhistle();
    state.IngressUntil = state.Now;
    // The lesson's balls would give one side a majority (a missed practice ball comes to rest on Blue's half) and
    // its burden clock would forfeit them in the middle of a lesson; nobody is on the clock while learning.
    state.Rules.PauseBurden(true);

    constexpr float Never = std::numeric_limits<float>::max();
    auto standAtHome = [&](Athlete& a) {
        PlaceAthlete(a, a.Home);
        Figure(a).ResetPose();
        a.Velocity = glm::vec3(0.0f);
        a.ThinkAt = Never;
    };
    for (Athlete& a : state.Athletes)
        standAtHome(a);
    for (int i = 0; i < 6; ++i) {
        Athlete& holder = state.Athletes[LessonHolders[i]];
        // Taken behind the attack line so the ball counts as activated.
        PlaceAthlete(holder, {holder.Home.x, 0.0f, -6.5f * Direction(holder.Team)});
        Figure(holder).ResetPose();
        Ball& ball = state.Balls[i];
        SetBallPosition(ball, Hand(holder));
        ball.PreviousPosition = ball.Position();
        Give(holder, ball);
    }
    for (Athlete& a : state.Athletes)
        standAtHome(a);

    Athlete& player = state.Athletes[LessonAthlete];
    Control(&player);
    state.Target = LessonTarget;
    if (step > 1) {
        // The catch and dodge lessons start empty-handed; the ball waits out of the way.
        Ball* own = BallAt(player.Held);
        Drop(player);
        if (own) {
            SetBallPosition(*own, {3.7f, RestingBallHeight, -8.0f});
            own->PreviousPosition = own->Position();
        }
    }
    state.LessonOrigin = player.Position();
    state.LessonThrows = ThrowsMade;
    state.LessonCatches = CatchesMade;
    state.LessonDodges = DodgesMade;
    state.TutorialIncoming = nullptr;
    ClearMessage();
    state.TutorialNextBallAt = state.Now + FirstBallSeconds;
    if (step == 4) Say("TRAINING COMPLETE", 2.0f);
    RefreshHud();
}

void DodgeballGame::UpdateTutorial() {
    if (state.TutorialStep < 0 || state.TutorialStep > 3) return;
    Athlete& player = state.Athletes[LessonAthlete];
    // Being hit, or play stopping, repeats the lesson from a fresh court.
    if (!Alive(player) || state.Rules.Phase() != MatchPhase::Playing) {
        PrepareTutorialLesson(state.TutorialStep);
        return;
    }
    state.Rules.PauseBurden(true);
    bool passed = false;
    switch (state.TutorialStep) {
    case 0:
        passed = glm::length(player.Position() - state.LessonOrigin) >= 1.1f;
        break;
    case 1:
        passed = ThrowsMade > state.LessonThrows;
        break;
    case 2:
        passed = CatchesMade > state.LessonCatches;
        break;
    default:
        // A dodge counts once the practice ball has gone by without hitting.
        passed = DodgesMade > state.LessonDodges && TutorialIncoming() &&
                 TutorialIncoming()->AirTime >= DodgePassedAirSeconds && !TutorialIncoming()->IsPending(player) &&
                 !HasPendingHit(player);
        break;
    }
    if (passed) {
        state.TutorialSuccessMask |= 1 << state.TutorialStep;
        PrepareTutorialLesson(state.TutorialStep + 1);
        return;
    }
    if (state.TutorialStep >= 2 && state.Now >= state.TutorialNextBallAt) {
        LaunchTutorialBall();
        state.TutorialNextBallAt = state.Now + BallIntervalSeconds;
    }
}

void DodgeballGame::LaunchTutorialBall() {
    Ball& ball = state.Balls[PracticeBall];
    if (Athlete* holder = AthleteAt(ball.Holder)) Drop(*holder);
    ClearBall(ball);
    Athlete& player = state.Athletes[LessonAthlete];
    glm::vec3 facing = Figure(player).RootFacing();
    facing.y = 0.0f;
    facing = glm::length(facing) > 0.00001f ? glm::normalize(facing) : glm::vec3(0.0f, 0.0f, Direction(player.Team));
    const glm::vec3 aim = Figure(player).BodyWorldPosition() + 0.36f * facing;
    const glm::vec3 start = aim + 4.8f * facing;
    ball.Team = TeamSide::Coral;
    ball.Thrower = PracticeThrower;
    ball.InFlight = true;
    ball.Live = true;
    SetBallPosition(ball, start);
    ball.PreviousPosition = start;
    ball.AirTime = 0.0f;
    // Reaches the aim point after 0.8 s at the height it started from.
    ball.Velocity =
        (aim - start) / PracticeFlightSeconds + glm::vec3(0.0f, 0.5f * Gravity * PracticeFlightSeconds, 0.0f);
    StartTrail(ball, false);
    state.TutorialIncoming = ball.Id;
    if (state.TutorialStep == 3) Say("DODGE THE INCOMING BALL", 1.0f);
}

} // namespace Dodgeball
