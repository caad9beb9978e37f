// DodgeballGame whistles: the start of a set, timeouts, continuing after a break and restarting the match.
#include "athlete/AthleteBody.h"
#include "common/Court.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

bool DodgeballGame::StartWhistle() {
    // StartSet is tried only while unpaused, and a refusal leaves session, timers and message
    // untouched.
    if (Paused || !state.Rules.StartSet()) return false;
    if (Session == SessionPhase::MainMenu) {
        Session = SessionPhase::Match;
        BeginSessionCounters();
        RecordPause(false);
    }
    state.ReadyWhistleAt = -1.0f;
    state.IngressUntil = state.Now + 0.4f;
    Blow(MatchEvent::Call::SetStart);
    Say(state.Rules.IsTieBreak() ? "TIEBREAK — RUSH!" : "RUSH! RIGHT THREE BALLS", 2.2f);
    return true;
}

void DodgeballGame::RequestTeamTimeout() {
    if (state.Rules.Phase() != MatchPhase::Playing || !state.Rules.TimeoutAvailable(TeamSide::Blue)) return;
    Paused = false;
    RecordPause(false);
    // While a play is unresolved the request is only noted here; the rules are asked at once when
    // nothing is pending.
    state.TimeoutRequested = HasUnresolvedAction();
    if (!state.TimeoutRequested && state.Rules.RequestTimeout(TeamSide::Blue)) Blow(MatchEvent::Call::Timeout);
    Say(state.TimeoutRequested ? "TIMEOUT REQUESTED — FINISH THE PLAY" : "BLUE TIMEOUT", 2.0f);
    RefreshHud();
}

void DodgeballGame::ContinueMatch() {
    if (Paused) return;
    switch (state.Rules.Phase()) {
    case MatchPhase::BetweenSets:
        PrepareCourt(true);
        break;
    case MatchPhase::Halftime:
        state.Rules.StartSecondHalf();
        // Passing false skips ResetSet, which the break between sets does run.
        PrepareCourt(false);
        break;
    case MatchPhase::Timeout:
        state.Rules.ResumeTimeout();
        break;
    case MatchPhase::Complete:
        Restart();
        return;
    default:
        break;
    }
    // The phase is read again because the calls above may have changed it; only Ready gets a
    // whistle.
    if (state.Rules.Phase() == MatchPhase::Ready) StartWhistle();
    RefreshHud();
}

// The rules are reset before the court, since PrepareCourt reads the set, clock and half from them
// for its whistle delay and retrievers. StartTutorial runs this first, then replaces the session
// phase and lays out its lesson.
void DodgeballGame::Restart() {
    Session = SessionPhase::Match;
    state.TutorialStep = -1;
    BeginSessionCounters();
    Paused = false;
    RecordPause(false);
    state.Rules.ResetMatch();
    PrepareCourt(true);
    Say("REGULATION FOAM MATCH", 2.0f);
    RefreshHud();
}

} // namespace Dodgeball
