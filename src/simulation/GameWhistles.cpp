// DodgeballGame whistles: the start of a set, timeouts, continuing after a break and restarting the match.
#include "athlete/AthleteView.h"
#include "common/Court.h"
#include "feedback/MatchFeedback.h"
#include "simulation/DodgeballGame.h"

#include <cmath>

namespace Dodgeball {

bool DodgeballGame::StartWhistle() {
    if (Paused || !rules->StartSet()) return false;
    if (Session == SessionPhase::MainMenu) {
        Session = SessionPhase::Match;
        BeginSessionCounters();
        if (feedback) feedback->SetPaused(false);
    }
    readyWhistleAt = -1.0f;
    ingressUntil = now + 0.4f;
    Record(MatchEvent::Kind::Whistle, glm::vec3(0.0f), nullptr, nullptr);
    Say(rules->IsTieBreak() ? "TIEBREAK — RUSH!" : "RUSH! RIGHT THREE BALLS", 2.2f);
    return true;
}

void DodgeballGame::RequestTeamTimeout() {
    if (rules->Phase() != MatchPhase::Playing || !rules->TimeoutAvailable(TeamSide::Blue)) return;
    Paused = false;
    if (feedback) feedback->SetPaused(false);
    timeoutRequested = HasUnresolvedAction();
    if (!timeoutRequested) rules->RequestTimeout(TeamSide::Blue);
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
    if (feedback) feedback->SetPaused(false);
    rules->ResetMatch();
    PrepareCourt(true);
    Say("REGULATION FOAM MATCH", 2.0f);
    RefreshHud();
}

} // namespace Dodgeball
