#pragma once
// TeamPlanning: the narrow part of the match a controller writes while it plans. What a team plans (its intent:
// volley clock, target, pass clock; who collects which free ball; what each athlete has seen coming and rolled
// against it; when an athlete thinks next) is part of the hashed match, so it stays in MatchState; the
// controllers reach it only through here, and everything an athlete does goes through AthleteTurn's commands.
#include "common/TeamSide.h"
#include "simulation/MatchState.h"

#include <optional>

namespace Dodgeball {

class DodgeballGame;

class TeamPlanning {
public:
    using Athlete = MatchState::Athlete;

    explicit TeamPlanning(DodgeballGame& game);

    MatchState::TeamIntent& Intent(TeamSide team) { return state.Intents[ToIndex(team)]; }
    // The free ball the athlete is sent to collect (none: no assignment).
    void SetRecovery(const Athlete& athlete, MatchState::Ref ball);
    // The athlete decides nothing new before this match time.
    void SetThinkAt(const Athlete& athlete, float at) { Record(athlete).ThinkAt = at; }
    // The ball the athlete watches coming at him, with the roll his reaction is decided by.
    std::optional<MatchState::ThreatObservation>& Threat(const Athlete& athlete) {
        return state.Threats[static_cast<std::size_t>(athlete.Slot())];
    }
    // The next draw of the match's random source.
    float Roll() { return state.Rng.Value(); }

    // The computer's counters.
    enum class ThreatCount { Seen, Decided, Answered };
    void Count(ThreatCount what, TeamSide team);
    void CountCoordinatedAttack() { state.CoordinatedAttacks += 1; }
    // A catch or dodge started against a threat.
    void CountReaction(TeamSide team);

protected:
    Athlete& Record(const Athlete& athlete) { return state.Athletes[static_cast<std::size_t>(athlete.Slot())]; }

    DodgeballGame& game;
    MatchState& state;
};

} // namespace Dodgeball
