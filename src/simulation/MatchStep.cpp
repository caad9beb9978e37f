// DodgeballGame's step: the order of one fixed step of the match — the match flow, the team plans, each athlete's
// turn with its controller's commands, its pose and its lines, then the retrievers, the balls, the eliminations,
// the roster and the end-of-step bookkeeping.
#include "athlete/AthleteBody.h"
#include "simulation/AthleteController.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

void DodgeballGame::Step(const Commands& decisions, float delta) {
    if (!initialized || !(delta > 0.0f) || Paused) return;
    if (Session == SessionPhase::MainMenu || Session == SessionPhase::Results) return;
    events.Clear();
    state.Now += delta;
    if (!AdvanceMatchFlow(delta)) {
        SynchronizeRoster();
        VoidStalePassOrders();
        // The controllers decide from the match as it stands when their turn comes: each team's plan first, then
        // each athlete in roster order, its commands applied as they are given.
        const MatchView view(*this, decisions);
        for (TeamSide team : {TeamSide::Blue, TeamSide::Coral})
            if (AthleteController* c = decisions.Team(team)) {
                TeamPlanning plan(*this);
                c->PlanStep(view, team, plan);
            }
        for (Athlete& a : state.Athletes) {
            if (!Alive(a)) continue;
            const glm::vec3 p0 = a.Position();
            if (AthleteController* c = decisions.Of(state, a)) {
                AthleteTurn turn(*this, a, delta);
                c->Act(view, a, turn);
            }
            if (state.Now < state.IngressUntil) Move(a, {0.0f, 0.0f, Direction(a.Team)}, delta);
            if (state.Now < a.DodgeUntil) Move(a, a.DodgeDirection * 2.1f, delta);
            a.Velocity = (a.Position() - p0) / delta;
            Figure(a).SimulationDeltaTime = delta;
            const float catching = state.Now < a.CatchUntil ? 1.0f : 0.0f;
            const float dodging = state.Now < a.DodgeUntil ? 1.0f : 0.0f;
            const float throwProgress = std::clamp((a.ThrowUntil - state.Now) / ThrowDuration, 0.0f, 1.0f);
            const bool leftPlanted = Figure(a).LeftFootPlanted(), rightPlanted = Figure(a).RightFootPlanted();
            Figure(a).Animate(a.Velocity, catching, dodging, throwProgress);
            RecordFootsteps(a, leftPlanted, rightPlanted);
            CheckBoundary(a);
            if (a.QueuedBall && state.Now >= a.ReleaseAt) ReleaseThrow(a);
        }
        SeparateTeammates(delta);
        UpdateRetrievers(decisions, delta);
        UpdateBalls(delta);
        ApplyEliminationBatch();
        SynchronizeRoster();
        KeepTarget();
        FinishMatchStep();
    }
    RecordTension();
    UpdateSession();
}

} // namespace Dodgeball
