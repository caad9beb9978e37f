// DodgeballGame court set-ups: the line-up before a set, the physical ball reset, clearing a ball and an
// athlete's action.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "common/Math.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/CourtFormation.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

namespace {
// Where the athletes line up on their back line for a set and for a ball reset, across the court.
constexpr float SetUpX[6] = {-3.5f, -2.1f, 2.1f, -0.7f, 0.7f, 3.5f};
} // namespace

void DodgeballGame::PrepareCourt(bool resetRules) {
    for (Athlete& a : state.Athletes)
        a.SwipeShot.reset();
    ResetTeamTactics();
    for (MatchState::Athlete& a : state.Athletes)
        a.PendingReason = MatchState::OutReason::None;
    if (resetRules) state.Rules.ResetSet();
    state.PendingBlueOut = state.PendingCoralOut = state.BoundaryBlueOut = state.BoundaryCoralOut = 0;
    state.PhysicalReset = BallResetReason::None;
    state.TimeoutRequested = state.LastNoBlocking = false;
    state.CatchCount = 0;
    state.Catches = {};
    const bool quick = state.Rules.SetNumber() > 0 && state.Rules.HalfSecondsRemaining() > 0.0f &&
                       state.Rules.HalfSecondsRemaining() <= 5.0f;
    state.ReadyWhistleAt = state.Now + (quick ? 0.0f : 3.0f);
    for (Ball& b : state.Balls)
        ClearBall(b);
    for (Athlete& a : state.Athletes) {
        const float d = Direction(a.Team);
        a.Home = CourtFormation::Home(a.Index, d);
        a.Facing = d > 0.0f ? Math::Identity() : Math::AngleAxis(180.0f, Math::Up());
        Figure(a).SetRootRotation(a.Facing);
        PlaceAthlete(a, {SetUpX[a.Index] * d, 0.0f, -Court::LineUpDepth * d});
        ResetAthleteAction(a);
        a.Visible = true;
        Figure(a).SetAlive(true);
    }
    for (Ball& b : state.Balls) {
        const TeamSide team = MatchRules::DesignatedTeam(b.Id);
        const float d = Direction(team);
        b.Team = team;
        SetBallPosition(b, {(0.5f + 0.5f * static_cast<float>(b.Id % 3)) * d, RestingBallHeight, 0.0f});
        b.PreviousPosition = b.Position();
    }
    Control(&state.Athletes[4]);
    state.Target = 7;
    if (state.PreparedHalf != state.Rules.HalfNumber() || retrievers.empty()) {
        CreateRetrievers();
        // The camera mirrors for the second half and the arena turns with it.
        RecordEnds();
    }
    state.PreparedHalf = state.Rules.HalfNumber();
    RefreshHud();
}

void DodgeballGame::PrepareBallReset(BallResetReason reason) {
    state.PhysicalReset = reason;
    state.ResetWhistleAt = state.Now + 2.0f;
    BallResets += 1;
    const OptionalTeam v = state.Rules.ConsumeBurdenViolation();
    if (reason == BallResetReason::BurdenViolation && v) {
        BurdenViolations += 1;
        int k = 0;
        // Every ball the burden counted against the team goes, those resting in its half too: a team that
        // leaves its balls on the floor instead of throwing would otherwise be burdened again at once, and a
        // lone athlete who never picks them up would stall the set for ever.
        for (Ball& b : state.Balls) {
            if (ControllingTeam(b) != *v) continue;
            if (Athlete* holder = AthleteAt(b.Holder)) {
                holder->QueuedBall = nullptr;
                holder->Held = nullptr;
                Figure(*holder).SetHolding(false);
            }
            ClearBall(b);
            const TeamSide receiver = OtherTeam(*v);
            b.Team = receiver;
            // Three to a row, the next row nearer the centre line: a violation forfeits at least four balls,
            // and a fourth on the first one's spot would lie inside it.
            const int row = k / 3;
            const float depth = 6.8f - ForfeitRowSpacing * static_cast<float>(row);
            SetBallPosition(b, {static_cast<float>(k % 3 - 1) * 2.5f, RestingBallHeight, -depth * Direction(receiver)});
            b.PreviousPosition = b.Position();
            ++k;
        }
        Say(*v == TeamSide::Blue ? "BLUE BURDEN VIOLATION — BALLS FORFEITED"
                                 : "CORAL BURDEN VIOLATION — BALLS FORFEITED",
            3.0f);
    } else if (reason == BallResetReason::HalfExpired) {
        for (Athlete& a : state.Athletes) {
            a.QueuedBall = nullptr;
            if (a.Held) Figure(a).SetHolding(false);
            a.Held = nullptr;
        }
        for (Ball& b : state.Balls) {
            ClearBall(b);
            const TeamSide team = MatchRules::DesignatedTeam(b.Id);
            b.Team = team;
            SetBallPosition(b, {static_cast<float>(b.Id % 3 - 1) * 2.5f, RestingBallHeight, -6.8f * Direction(team)});
            b.PreviousPosition = b.Position();
        }
        Say("HALF CLOCK ENDED — FINISH SET, NO BLOCKING", 3.0f);
    }
    for (Athlete& a : state.Athletes) {
        if (!Alive(a)) continue;
        a.QueuedBall = nullptr;
        a.DodgeUntil = a.CatchUntil = a.ThrowUntil = 0.0f;
        // The set-up spots on the back line, 1.4 m apart: two home spots share nearly the same x and would stand
        // the athletes inside each other while the court stands still.
        PlaceAthlete(a, {SetUpX[a.Index] * Direction(a.Team), 0.0f, -Court::LineUpDepth * Direction(a.Team)});
        Figure(a).ResetPose();
    }
}

void DodgeballGame::ClearBall(Ball& ball) {
    if (BallRetrieverAgent* r = RetrieverAt(ball.Retriever)) r->SetHolding(false);
    ball.DisarmedPlayer = ball.Thrower = ball.Holder = nullptr;
    ball.DisarmSource = nullptr;
    ball.Retriever = nullptr;
    ball.PassRecipient = nullptr;
    ball.IsDisarmedFlight = ball.InFlight = ball.Live = false;
    ball.DisarmBirthStep = -1;
    ball.RetrievalStage = 0;
    ball.Pending = 0;
    ball.Velocity = glm::vec3(0.0f);
    StopTrail(ball, true);
    ShowBall(ball, true);
}

void DodgeballGame::ResetAthleteAction(Athlete& athlete) {
    athlete.QueuedBall = athlete.Held = nullptr;
    athlete.CatchUntil = athlete.CatchReadyAt = athlete.DodgeUntil = athlete.DodgeReadyAt = 0.0f;
    athlete.ThrowUntil = athlete.ReleaseAt = 0.0f;
    athlete.ThinkAt = state.Now + state.Rng.Range(0.8f, 2.0f);
    athlete.Velocity = glm::vec3(0.0f);
    Figure(athlete).SetHolding(false);
    Figure(athlete).ResetPose();
}

} // namespace Dodgeball
