// DodgeballGame control and sessions: taking control of an athlete, keeping the target, switching, the catch
// button, difficulty, and the session steps the match needs (menu, match, results). The swipe commands, the
// threat indicator and the tutorial lessons plug in here later.
#include "athlete/AthleteView.h"
#include "feedback/MatchFeedback.h"
#include "platform/device/Preferences.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

namespace {
constexpr const char* DifficultyKey = "Dodgeball.Difficulty";
}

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

void DodgeballGame::InitializeSession() {
    // A headless game leaves the player's stored choice alone; its owner sets the difficulty.
    if (setup.Presentation)
        SetDifficulty(static_cast<GameDifficulty>(std::clamp(Preferences::Shared().GetInt(DifficultyKey, 1), 0, 2)));
    if (feedback) feedback->SetPaused(true);
    BeginSessionCounters();
}

void DodgeballGame::BeginSessionCounters() {
    sessionThrows = ThrowsMade;
    sessionCatches = CatchesMade;
    sessionDodges = DodgesMade;
    sessionPasses = PassesMade;
    eliminationReasons.fill({});
    lastOutReason = {};
}

void DodgeballGame::StartMatch() {
    Restart();
}

void DodgeballGame::ReturnToMenu() {
    Session = SessionPhase::MainMenu;
    Paused = false;
    tutorialStep = -1;
    rules->ResetMatch();
    PrepareCourt(true);
    BeginSessionCounters();
    message = {};
    messageUntil = 0.0f;
    if (feedback) feedback->SetPaused(true);
    RefreshHud();
}

void DodgeballGame::SetDifficulty(int value) {
    SetDifficulty(static_cast<GameDifficulty>(std::clamp(value, 0, 2)));
    if (setup.Presentation) {
        Preferences::Shared().SetInt(DifficultyKey, static_cast<int>(Difficulty));
        Preferences::Shared().Save();
    }
    RefreshHud();
}

void DodgeballGame::SetDifficulty(GameDifficulty difficulty) {
    Difficulty = static_cast<GameDifficulty>(std::clamp(static_cast<int>(difficulty), 0, 2));
}

void DodgeballGame::SetTeamDifficulty(TeamSide team, std::optional<GameDifficulty> difficulty) {
    teamDifficulty[ToIndex(team)] = difficulty;
}

GameDifficulty DodgeballGame::DifficultyOf(TeamSide team) const {
    return teamDifficulty[ToIndex(team)].value_or(Difficulty);
}

void DodgeballGame::UpdateSession() {
    if (Session == SessionPhase::Match && rules->MatchComplete()) {
        Session = SessionPhase::Results;
        if (feedback) feedback->SetPaused(true);
        RefreshHud();
    }
    // The tutorial's lessons run here once the tutorial session is built.
}

} // namespace Dodgeball
