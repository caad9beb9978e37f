#pragma once
// AthleteController: the one interface for every source of decisions. Each step the match asks the controller of
// each team to plan, then the controller of each athlete on court to act for it. The step calls it, so it is
// declared here; the controllers themselves live above the simulation (src/control): the touch HUD for the
// player's athlete (HumanController), the computer for a team (TacticalController), the tutorial's script
// (TutorialController), a recording (ReplayController) and the court-side retrievers (RetrieverController).
// A controller reads the match through a MatchView and changes it only through what it is handed: a team's plans
// through TeamPlanning, an athlete's actions as AthleteCommands given to its AthleteTurn, a retriever's job through
// its RetrieverTurn.
#include "common/TeamSide.h"
#include "simulation/AthleteTurn.h"
#include "simulation/MatchView.h"
#include "simulation/RetrieverTurn.h"
#include "simulation/TeamPlanning.h"

namespace Dodgeball {

class AthleteController {
public:
    virtual ~AthleteController() = default;
    // Once per step, before any athlete acts: what spans the team (targets, volleys, who recovers which ball).
    virtual void PlanStep(const MatchView& match, TeamSide team, TeamPlanning& plan) {}
    // What the athlete does this step: moves, throws, passes, catches, dodges, as commands to its turn.
    virtual void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) = 0;
    // What a court-side retriever (by its index in the game's retrievers) does this step, after the athletes have
    // moved: which resting ball it fetches and where it walks, carried out by its turn. Only the retrievers'
    // controller is asked.
    virtual void ActRetriever(const MatchView& match, int retriever, RetrieverTurn& turn) {}
};

} // namespace Dodgeball
