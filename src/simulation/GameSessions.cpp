// DodgeballGame sessions: the main menu, a match, the tutorial and the results, the moves between them, the
// difficulty with its stored preference and the counters the results card reports.
#include "platform/device/Preferences.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchQueries.h"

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
    state.SessionThrows = ThrowsMade;
    state.SessionCatches = CatchesMade;
    state.SessionDodges = DodgesMade;
    state.SessionPasses = PassesMade;
    for (MatchState::Athlete& a : state.Athletes)
        a.PendingReason = MatchState::OutReason::None;
    state.LastOutReason = MatchState::OutReason::None;
}

void DodgeballGame::StartMatch() {
    state.TutorialSuccessMask = 0;
    Restart();
}

void DodgeballGame::StartTutorial() {
    state.TutorialSuccessMask = 0;
    Restart();
    Session = SessionPhase::Tutorial;
    state.TutorialSuccessMask = 0;
    PrepareTutorialLesson(0);
}

void DodgeballGame::ReturnToMenu() {
    Session = SessionPhase::MainMenu;
    Paused = false;
    state.TutorialStep = -1;
    state.Rules.ResetMatch();
    PrepareCourt(true);
    BeginSessionCounters();
    ClearMessage();
    RecordPause(true);
    RefreshHud();
}

void DodgeballGame::AdvanceTutorial() {
    if (Session != SessionPhase::Tutorial || Paused) return;
    if (state.TutorialStep < 4) {
        // Skipped: the lesson's bit stays clear.
        PrepareTutorialLesson(state.TutorialStep + 1);
        return;
    }
    state.TutorialSuccessMask = 0;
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
    if (initialized) state.Rules.Configure(MatchRules::TimingFor(matchLength));
}

void DodgeballGame::SetTeamDifficulty(TeamSide team, std::optional<GameDifficulty> difficulty) {
    state.TeamDifficulty[ToIndex(team)] = difficulty;
}

GameDifficulty DodgeballGame::DifficultyOf(TeamSide team) const {
    return TeamDifficulty(state, team, commands.Player != nullptr);
}

void DodgeballGame::UpdateSession() {
    if (Session == SessionPhase::Match && state.Rules.MatchComplete()) {
        Session = SessionPhase::Results;
        // Recorded after the last set's whistle and cheer, so they are heard before the sound pauses.
        RecordPause(true);
        RefreshHud();
        return;
    }
    if (Session == SessionPhase::Tutorial) UpdateTutorial();
}

} // namespace Dodgeball
