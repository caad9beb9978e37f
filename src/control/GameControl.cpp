// DodgeballGame control: taking control of an athlete, keeping the target, switching athletes, the catch button
// and the sound and haptics toggles of the pause card.
#include "athlete/AthleteView.h"
#include "feedback/MatchFeedback.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

// Deselects before selecting, so handing control to the same athlete leaves it selected. Null
// releases control.
void DodgeballGame::Control(Athlete* athlete) {
    // The first court preparation has nobody to hand over from.
    if (controlled && controlled->View) controlled->View->SetSelected(false);
    controlled = athlete;
    if (controlled && controlled->View) controlled->View->SetSelected(true);
}

// Compares squared distances, which gives the same order without a root. On a tie the earlier
// player stays; the result is null when no opponent is alive.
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

// A living target is kept even when another opponent comes closer, so aim doesn't flicker between
// players.
void DodgeballGame::KeepTarget() {
    if (target && Alive(*target)) return;
    target = controlled ? NearestOpponent(*controlled) : nullptr;
}

void DodgeballGame::SwitchPlayer() {
    if (Session != SessionPhase::Match || Paused || !controlled) return;
    // Searches upwards with wrap-around: from index 4 the order is 5, 0, 1, 2, 3, 4. The last try
    // is the athlete itself, so control stays put when no teammate is alive.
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
    // Unlike the throw commands, this tests the phase directly and also refuses while a ball reset
    // is pending.
    if (!SessionAcceptsInput() || Paused || rules->Phase() != MatchPhase::Playing || rules->BallResetPending() ||
        !controlled)
        return;
    BeginCatch(*controlled);
}

void DodgeballGame::ToggleSound() {
    if (!feedback) return;
    feedback->ToggleSound();
    // Reads the settings back after the toggle, so the card shows the state in force.
    hud->SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

void DodgeballGame::ToggleHaptics() {
    if (!feedback) return;
    feedback->ToggleHaptics();
    hud->SetFeedbackPreferences(feedback->SoundEnabled(), feedback->HapticsEnabled());
}

} // namespace Dodgeball
