#pragma once
// MatchView: what a controller reads when it decides — the match as a value, and the few answers that need the
// game's own parts: the figures' body and hand points (the game poses the figures), whether a person has the
// player's athlete, the player's stick. Read-only; controllers change the match only through TeamPlanning and
// AthleteTurn.
#include "common/GameDifficulty.h"
#include "common/TeamSide.h"
#include "rules/MatchRules.h"
#include "simulation/Commands.h"
#include "simulation/MatchState.h"

#include <glm/glm.hpp>

namespace Dodgeball {

class DodgeballGame;

class MatchView {
public:
    using Athlete = MatchState::Athlete;
    using Ball = MatchState::Ball;
    using Ref = MatchState::Ref;

    // The match as the given decision sources play it (whether a person has the player's athlete changes what the
    // computer does), or as the game's installed controllers do.
    MatchView(const DodgeballGame& game, const Commands& decisions);
    explicit MatchView(const DodgeballGame& game);

    const MatchState& State() const { return state; }
    const MatchRules& Rules() const { return state.Rules; }
    float Now() const { return state.Now; }
    const Athlete* AthleteAt(Ref slot) const { return slot ? &state.Athletes[slot.At()] : nullptr; }
    const Ball* BallAt(Ref id) const { return id ? &state.Balls[id.At()] : nullptr; }
    const Athlete* Controlled() const { return AthleteAt(state.Controlled); }

    bool Alive(const Athlete& athlete) const;
    float Direction(TeamSide team) const;
    bool OnSide(glm::vec3 point, TeamSide team) const;
    bool HasPendingHit(const Athlete& athlete) const;
    GameDifficulty DifficultyOf(TeamSide team) const;
    // Whether the player's own controller (a person, a recording) decides for the athlete this step.
    bool PlayersOwn(const Athlete& athlete) const;
    // Whether a person or a recording has the player's athlete at all (the computer plays both sides without).
    bool PlayerHasController() const;
    // The figure's body centre and throwing hand, in court coordinates.
    glm::vec3 Body(const Athlete& athlete) const;
    glm::vec3 Hand(const Athlete& athlete) const;
    // The HUD's stick as it stands (zero outside play).
    glm::vec2 Stick() const;

private:
    const DodgeballGame& game;
    const MatchState& state;
    const Commands& decisions;
};

} // namespace Dodgeball
