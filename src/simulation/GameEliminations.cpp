// DodgeballGame eliminations and court set-ups: the per-step elimination batch, possession for the burden rule,
// ball activation, court preparation, whistles, ball resets, timeouts, continue and restart.
#include "arena/ArenaView.h"
#include "athlete/AthleteView.h"
#include "common/Court.h"
#include "common/Math.h"
#include "control/BallRetrieverAgent.h"
#include "feedback/MatchFeedback.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "simulation/CourtFormation.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

void DodgeballGame::QueueEliminationReason(Athlete& athlete, std::string_view reason) {
    if (!Alive(athlete)) return;
    std::string_view& stored = eliminationReasons[athlete.Slot()];
    if (stored.empty() || reason == LineContactOut) stored = reason;
    (athlete.Team == TeamSide::Blue ? pendingBlueOut : pendingCoralOut) |= 1 << athlete.Index;
}

void DodgeballGame::ApplyEliminationBatch() {
    const int blueMask = pendingBlueOut, coralMask = pendingCoralOut;
    pendingBlueOut = pendingCoralOut = 0;
    if (blueMask == 0 && coralMask == 0 && pendingCatches.empty()) return;
    const PlayResolution r = rules->ResolvePlays(blueMask, coralMask, &pendingCatches);
    boundaryBlueOut = boundaryCoralOut = 0;
    if (r.IsWash()) {
        eliminationReasons.fill({});
        pendingCatches.clear();
        Washes += 1;
        Say("WASH — SAME SET CONTINUES", 1.5f);
        return;
    }
    bool controlledOut = false;
    for (Athlete& a : players) {
        const int out = a.Team == TeamSide::Blue ? r.BlueEliminatedMask() : r.CoralEliminatedMask();
        const int back = a.Team == TeamSide::Blue ? r.BlueReturnedMask() : r.CoralReturnedMask();
        if ((out >> a.Index) & 1) {
            const std::string_view stored = eliminationReasons[a.Slot()];
            const std::string_view reason = stored.empty() ? CaughtOut : stored;
            if (&a == controlled) {
                lastOutReason = reason;
                Say(lastOutReason, 2.2f);
                controlledOut = true;
            }
            ForgetOldContacts(a);
            const int queued = a.Team == TeamSide::Blue ? blueMask : coralMask;
            if ((queued >> a.Index) & 1) HitsMade += 1;
            MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Elimination, a.Position());
            e.Athlete = static_cast<std::int8_t>(a.Slot());
            e.Controlled = &a == controlled;
            e.Team = a.Team;
            e.Text = reason;
            Record(e);
            Drop(a);
        } else if ((back >> a.Index) & 1) {
            PlaceAthlete(a, {a.Home.x, 0.0f, -Court::ReturnDepth * Direction(a.Team)});
            a.View->ResetPose();
            a.ThinkAt = now + 0.8f;
        }
    }
    for (const CatchObservation& c : pendingCatches) {
        if (!((r.AcceptedCatchBallMask() >> c.BallId()) & 1)) continue;
        Athlete& catcher = players[ToIndex(c.CatcherTeam()) * 6 + c.CatcherIndex()];
        CatchesMade += 1;
        const bool blue = catcher.Team == TeamSide::Blue;
        Record(MatchEvent::Kind::Catch, Hand(catcher), &catcher, &balls[c.BallId()]);
        if (controlledOut && !blue) continue;
        if (!blue)
            Say("CORAL CATCH", 1.4f);
        else
            Say(r.BlueReturnedMask() != 0 ? "CATCH! TEAMMATE RETURNS" : "CATCH! NO TEAMMATE QUEUED", 1.4f);
    }
    pendingCatches.clear();
    eliminationReasons.fill({});
}

void DodgeballGame::UpdatePossession() {
    int blue = 0, coral = 0;
    for (const Ball& b : balls) {
        OptionalTeam side;
        if (b.Holder && Alive(*b.Holder)) {
            side = b.Holder->Team;
        } else if (b.Retriever && b.RetrievalStage == 1) {
            side = b.Retriever->Team;
        } else {
            const glm::vec3 p = b.Position();
            const bool moving =
                b.InFlight || b.Live || b.RetrievalStage == 2 || glm::dot(b.Velocity, b.Velocity) >= 0.04f;
            if (!moving && std::abs(p.z) > Court::CentreLineHalfWidth)
                side = OnSide(p, TeamSide::Blue) ? TeamSide::Blue : TeamSide::Coral;
        }
        if (side == TeamSide::Blue) ++blue;
        if (side == TeamSide::Coral) ++coral;
    }
    rules->SetBurdenPossession(blue, coral);
}

