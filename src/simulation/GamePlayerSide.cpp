// DodgeballGame player's side: which athlete the player controls (the figure shows it) and which opponent is the
// target.
#include "athlete/AthleteBody.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

void DodgeballGame::Control(Athlete* athlete) {
    // The first court preparation has nobody to hand over from.
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(false);
    state.Controlled = RefTo(athlete);
    if (ControlledAthlete()) Figure(*ControlledAthlete()).SetSelected(true);
}

DodgeballGame::Athlete* DodgeballGame::NearestOpponent(const Athlete& athlete) {
    Athlete* best = nullptr;
    float bestD2 = 0.0f;
    const glm::vec3 p = athlete.Position();
    for (Athlete& o : state.Athletes) {
        if (o.Team == athlete.Team || !Alive(o)) continue;
        const glm::vec3 d = o.Position() - p;
        const float d2 = glm::dot(d, d);
        if (!best || d2 < bestD2) {
            best = &o;
            bestD2 = d2;
        }
    }
    return best;
}

void DodgeballGame::KeepTarget() {
    if (Target() && Alive(*Target())) return;
    state.Target = RefTo(ControlledAthlete() ? NearestOpponent(*ControlledAthlete()) : nullptr);
}

} // namespace Dodgeball
