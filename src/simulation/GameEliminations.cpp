// DodgeballGame eliminations: reasons queued during a step and the batch that settles them at its end, with
// the catches that bring teammates back.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

namespace {

// The kind of an elimination from the reason stored for it (none: the thrower was caught).
MatchEvent::OutReason OutReasonOf(MatchState::OutReason stored) {
    switch (stored) {
    case MatchState::OutReason::LineContact:
        return MatchEvent::OutReason::LineContact;
    case MatchState::OutReason::Disarmed:
        return MatchEvent::OutReason::Disarmed;
    case MatchState::OutReason::Hit:
        return MatchEvent::OutReason::Hit;
    default:
        return MatchEvent::OutReason::Caught;
    }
}

// QueueEliminationReason keeps the first reason it finds, so one left over from a settled batch
// would hide the next step's reason.
void ClearReasons(MatchState& state) {
    for (MatchState::Athlete& a : state.Athletes)
        a.PendingReason = MatchState::OutReason::None;
}

// The step's catches as the rules take them.
std::array<CatchObservation, MatchState::BallCount> CatchesOf(const MatchState& state) {
    // Entries past CatchCount stay default-built; the caller views only the first CatchCount of
    // them.
    std::array<CatchObservation, MatchState::BallCount> out{};
    for (int i = 0; i < state.CatchCount; ++i) {
        const MatchState::Catch& c = state.Catches[static_cast<std::size_t>(i)];
        out[static_cast<std::size_t>(i)] =
            CatchObservation(c.Ball, c.CatcherTeam, c.CatcherIndex, c.ThrowerTeam, c.ThrowerIndex);
    }
    return out;
}

} // namespace

// Nobody goes out here. The call only sets the athlete's bit in his team's pending mask (index 3
// gives 8), and ApplyEliminationBatch settles every bit together, so the order of contacts within
// a step does not decide who plays on.
void DodgeballGame::QueueEliminationReason(Athlete& athlete, std::string_view reason) {
    if (!Alive(athlete)) return;
    MatchState::OutReason& stored = athlete.PendingReason;
    // The first reason stands, except that line contact replaces whatever is stored: hit then line
    // gives line contact, and line then hit stays line contact.
    if (stored == MatchState::OutReason::None || reason == LineContactOut) stored = ReasonCode(reason);
    (athlete.Team == TeamSide::Blue ? state.PendingBlueOut : state.PendingCoralOut) |= 1 << athlete.Index;
}

void DodgeballGame::ApplyEliminationBatch() {
    // The masks are copied and zeroed before anything can return, so no out is settled twice; the
    // copies still tell queued outs from caught throwers below.
    const int blueMask = state.PendingBlueOut, coralMask = state.PendingCoralOut;
    state.PendingBlueOut = state.PendingCoralOut = 0;
    if (blueMask == 0 && coralMask == 0 && state.CatchCount == 0) return;
    const auto catches = CatchesOf(state);
    // The span only views the local array, which therefore has to live until the catch loop at the
    // end.
    const std::span<const CatchObservation> madeCatches(catches.data(), static_cast<std::size_t>(state.CatchCount));
    const PlayResolution r = state.Rules.ResolvePlays(blueMask, coralMask, madeCatches);
    // CheckBoundary queues an out whenever it sets one of these bits, so a step with line faults
    // gets past the early return and they are cleared here, on a wash too.
    state.BoundaryBlueOut = state.BoundaryCoralOut = 0;
    // On a wash nobody leaves or returns and no catch is counted, but reasons and catches must
    // still go, or they would leak into the next batch of the same set.
    if (r.IsWash()) {
        ClearReasons(state);
        state.CatchCount = 0;
        state.Catches = {};
        Washes += 1;
        Say("WASH — SAME SET CONTINUES", 1.5f);
        return;
    }
    bool controlledOut = false;
    for (Athlete& a : state.Athletes) {
        const int out = a.Team == TeamSide::Blue ? r.BlueEliminatedMask() : r.CoralEliminatedMask();
        const int back = a.Team == TeamSide::Blue ? r.BlueReturnedMask() : r.CoralReturnedMask();
        if ((out >> a.Index) & 1) {
            const MatchState::OutReason stored = a.PendingReason;
            // An athlete in the out mask without a stored reason was never queued: the rules put
            // him out because his throw was caught.
            const std::string_view reason = stored == MatchState::OutReason::None ? CaughtOut : ReasonText(stored);
            if (&a == ControlledAthlete()) {
                state.LastOutReason = ReasonCode(reason);
                Say(reason, 2.2f);
                controlledOut = true;
            }
            ForgetOldContacts(a);
            const int queued = a.Team == TeamSide::Blue ? blueMask : coralMask;
            if ((queued >> a.Index) & 1) HitsMade += 1;
            MatchEvent e = MatchEvent::Of(MatchEvent::Kind::Elimination, a.Position());
            e.Athlete = static_cast<std::int8_t>(a.Slot());
            e.Controlled = &a == ControlledAthlete();
            e.Team = a.Team;
            e.Text = reason;
            e.Out = OutReasonOf(stored);
            Record(e);
            Drop(a);
        } else if ((back >> a.Index) & 1) {
            PlaceAthlete(a, ReturnSpot(a));
            Figure(a).ResetPose();
            a.ThinkAt = state.Now + 0.8f;
        }
    }
    for (const CatchObservation& c : madeCatches) {
        // The mask is indexed by ball id, not by position in the list: an accepted catch of ball 4
        // is bit 4, value 16.
        if (!((r.AcceptedCatchBallMask() >> c.BallId()) & 1)) continue;
        Athlete& catcher = state.Athletes[ToIndex(c.CatcherTeam()) * 6 + c.CatcherIndex()];
        CatchesMade += 1;
        const bool blue = catcher.Team == TeamSide::Blue;
        const int returned = blue ? r.BlueReturnedMask() : r.CoralReturnedMask();
        MatchEvent caught = MatchEvent::Of(MatchEvent::Kind::Catch, Hand(catcher));
        caught.Athlete = static_cast<std::int8_t>(catcher.Slot());
        caught.Ball = static_cast<std::int8_t>(c.BallId());
        caught.Controlled = &catcher == ControlledAthlete();
        caught.Team = catcher.Team;
        // The returned mask covers the team's whole batch, so two catches by one team in the same
        // step carry the same flag.
        caught.ReturnsTeammate = returned != 0;
        Record(caught);
        // Say replaces the current message, so a Coral catch stays silent when the controlled
        // athlete has just gone out and his own reason is showing.
        if (controlledOut && !blue) continue;
        if (!blue)
            Say("CORAL CATCH", 1.4f);
        else
            Say(r.BlueReturnedMask() != 0 ? "CATCH! TEAMMATE RETURNS" : "CATCH! NO TEAMMATE QUEUED", 1.4f);
    }
    // A count left above zero would get past the early return next step and settle the same
    // catches again.
    state.CatchCount = 0;
    state.Catches = {};
    ClearReasons(state);
}

} // namespace Dodgeball