bool DodgeballGame::HasUnresolvedAction() const {
    for (const Ball& b : balls)
        if (b.Live) return true;
    for (const Athlete& a : players) {
        if (a.QueuedBall) return true;
        if (Alive(a) && (a.CatchUntil > now || now < a.ThrowUntil)) return true;
    }
    return false;
}

void DodgeballGame::TryActivate(Ball& ball, TeamSide team) {
    if (rules->GetBallActivation(ball.Id)) return;
    const bool fully = ball.Position().z * Direction(team) + 0.17f < -3.025f;
    if (rules->TryActivateBall(team, ball.Id, fully) && team == TeamSide::Blue) Say("BALL ACTIVATED", 0.8f);
}

void DodgeballGame::PrepareCourt(bool resetRules) {
    swipeShots.fill(std::nullopt);
    ResetTeamTactics();
    eliminationReasons.fill({});
    if (resetRules) rules->ResetSet();
    pendingBlueOut = pendingCoralOut = boundaryBlueOut = boundaryCoralOut = 0;
    physicalReset = BallResetReason::None;
    timeoutRequested = lastNoBlocking = false;
    pendingCatches.clear();
    const bool quick =
        rules->SetNumber() > 0 && rules->HalfSecondsRemaining() > 0.0f && rules->HalfSecondsRemaining() <= 5.0f;
    readyWhistleAt = now + (quick ? 0.0f : 3.0f);
    for (Ball& b : balls)
        ClearBall(b);
    static constexpr float SetUpX[6] = {-3.5f, -2.1f, 2.1f, -0.7f, 0.7f, 3.5f};
    for (Athlete& a : players) {
        const float d = Direction(a.Team);
        a.Home = CourtFormation::Home(a.Index, d);
        a.Facing = d > 0.0f ? Math::Identity() : Math::AngleAxis(180.0f, Math::Up());
        a.View->Owner().SetRotation(a.Facing);
        PlaceAthlete(a, {SetUpX[a.Index] * d, 0.0f, -Court::LineUpDepth * d});
        ResetAthleteAction(a);
        a.Visible = true;
        a.View->SetAlive(true);
    }
    for (Ball& b : balls) {
        const TeamSide team = MatchRules::DesignatedTeam(b.Id);
        const float d = Direction(team);
        b.Team = team;
        SetBallPosition(b, {(0.5f + 0.5f * static_cast<float>(b.Id % 3)) * d, RestingBallHeight, 0.0f});
        b.PreviousPosition = b.Position();
    }
    Control(&players[4]);
    target = &players[7];
    if (preparedHalf != rules->HalfNumber() || retrievers.empty()) {
        CreateRetrievers();
        if (camera) {
            ArenaView::FrameCamera(camera);
            if (rules->TeamsSwapped()) {
                SceneObject& c = camera->Owner();
                const glm::vec3 p = c.Position();
                c.SetPositionAndRotation({-p.x, p.y, -p.z}, Math::AngleAxis(180.0f, Math::Up()) * c.Rotation());
            }
        }
        if (feedback) feedback->ResetCameraPose();
    }
    preparedHalf = rules->HalfNumber();
    RefreshHud();
}

