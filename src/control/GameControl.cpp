// DodgeballGame player commands: switching athletes and the catch button.
#include "athlete/AthleteView.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

void DodgeballGame::SwitchPlayer() {
    if (Session != SessionPhase::Match || Paused || !controlled) return;
    for (int i = 1; i <= 6; ++i) {
        Athlete& candidate = players[(controlled->Index + i) % 6];
        if (Alive(candidate)) {
            Control(&candidate);
            break;
        }
    }
    RefreshHud();
}

void DodgeballGame::PlayerCatch() {
    if (!SessionAcceptsInput() || Paused || rules->Phase() != MatchPhase::Playing || rules->BallResetPending() ||
        !controlled)
        return;
    BeginCatch(*controlled);
}

} // namespace Dodgeball
