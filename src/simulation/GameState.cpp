// DodgeballGame and its value: the game steps a MatchState; Capture copies it with the figures' poses and the
// retrievers, Restore puts a game back into one, bodies and retrievers included.
#include "athlete/AthleteBody.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>

namespace Dodgeball {

MatchState::OutReason DodgeballGame::ReasonCode(std::string_view reason) {
    if (reason.empty()) return MatchState::OutReason::None;
    if (reason == LineContactOut) return MatchState::OutReason::LineContact;
    if (reason == DisarmedOut) return MatchState::OutReason::Disarmed;
    if (reason == CaughtOut) return MatchState::OutReason::Caught;
    return MatchState::OutReason::Hit;
}

std::string_view DodgeballGame::ReasonText(MatchState::OutReason reason) {
    switch (reason) {
    case MatchState::OutReason::LineContact:
        return LineContactOut;
    case MatchState::OutReason::Hit:
        return HitOut;
    case MatchState::OutReason::Disarmed:
        return DisarmedOut;
    case MatchState::OutReason::Caught:
        return CaughtOut;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Capture and restore
// ---------------------------------------------------------------------------------------------------------------

MatchState::Ref DodgeballGame::RefTo(const BallRetrieverAgent* retriever) const {
    for (std::size_t i = 0; i < retrievers.size(); ++i)
        if (retrievers[i] == retriever) return static_cast<int>(i);
    return {};
}

MatchState DodgeballGame::Capture() const {
    // The match is the state; only the poses, which live in the figures, are read into the copy.
    MatchState s = state;
    for (const Athlete& a : state.Athletes)
        Figure(a).SavePose(s.AthletePoses[static_cast<std::size_t>(a.Slot())]);
    for (std::size_t i = 0; i < retrievers.size(); ++i)
        if (retrievers[i]->Avatar) retrievers[i]->Avatar->SavePose(s.RetrieverPoses[i]);
    return s;
}

void DodgeballGame::Restore(const MatchState& s) {
    Initialize();
    Control(nullptr);
    // The rules first: the retrievers' walkways follow the half they decide.
    state.Rules = s.Rules;
    CreateRetrievers();
    // Retrievers the captured match did not have in play stay at home, as they were created.
    const std::array<MatchState::Retriever, MatchState::RetrieverCount> created = state.Retrievers;
    state = s;
    state.RetrieverCountInPlay = static_cast<std::int8_t>(retrievers.size());
    for (std::size_t i = static_cast<std::size_t>(std::max<int>(s.RetrieverCountInPlay, 0)); i < created.size(); ++i)
        state.Retrievers[i] = created[i];
    // The poses live in the figures while the match runs.
    state.AthletePoses = {};
    state.RetrieverPoses = {};
    for (Athlete& a : state.Athletes) {
        AthleteBody& figure = Figure(a);
        figure.SetRootRotation(a.Facing);
        PlaceAthlete(a, a.Root);
        figure.SetAlive(a.Visible);
        figure.SetHolding(static_cast<bool>(a.Held));
        if (!figure.LoadPose(s.AthletePoses[static_cast<std::size_t>(a.Slot())])) figure.ResetPose();
    }
    for (Ball& b : state.Balls) {
        SetBallPosition(b, b.Centre);
        ShowBall(b, b.Shown);
        StopTrail(b, true);
        if (b.InFlight && b.Live) StartTrail(b, false);
    }
    for (std::size_t i = 0; i < retrievers.size() && i < static_cast<std::size_t>(s.RetrieverCountInPlay); ++i) {
        retrievers[i]->Place(state.Retrievers[i].Position);
        retrievers[i]->SetHolding(state.Retrievers[i].Holding);
        if (AthleteBody* figure = retrievers[i]->Avatar)
            if (!figure->LoadPose(s.RetrieverPoses[i])) figure->ResetPose();
    }
    const Ref controlledSlot = state.Controlled;
    state.Controlled = nullptr;
    Control(AthleteAt(controlledSlot));
    // The presentation catches up with the restored match: its ends, its message, the crowd and the sound's pause.
    RecordEnds();
    MatchEvent said = MatchEvent::Of(MatchEvent::Kind::Message);
    if (state.Now < state.MessageUntil) {
        said.Text = state.MessageText();
        said.Seconds = state.MessageUntil - state.Now;
    }
    Record(said);
    tensionRecorded = -1;
    RecordTension();
    RecordPause(Paused || Session == SessionPhase::MainMenu || Session == SessionPhase::Results);
    RefreshHud();
}

} // namespace Dodgeball
