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
    MatchState s = state;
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
        r.SwipeShot.reset();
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
        s.Threats[i].reset();
        s.PassOrders[i].reset();
        if (const auto& t = tacticalThreats[i])
            s.Threats[i] =
                MatchState::ThreatObservation{IdOf(t->WatchedBall), t->SeenAt, t->DecisionRoll, t->Responded};
        if (const auto& p = passOrders[i])
            s.PassOrders[i] = MatchState::PassOrder{SlotOf(p->From), SlotOf(p->To), IdOf(p->PassBall), p->ReceiverRoot};
    }
    for (std::size_t i = 0; i < balls.size(); ++i) {
        s.PassFlights[i].reset();
        if (const auto& f = teamPassFlights[i])
            s.PassFlights[i] = MatchState::PassFlight{SlotOf(f->Recipient), f->ReceiverRoot, f->ExpiresAt};
    }
    s.Controlled = SlotOf(controlled);
    s.Target = SlotOf(target);
    s.TutorialIncoming = IdOf(tutorialIncoming);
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
    state.Rules = s.Rules;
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
    // Everything else is the state itself. The poses live in the figures while the match runs.
    state = s;
    state.AthletePoses = {};
    state.RetrieverPoses = {};
    Control(athlete(s.Controlled));
    target = athlete(s.Target);
    tutorialIncoming = ball(s.TutorialIncoming);
    RefreshHud();
}

} // namespace Dodgeball
