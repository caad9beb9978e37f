// DodgeballGame eliminations: reasons queued during a step and the batch that settles them at its end, with
// the catches that bring teammates back.
#include "athlete/AthleteView.h"
#include "common/Court.h"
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

} // namespace Dodgeball
