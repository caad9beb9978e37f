// DodgeballGame player's side: which athlete the player controls (the figure shows it) and which opponent is the
// target.
#include "athlete/AthleteView.h"
#include "simulation/DodgeballGame.h"

namespace Dodgeball {

void DodgeballGame::Control(Athlete* athlete) {
    // The first court preparation has nobody to hand over from.
    if (controlled && controlled->View) controlled->View->SetSelected(false);
    controlled = athlete;
    if (controlled && controlled->View) controlled->View->SetSelected(true);
}

DodgeballGame::Athlete* DodgeballGame::NearestOpponent(const Athlete& athlete) {
    Athlete* best = nullptr;
    float bestD2 = 0.0f;
    const glm::vec3 p = athlete.Position();
    for (Athlete& o : players) {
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
    if (target && Alive(*target)) return;
    target = controlled ? NearestOpponent(*controlled) : nullptr;
}

} // namespace Dodgeball
