// DodgeballGame player's side: which athlete the player controls (the figure shows it; the switch button hands
// over to the next teammate on court) and which opponent is the target.
#include "athlete/AthleteBody.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

namespace Dodgeball {

void DodgeballGame::Control(Athlete* athlete) {
    // The first court preparation has nobody to hand over from.
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(false);
    state.Controlled = RefTo(athlete);
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(true);
}

void DodgeballGame::SwitchPlayer() {
    if (Session != SessionPhase::Match || Paused || !ControlledAthlete()) return;
    for (int i = 1; i <= 6; ++i) {
        Athlete& candidate = state.Athletes[(ControlledAthlete()->Index + i) % 6];
        if (Alive(candidate)) {
            Control(&candidate);
            break;
        }
    }
    RefreshHud();
}

DodgeballGame::Athlete* DodgeballGame::NearestOpponent(const Athlete& athlete) {
    return AthleteAt(Dodgeball::NearestOpponent(state, athlete));
}

void DodgeballGame::KeepTarget() {
    if (Target() && Alive(*Target())) return;
    state.Target = RefTo(ControlledAthlete() ? NearestOpponent(*ControlledAthlete()) : nullptr);
}

} // namespace Dodgeball
