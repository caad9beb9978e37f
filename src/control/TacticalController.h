#pragma once
#include "common/GameDifficulty.h"
#include "simulation/AthleteController.h"

#include <glm/glm.hpp>

namespace Dodgeball {

// The computer for one team at the team's difficulty: plans its volleys, targets and recoveries, and moves,
// throws, passes, catches and dodges for each of its athletes. What it plans is the match's (hashed with it),
// so the controller itself keeps nothing between steps.
class TacticalController : public AthleteController {
public:
    using Athlete = MatchState::Athlete;

    // On Hard, what Coral's choice of volley target adds for the athlete a person controls.
    static constexpr float HardPlayerTargetBonus = 0.5f;

    void PlanStep(const MatchView& match, TeamSide team, TeamPlanning& plan) override;
    void Act(const MatchView& match, const Athlete& athlete, AthleteTurn& turn) override;
    // The part of Act that watches the live ball coming at the athlete and, after the team's reaction delay,
    // decides once whether to catch or dodge it.
    void React(const MatchView& match, const Athlete& athlete, AthleteTurn& turn);

    // Each difficulty's figures: how long a threat must be watched before the one decision, how far off the aim
    // falls sideways, the volley period, how far ahead a target's motion is led, the share of threats answered.
    static float ReactionSeconds(GameDifficulty level);
    static float AimErrorMetres(GameDifficulty level);
    static float VolleyInterval(GameDifficulty level);
    static float AimLeadSeconds(GameDifficulty level);
    static float ReactionChance(GameDifficulty level);

    // Where recovery sends the collector of a free ball: the clamped spot, moved in towards the ball when the
    // clamp alone would leave it out of pick-up reach.
    static glm::vec3 RecoveryDestination(const MatchState& state, const Athlete& athlete, glm::vec3 ball);

private:
    // Whether the computer decides for the athlete when recovery is handed out: on court, empty-handed, not the
    // player's to steer and not about to go out.
    static bool Eligible(const MatchView& match, const Athlete& athlete);
    static MatchState::Ref ChooseTeamTarget(const MatchView& match, TeamSide team, int wave);
    static void AssignRecovery(const MatchView& match, TeamSide team, TeamPlanning& plan);
    static const Athlete* ChoosePassRecipient(const MatchView& match, const Athlete& from);
};

} // namespace Dodgeball
