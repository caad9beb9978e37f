// DodgeballGame player's side: which athlete the player controls (the figure shows it) and which opponent is the
// target.
#include "athlete/AthleteView.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

namespace Dodgeball {

void DodgeballGame::Control(Athlete* athlete) {
    // The first court preparation has nobody to hand over from.
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(false);
    state.Controlled = RefTo(athlete);
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(true);
}

DodgeballGame::Athlete* DodgeballGame::NearestOpponent(const Athlete& athlete) {
    return AthleteAt(Dodgeball::NearestOpponent(state, athlete));
}

void DodgeballGame::KeepTarget() {
    if (Target() && Alive(*Target())) return;
    state.Target = RefTo(ControlledAthlete() ? NearestOpponent(*ControlledAthlete()) : nullptr);
}

} // namespace Dodgeball
