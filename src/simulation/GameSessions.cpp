// DodgeballGame sessions: the main menu, a match, the tutorial and the results, the moves between them, the
// difficulty with its stored preference and the counters the results card reports.
#include "feedback/MatchFeedback.h"
#include "platform/device/Preferences.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

void DodgeballGame::InitializeSession() {
    // A game without a store (headless) keeps whatever difficulty its owner set.
    if (store) SetDifficulty(static_cast<GameDifficulty>(std::clamp(store->GetInt(DifficultyPreferenceKey, 1), 0, 2)));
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
    tutorialSuccessMask = 0;
    Restart();
}

void DodgeballGame::StartTutorial() {
    tutorialSuccessMask = 0;
    Restart();
    Session = SessionPhase::Tutorial;
    tutorialSuccessMask = 0;
    PrepareTutorialLesson(0);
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

void DodgeballGame::AdvanceTutorial() {
    if (Session != SessionPhase::Tutorial || Paused) return;
    if (tutorialStep < 4) {
        // Skipped: the lesson's bit stays clear.
        PrepareTutorialLesson(tutorialStep + 1);
        return;
    }
    tutorialSuccessMask = 0;
    Restart();
}

void DodgeballGame::SetDifficulty(int value) {
    SetDifficulty(static_cast<GameDifficulty>(std::clamp(value, 0, 2)));
    if (store) {
        store->SetInt(DifficultyPreferenceKey, static_cast<int>(Difficulty));
        store->Save();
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
        return;
    }
    if (Session == SessionPhase::Tutorial) UpdateTutorial();
}

} // namespace Dodgeball