void DodgeballGame::PrepareBallReset(BallResetReason reason) {
    physicalReset = reason;
    resetWhistleAt = now + 2.0f;
    BallResets += 1;
    const OptionalTeam v = rules->ConsumeBurdenViolation();
    if (reason == BallResetReason::BurdenViolation && v) {
        BurdenViolations += 1;
        int k = 0;
        for (Ball& b : balls) {
            Athlete* holder = b.Holder;
            if (!holder || holder->Team != *v || !Alive(*holder)) continue;
            holder->QueuedBall = nullptr;
            holder->Held = nullptr;
            holder->View->SetHolding(false);
            ClearBall(b);
            const TeamSide receiver = OtherTeam(*v);
            b.Team = receiver;
            SetBallPosition(b, {static_cast<float>(k % 3 - 1) * 2.5f, RestingBallHeight, -6.8f * Direction(receiver)});
            b.PreviousPosition = b.Position();
            ++k;
        }
        Say(*v == TeamSide::Blue ? "BLUE BURDEN VIOLATION — BALLS FORFEITED"
                                 : "CORAL BURDEN VIOLATION — BALLS FORFEITED",
            3.0f);
    } else if (reason == BallResetReason::HalfExpired) {
        for (Athlete& a : players) {
            a.QueuedBall = nullptr;
            if (a.Held) a.View->SetHolding(false);
            a.Held = nullptr;
        }
        for (Ball& b : balls) {
            ClearBall(b);
            const TeamSide team = MatchRules::DesignatedTeam(b.Id);
            b.Team = team;
            SetBallPosition(b, {static_cast<float>(b.Id % 3 - 1) * 2.5f, RestingBallHeight, -6.8f * Direction(team)});
            b.PreviousPosition = b.Position();
        }
        Say("HALF CLOCK ENDED — FINISH SET, NO BLOCKING", 3.0f);
    }
    for (Athlete& a : players) {
        if (!Alive(a)) continue;
        a.QueuedBall = nullptr;
        a.DodgeUntil = a.CatchUntil = a.ThrowUntil = 0.0f;
        PlaceAthlete(a, {a.Home.x, 0.0f, -Court::LineUpDepth * Direction(a.Team)});
        a.View->ResetPose();
    }
}

bool DodgeballGame::StartWhistle() {
    if (Paused || !rules->StartSet()) return false;
    if (Session == SessionPhase::MainMenu) {
        Session = SessionPhase::Match;
        BeginSessionCounters();
        if (feedback) feedback->SetPaused(false);
    }
    readyWhistleAt = -1.0f;
    ingressUntil = now + 0.4f;
    Record(MatchEvent::Kind::Whistle, glm::vec3(0.0f), nullptr, nullptr);
    Say(rules->IsTieBreak() ? "TIEBREAK — RUSH!" : "RUSH! RIGHT THREE BALLS", 2.2f);
    return true;
}

void DodgeballGame::RequestTeamTimeout() {
    if (rules->Phase() != MatchPhase::Playing || !rules->TimeoutAvailable(TeamSide::Blue)) return;
    Paused = false;
    if (feedback) feedback->SetPaused(false);
    timeoutRequested = HasUnresolvedAction();
    if (!timeoutRequested) rules->RequestTimeout(TeamSide::Blue);
    Say(timeoutRequested ? "TIMEOUT REQUESTED — FINISH THE PLAY" : "BLUE TIMEOUT", 2.0f);
    RefreshHud();
}

void DodgeballGame::ContinueMatch() {
    if (Paused) return;
    switch (rules->Phase()) {
    case MatchPhase::BetweenSets:
        PrepareCourt(true);
        break;
    case MatchPhase::Halftime:
        rules->StartSecondHalf();
        PrepareCourt(false);
        break;
    case MatchPhase::Timeout:
        rules->ResumeTimeout();
        break;
    case MatchPhase::Complete:
        Restart();
        return;
    default:
        break;
    }
    if (rules->Phase() == MatchPhase::Ready) StartWhistle();
    RefreshHud();
}

void DodgeballGame::Restart() {
    Session = SessionPhase::Match;
    tutorialStep = -1;
    BeginSessionCounters();
    Paused = false;
    if (feedback) feedback->SetPaused(false);
    rules->ResetMatch();
    PrepareCourt(true);
    Say("REGULATION FOAM MATCH", 2.0f);
    RefreshHud();
}

void DodgeballGame::ClearBall(Ball& ball) {
    if (ball.Retriever) ball.Retriever->SetHolding(false);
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
    athlete.ThinkAt = now + random.Range(0.8f, 2.0f);
    athlete.Velocity = glm::vec3(0.0f);
    athlete.View->SetHolding(false);
    athlete.View->ResetPose();
}

} // namespace Dodgeball
