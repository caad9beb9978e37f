// DodgeballGame player commands: switching athletes and the catch button.
#include "athlete/AthleteBody.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

void DodgeballGame::SwitchPlayer() {
    if (Session != SessionPhase::Match || Paused || !ControlledAthlete()) return;
    // Tries the others in a ring: from index 4 the order is 5, 0, 1, 2, 3 and finally 4 itself. An
    // athlete with no living teammate therefore keeps control if alive, and the HUD is refreshed
    // either way.
    for (int i = 1; i <= 6; ++i) {
        Athlete& candidate = state.Athletes[(ControlledAthlete()->Index + i) % 6];
        if (Alive(candidate)) {
            Control(&candidate);
            break;
        }
    }
    RefreshHud();
}

void DodgeballGame::PlayerCatch() {
    if (!SessionAcceptsInput() || Paused || state.Rules.Phase() != MatchPhase::Playing ||
        state.Rules.BallResetPending() || !ControlledAthlete())
        return;
    BeginCatch(*ControlledAthlete());
}

} // namespace Dodgeball
