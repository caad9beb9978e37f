// DodgeballGame and its value: Capture copies the simulated match into a MatchState (references as indices),
// Restore puts a game back into one, figures and scene objects included.
#include "athlete/AthleteView.h"
#include "platform/scene/SceneObject.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <cstring>
#include <type_traits>

namespace Dodgeball {

namespace {

static_assert(std::is_trivially_copyable_v<Random> && sizeof(Random) == sizeof(std::array<std::uint64_t, 4>),
              "the random source's state is copied as its four words");

template <typename T> std::int8_t SlotOf(const T* athlete) {
    return athlete ? static_cast<std::int8_t>(athlete->Slot()) : std::int8_t{-1};
}
template <typename T> std::int8_t IdOf(const T* ball) {
    return ball ? static_cast<std::int8_t>(ball->Id) : std::int8_t{-1};
}

} // namespace

MatchState::OutReason DodgeballGame::ReasonCode(std::string_view reason) {
    if (reason.empty()) return MatchState::OutReason::None;
    if (reason == LineContactOut) return MatchState::OutReason::LineContact;
    if (reason == DisarmedOut) return MatchState::OutReason::Disarmed;
    if (reason == CaughtOut) return MatchState::OutReason::Caught;
    return MatchState::OutReason::Hit;
}

std::string_view DodgeballGame::ReasonText(MatchState::OutReason reason) {
    switch (reason) {
    case MatchState::OutReason::LineContact:
        return LineContactOut;
    case MatchState::OutReason::Hit:
        return HitOut;
    case MatchState::OutReason::Disarmed:
        return DisarmedOut;
    case MatchState::OutReason::Caught:
        return CaughtOut;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Capture
// ---------------------------------------------------------------------------------------------------------------

MatchState DodgeballGame::Capture() const {
    MatchState s;
    auto retrieverIndex = [this](const BallRetrieverAgent* r) -> std::int8_t {
        for (std::size_t i = 0; i < retrievers.size(); ++i)
            if (retrievers[i] == r) return static_cast<std::int8_t>(i);
        return -1;
    };
    for (const Athlete& a : players) {
        auto& r = s.Athletes[static_cast<std::size_t>(a.Slot())];
        r.Team = a.Team;
        r.Index = static_cast<std::int8_t>(a.Index);
        r.Number = static_cast<std::int8_t>(a.Number);
        r.Root = a.Root;
        r.Facing = a.Facing;
        r.Home = a.Home;
        r.Velocity = a.Velocity;
        r.Held = IdOf(a.Held);
        r.QueuedBall = IdOf(a.QueuedBall);
        r.ThrowTarget = SlotOf(a.ThrowTarget);
        r.ThrowAim = a.ThrowAim;
        r.ReleaseAt = a.ReleaseAt;
        r.ThinkAt = a.ThinkAt;
        r.CatchUntil = a.CatchUntil;
        r.CatchReadyAt = a.CatchReadyAt;
        r.DodgeUntil = a.DodgeUntil;
        r.DodgeReadyAt = a.DodgeReadyAt;
        r.ThrowUntil = a.ThrowUntil;
        r.DodgeDirection = a.DodgeDirection;
        r.Visible = a.Visible;
        r.PendingReason = ReasonCode(eliminationReasons[static_cast<std::size_t>(a.Slot())]);
        if (const auto& shot = swipeShots[static_cast<std::size_t>(a.Slot())])
            r.SwipeShot = MatchState::Athlete::Swipe{shot->Direction, shot->Distance, shot->Height};
        r.RecoveryBall = IdOf(recoveryAssignments[static_cast<std::size_t>(a.Slot())]);
        r.RecoveryAssigned = recoveryAssigned[static_cast<std::size_t>(a.Slot())];
        a.View->SavePose(s.AthletePoses[static_cast<std::size_t>(a.Slot())]);
    }
    for (const Ball& b : balls) {
        auto& r = s.Balls[static_cast<std::size_t>(b.Id)];
        r.InFlight = b.InFlight;
        r.Live = b.Live;
        r.IsDisarmedFlight = b.IsDisarmedFlight;
        r.DisarmedPlayer = SlotOf(b.DisarmedPlayer);
        r.DisarmSource = IdOf(b.DisarmSource);
        r.DisarmBirthStep = b.DisarmBirthStep;
        r.Retriever = retrieverIndex(b.Retriever);
        r.RetrievalStage = static_cast<std::int8_t>(b.RetrievalStage);
        r.RetrievalAt = b.RetrievalAt;
        r.PassStart = b.PassStart;
        r.PassEnd = b.PassEnd;
        r.PassRecipient = SlotOf(b.PassRecipient);
        r.Centre = b.Centre;
        r.Shown = b.Shown;
        r.Holder = SlotOf(b.Holder);
        r.Thrower = SlotOf(b.Thrower);
        r.Team = b.Team;
        r.Velocity = b.Velocity;
        r.PreviousPosition = b.PreviousPosition;
        r.AirTime = b.AirTime;
        r.Pending = b.Pending;
    }
    s.RetrieverCountInPlay = static_cast<std::int8_t>(std::min<std::size_t>(retrievers.size(), 4));
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.RetrieverCountInPlay); ++i) {
        s.Retrievers[i] = {retrievers[i]->Position(), retrievers[i]->Holding()};
        if (retrievers[i]->Avatar) retrievers[i]->Avatar->SavePose(s.RetrieverPoses[i]);
    }
    for (int t = 0; t < 2; ++t) {
        const TeamIntent& in = teamIntents[static_cast<std::size_t>(t)];
        s.Intents[static_cast<std::size_t>(t)] = {SlotOf(in.Target), in.NextAssignment, in.WaveAt,   in.LastShotAt,
                                                  in.PassReadyAt,    in.Wave,           in.FiredMask};
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (const auto& t = tacticalThreats[i])
            s.Threats[i] =
                MatchState::ThreatObservation{IdOf(t->WatchedBall), t->SeenAt, t->DecisionRoll, t->Responded};
        if (const auto& p = passOrders[i])
            s.PassOrders[i] = MatchState::PassOrder{SlotOf(p->From), SlotOf(p->To), IdOf(p->PassBall), p->ReceiverRoot};
    }
    for (std::size_t i = 0; i < balls.size(); ++i)
        if (const auto& f = teamPassFlights[i])
            s.PassFlights[i] = MatchState::PassFlight{SlotOf(f->Recipient), f->ReceiverRoot, f->ExpiresAt};
    s.TeamDifficulty = teamDifficulty;
    s.CatchCount = static_cast<std::int8_t>(std::min<std::size_t>(pendingCatches.size(), MatchState::BallCount));
    for (std::size_t i = 0; i < static_cast<std::size_t>(s.CatchCount); ++i) {
        const CatchObservation& c = pendingCatches[i];
        s.Catches[i] = {static_cast<std::int8_t>(c.BallId()), c.CatcherTeam(),
                        static_cast<std::int8_t>(c.CatcherIndex()), c.ThrowerTeam(),
                        static_cast<std::int8_t>(c.ThrowerIndex())};
    }
    if (rules) s.Rules = *rules;
    s.Now = now;
    s.Step = simulationStep;
    std::memcpy(s.RandomState.data(), &random, sizeof random);
    s.ReadyWhistleAt = readyWhistleAt;
    s.IngressUntil = ingressUntil;
    s.ResetWhistleAt = resetWhistleAt;
    s.PreparedHalf = preparedHalf;
    s.PendingBlueOut = pendingBlueOut;
    s.PendingCoralOut = pendingCoralOut;
    s.BoundaryBlueOut = boundaryBlueOut;
    s.BoundaryCoralOut = boundaryCoralOut;
    s.PhysicalReset = physicalReset;
    s.TimeoutRequested = timeoutRequested;
    s.LastNoBlocking = lastNoBlocking;
    s.LastOutReason = ReasonCode(lastOutReason);
    s.BurdenTickRecorded = burdenTickRecorded;
    s.Controlled = SlotOf(controlled);
    s.Target = SlotOf(target);
    s.MessageUntil = messageUntil;
    s.SetMessageText(message);
    s.Paused = Paused;
    s.Session = Session;
    s.Difficulty = Difficulty;
    s.SessionThrows = sessionThrows;
    s.SessionCatches = sessionCatches;
    s.SessionDodges = sessionDodges;
    s.SessionPasses = sessionPasses;
    s.TutorialStep = tutorialStep;
    s.TutorialSuccessMask = tutorialSuccessMask;
    s.LessonThrows = lessonThrows;
    s.LessonCatches = lessonCatches;
    s.LessonDodges = lessonDodges;
    s.LessonOrigin = lessonOrigin;
    s.TutorialNextBallAt = tutorialNextBallAt;
    s.TutorialIncoming = IdOf(tutorialIncoming);
    s.ThrowsMade = ThrowsMade;
    s.CatchesMade = CatchesMade;
    s.HitsMade = HitsMade;
    s.DodgesMade = DodgesMade;
    s.PassesMade = PassesMade;
    s.PassesCompleted = PassesCompleted;
    s.CoordinatedAttacks = CoordinatedAttacks;
    s.DefensiveReactions = DefensiveReactions;
    s.LineFaults = LineFaults;
    s.Washes = Washes;
    s.BallResets = BallResets;
    s.BurdenViolations = BurdenViolations;
    s.ThreatsSeen = ThreatsSeen;
    s.ThreatsAnswered = ThreatsAnswered;
    s.ThreatsDecided = ThreatsDecided;
    s.ThreatReactions = ThreatReactions;
    return s;
}

// ---------------------------------------------------------------------------------------------------------------
// Restore
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::Restore(const MatchState& s) {
    Initialize();
    auto athlete = [this](int slot) { return slot >= 0 ? &players[static_cast<std::size_t>(slot)] : nullptr; };
    auto ball = [this](int id) { return id >= 0 ? &balls[static_cast<std::size_t>(id)] : nullptr; };
    // The rules first: the retrievers' walkways follow the half they decide.
    *rules = s.Rules;
    CreateRetrievers();
    for (Athlete& a : players) {
        const auto& r = s.Athletes[static_cast<std::size_t>(a.Slot())];
        a.Home = r.Home;
        a.Velocity = r.Velocity;
        a.Held = ball(r.Held);
        a.QueuedBall = ball(r.QueuedBall);
        a.ThrowTarget = athlete(r.ThrowTarget);
        a.ThrowAim = r.ThrowAim;
        a.ReleaseAt = r.ReleaseAt;
        a.ThinkAt = r.ThinkAt;
        a.CatchUntil = r.CatchUntil;
        a.CatchReadyAt = r.CatchReadyAt;
        a.DodgeUntil = r.DodgeUntil;
        a.DodgeReadyAt = r.DodgeReadyAt;
        a.ThrowUntil = r.ThrowUntil;
        a.DodgeDirection = r.DodgeDirection;
        a.Visible = r.Visible;
        a.Facing = r.Facing;
        a.View->Owner().SetRotation(r.Facing);
        PlaceAthlete(a, r.Root);
        a.View->SetAlive(r.Visible);
        a.View->SetHolding(a.Held != nullptr);
        if (!a.View->LoadPose(s.AthletePoses[static_cast<std::size_t>(a.Slot())])) a.View->ResetPose();
        const auto slot = static_cast<std::size_t>(a.Slot());
        eliminationReasons[slot] = ReasonText(r.PendingReason);
        swipeShots[slot].reset();
        if (r.SwipeShot)
            swipeShots[slot] = SwipeShot{r.SwipeShot->Direction, r.SwipeShot->Distance, r.SwipeShot->Height};
        recoveryAssignments[slot] = ball(r.RecoveryBall);
        recoveryAssigned[slot] = r.RecoveryAssigned;
    }
    for (Ball& b : balls) {
        const auto& r = s.Balls[static_cast<std::size_t>(b.Id)];
        b.InFlight = r.InFlight;
        b.Live = r.Live;
        b.IsDisarmedFlight = r.IsDisarmedFlight;
        b.DisarmedPlayer = athlete(r.DisarmedPlayer);
        b.DisarmSource = ball(r.DisarmSource);
        b.DisarmBirthStep = r.DisarmBirthStep;
        b.Retriever = r.Retriever >= 0 && static_cast<unsigned char>(r.Retriever) < retrievers.size()
                          ? retrievers[static_cast<unsigned char>(r.Retriever)]
                          : nullptr;
        b.RetrievalStage = static_cast<unsigned char>(r.RetrievalStage); // 0 to 2, checked on reading
        b.RetrievalAt = r.RetrievalAt;
        b.PassStart = r.PassStart;
        b.PassEnd = r.PassEnd;
        b.PassRecipient = athlete(r.PassRecipient);
        b.Holder = athlete(r.Holder);
        b.Thrower = athlete(r.Thrower);
        b.Team = r.Team;
        b.Velocity = r.Velocity;
        b.PreviousPosition = r.PreviousPosition;
        b.AirTime = r.AirTime;
        b.Pending = r.Pending;
        SetBallPosition(b, r.Centre);
        ShowBall(b, r.Shown);
        StopTrail(b, true);
        if (b.InFlight && b.Live) StartTrail(b, false);
    }
    for (std::size_t i = 0; i < retrievers.size() && i < static_cast<std::size_t>(s.RetrieverCountInPlay); ++i) {
        retrievers[i]->Place(s.Retrievers[i].Position);
        retrievers[i]->SetHolding(s.Retrievers[i].Holding);
        if (AthleteView* figure = retrievers[i]->Avatar)
            if (!figure->LoadPose(s.RetrieverPoses[i])) figure->ResetPose();
    }
    for (int t = 0; t < 2; ++t) {
        const auto& r = s.Intents[static_cast<std::size_t>(t)];
        teamIntents[static_cast<std::size_t>(t)] = {athlete(r.Target), r.NextAssignment, r.WaveAt,   r.LastShotAt,
                                                    r.PassReadyAt,     r.Wave,           r.FiredMask};
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
        tacticalThreats[i].reset();
        if (const auto& t = s.Threats[i])
            tacticalThreats[i] = ThreatObservation{ball(t->WatchedBall), t->SeenAt, t->DecisionRoll, t->Responded};
        passOrders[i].reset();
        if (const auto& p = s.PassOrders[i])
            passOrders[i] = PassOrder{athlete(p->From), athlete(p->To), ball(p->PassBall), p->ReceiverRoot};
    }
    for (std::size_t i = 0; i < balls.size(); ++i) {
        teamPassFlights[i].reset();
        if (const auto& f = s.PassFlights[i])
            teamPassFlights[i] = PassFlight{athlete(f->Recipient), f->ReceiverRoot, f->ExpiresAt};
    }
    teamDifficulty = s.TeamDifficulty;
    pendingCatches.clear();
    for (int i = 0; i < s.CatchCount; ++i) {
        const auto& c = s.Catches[static_cast<std::size_t>(i)];
        pendingCatches.emplace_back(c.Ball, c.CatcherTeam, c.CatcherIndex, c.ThrowerTeam, c.ThrowerIndex);
    }
    now = s.Now;
    simulationStep = s.Step;
    std::memcpy(static_cast<void*>(&random), s.RandomState.data(), sizeof random);
    readyWhistleAt = s.ReadyWhistleAt;
    ingressUntil = s.IngressUntil;
    resetWhistleAt = s.ResetWhistleAt;
    preparedHalf = s.PreparedHalf;
    pendingBlueOut = s.PendingBlueOut;
    pendingCoralOut = s.PendingCoralOut;
    boundaryBlueOut = s.BoundaryBlueOut;
    boundaryCoralOut = s.BoundaryCoralOut;
    physicalReset = s.PhysicalReset;
    timeoutRequested = s.TimeoutRequested;
    lastNoBlocking = s.LastNoBlocking;
    lastOutReason = ReasonText(s.LastOutReason);
    burdenTickRecorded = s.BurdenTickRecorded;
    Control(athlete(s.Controlled));
    target = athlete(s.Target);
    messageUntil = s.MessageUntil;
    restoredMessage = s.Message;
    message = std::string_view(restoredMessage.data(), s.MessageText().size());
    Paused = s.Paused;
    Session = s.Session;
    Difficulty = s.Difficulty;
    sessionThrows = s.SessionThrows;
    sessionCatches = s.SessionCatches;
    sessionDodges = s.SessionDodges;
    sessionPasses = s.SessionPasses;
    tutorialStep = s.TutorialStep;
    tutorialSuccessMask = s.TutorialSuccessMask;
    lessonThrows = s.LessonThrows;
    lessonCatches = s.LessonCatches;
    lessonDodges = s.LessonDodges;
    lessonOrigin = s.LessonOrigin;
    tutorialNextBallAt = s.TutorialNextBallAt;
    tutorialIncoming = ball(s.TutorialIncoming);
    ThrowsMade = s.ThrowsMade;
    CatchesMade = s.CatchesMade;
    HitsMade = s.HitsMade;
    DodgesMade = s.DodgesMade;
    PassesMade = s.PassesMade;
    PassesCompleted = s.PassesCompleted;
    CoordinatedAttacks = s.CoordinatedAttacks;
    DefensiveReactions = s.DefensiveReactions;
    LineFaults = s.LineFaults;
    Washes = s.Washes;
    BallResets = s.BallResets;
    BurdenViolations = s.BurdenViolations;
    ThreatsSeen = s.ThreatsSeen;
    ThreatsAnswered = s.ThreatsAnswered;
    ThreatsDecided = s.ThreatsDecided;
    ThreatReactions = s.ThreatReactions;
    // The presentation catches up with the restored match: its ends, its message, the crowd and the sound's pause.
    RecordEnds();
    MatchEvent said = MatchEvent::Of(MatchEvent::Kind::Message);
    if (now < messageUntil) {
        said.Text = message;
        said.Seconds = messageUntil - now;
    }
    Record(said);
    tensionRecorded = -1;
    RecordTension();
    RecordPause(Paused || Session == SessionPhase::MainMenu || Session == SessionPhase::Results);
    RefreshHud();
}

} // namespace Dodgeball
