#pragma once
// Read-only questions about a match that both the step and the controllers ask, as functions over the state.
#include "common/GameDifficulty.h"
#include "common/TeamSide.h"
#include "simulation/MatchState.h"

#include <glm/glm.hpp>

namespace Dodgeball {

// Whether the athlete is on court now (not waiting in his team's queue).
bool AthleteOnCourt(const MatchState& state, const MatchState::Athlete& athlete);
// The way the team faces: +1 or −1 along z, mirrored once the teams change ends.
float TeamDirection(const MatchState& state, TeamSide team);
// Whether a point lies in the team's own half, clear of the centre line's margin.
bool OnTeamSide(const MatchState& state, glm::vec3 point, TeamSide team);
// Whether the athlete is already going out this step: over a line, or hit by a ball yet to land or disarmed.
bool BoundaryFault(const MatchState& state, const MatchState::Athlete& athlete);
bool PendingHit(const MatchState& state, const MatchState::Athlete& athlete);
// The level the team plays at: its own when it has one, otherwise the game's setting — except for Blue while a
// person (or a recording) has the player's athlete: his computer-run teammates play at Normal.
GameDifficulty TeamDifficulty(const MatchState& state, TeamSide team, bool personPlays);
// The area recovery serves: inside the court lines. Every resting ball outside it is a retriever's job.
bool InRecoveryArea(glm::vec3 point);
// Whether a pass is ordered or flying to the athlete, and where he stands to take it.
bool ReceivingPass(const MatchState& state, const MatchState::Athlete& athlete, glm::vec3& root);
// The opponent on court whose root is nearest the athlete's (none: nobody on court).
MatchState::Ref NearestOpponent(const MatchState& state, const MatchState::Athlete& athlete);

} // namespace Dodgeball
