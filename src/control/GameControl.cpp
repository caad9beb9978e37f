// DodgeballGame player commands: switching athletes, the catch button and the sound and haptics toggles of
// the pause card.
#include "athlete/AthleteView.h"
#include "feedback/MatchFeedback.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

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

void DodgeballGame::PlayerCatch() {
    if (!SessionAcceptsInput() || Paused || state.Rules.Phase() != MatchPhase::Playing ||
        state.Rules.BallResetPending() || !ControlledAthlete())
        return;
    BeginCatch(*ControlledAthlete());
}

void DodgeballGame::ToggleSound() {
    if (!feedback) return;
    feedback->ToggleSound();
    hud->SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

void DodgeballGame::ToggleHaptics() {
    if (!feedback) return;
    feedback->ToggleHaptics();
    hud->SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

} // namespace Dodgeball
