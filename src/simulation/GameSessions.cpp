// DodgeballGame sessions: the main menu, a match, the tutorial and the results, the moves between them, the
// difficulty with its stored preference and the counters the results card reports.
#include "platform/device/Preferences.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

void DodgeballGame::InitializeSession() {
    // A game without a store (headless) keeps whatever difficulty its owner set.
    if (store) SetDifficulty(static_cast<GameDifficulty>(std::clamp(store->GetInt(DifficultyPreferenceKey, 1), 0, 2)));
    if (store) SetMatchLength(static_cast<MatchLength>(std::clamp(store->GetInt(MatchLengthPreferenceKey, 0), 0, 1)));
    RecordPause(true);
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
    ClearMessage();
    RecordPause(true);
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

void DodgeballGame::SetMatchLength(int value) {
    SetMatchLength(static_cast<MatchLength>(std::clamp(value, 0, 1)));
    if (store) {
        store->SetInt(MatchLengthPreferenceKey, static_cast<int>(matchLength));
        store->Save();
    }
    RefreshHud();
}

void DodgeballGame::SetMatchLength(MatchLength length) {
    matchLength = static_cast<MatchLength>(std::clamp(static_cast<int>(length), 0, 1));
    // The rules take it from their next reset, which every match start does.
    if (rules) rules->Configure(MatchRules::TimingFor(matchLength));
}

void DodgeballGame::SetTeamDifficulty(TeamSide team, std::optional<GameDifficulty> difficulty) {
    teamDifficulty[ToIndex(team)] = difficulty;
}

GameDifficulty DodgeballGame::DifficultyOf(TeamSide team) const {
    if (const std::optional<GameDifficulty>& own = teamDifficulty[ToIndex(team)]) return *own;
    // A person steering one Blue athlete should feel the setting in the opponents, not have it handed to his own
    // side too: his computer-run teammates play at Normal whatever it says. With the computer steering all of
    // Blue (no player controller) the setting applies to both teams.
    if (team == TeamSide::Blue && playerController != nullptr) return GameDifficulty::Normal;
    return Difficulty;
}

void DodgeballGame::UpdateSession() {
    if (Session == SessionPhase::Match && rules->MatchComplete()) {
        Session = SessionPhase::Results;
        // Recorded after the last set's whistle and cheer, so they are heard before the sound pauses.
        RecordPause(true);
        RefreshHud();
        return;
    }
    if (Session == SessionPhase::Tutorial) UpdateTutorial();
}

} // namespace Dodgeball
