#pragma once
// Commands: what decides for the athletes in one step, as the step is handed it. The computer's choices hang on
// the match as it stands when each athlete's turn comes (a teammate's walk earlier in the same step, a throw just
// started), so they cannot be values settled before the step begins: Commands holds the decision sources the step
// consults in its order — each team's controller to plan, then the controller of each athlete on court in roster
// order, then the retrievers' controller for each retriever — and each hands its athlete's commands to the step
// as that athlete's turn comes (AthleteTurn). The player's presses are decided between steps and applied as they
// arrive (HumanController); the player's controller reads the stick during the step.
#include "common/TeamSide.h"
#include "simulation/MatchState.h"

#include <array>

namespace Dodgeball {

class AthleteController;

struct Commands {
    // Each team's controller (none: its athletes stand).
    std::array<AthleteController*, 2> Teams{};
    // The player's athlete's own controller (none: its team's decides for it, as when the computer plays both
    // sides).
    AthleteController* Player = nullptr;
    // A lesson's other athletes (none: they stand).
    AthleteController* Lesson = nullptr;
    // The court-side retrievers (none: they stand where they are).
    AthleteController* Retrievers = nullptr;

    AthleteController* Team(TeamSide team) const { return Teams[static_cast<std::size_t>(ToIndex(team))]; }
    // Who decides for the athlete in this state: the player's controller for the controlled athlete when there is
    // one, the lesson's for everyone else in a tutorial, otherwise the athlete's team's.
    AthleteController* Of(const MatchState& state, const MatchState::Athlete& athlete) const;
};

} // namespace Dodgeball
