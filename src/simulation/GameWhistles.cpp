// DodgeballGame whistles: the start of a set, timeouts, continuing after a break and restarting the match.
#include "athlete/AthleteView.h"
#include "common/Court.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

bool DodgeballGame::StartWhistle() {
    if (Paused || !rules->StartSet()) return false;
    if (Session == SessionPhase::MainMenu) {
        Session = SessionPhase::Match;
        BeginSessionCounters();
        RecordPause(false);
    }
    readyWhistleAt = -1.0f;
    ingressUntil = now + 0.4f;
    Blow(MatchEvent::Call::SetStart);
    Say(rules->IsTieBreak() ? "TIEBREAK — RUSH!" : "RUSH! RIGHT THREE BALLS", 2.2f);
    return true;
}

void DodgeballGame::RequestTeamTimeout() {
    if (rules->Phase() != MatchPhase::Playing || !rules->TimeoutAvailable(TeamSide::Blue)) return;
    Paused = false;
    RecordPause(false);
    timeoutRequested = HasUnresolvedAction();
    if (!timeoutRequested && rules->RequestTimeout(TeamSide::Blue)) Blow(MatchEvent::Call::Timeout);
    Say(timeoutRequested ? "TIMEOUT REQUESTED — FINISH THE PLAY" : "BLUE TIMEOUT", 2.0f);
    RefreshHud();
}

void DodgeballGame::ContinueMatch() {
    if (Paused) return;
    switch (rules->Phase()) {
    case MatchPhase::BetweenSets:
        PrepareCourt(true);
        break;
    case MatchPhase::Halftime:
        rules->StartSecondHalf();
        PrepareCourt(false);
        break;
    case MatchPhase::Timeout:
        rules->ResumeTimeout();
        break;
    case MatchPhase::Complete:
        Restart();
        return;
    default:
        break;
    }
    if (rules->Phase() == MatchPhase::Ready) StartWhistle();
    RefreshHud();
}

void DodgeballGame::Restart() {
    Session = SessionPhase::Match;
    tutorialStep = -1;
    BeginSessionCounters();
    Paused = false;
    RecordPause(false);
    rules->ResetMatch();
    PrepareCourt(true);
    Say("REGULATION FOAM MATCH", 2.0f);
    RefreshHud();
}

} // namespace Dodgeball
