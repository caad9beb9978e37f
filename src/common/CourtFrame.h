#pragma once
#include "common/TeamSide.h"

namespace Dodgeball {

// The court frame: metres, y up, floor at y = 0, x across, z along; centre line z = 0.
namespace Court {
constexpr float HalfWidth = 4.5f;  // side lines at |x|
constexpr float HalfLength = 9.0f; // back lines at |z|
constexpr float AttackLine = 3.0f; // attack lines at |z|
constexpr float LineWidth = 0.05f;
constexpr float OnSideMargin = 0.03f; // strictly this far inside the own half counts as on side
} // namespace Court

// +1 when the team attacks towards +z: Blue in the first half, Coral in the second.
constexpr float Direction(TeamSide team, bool teamsSwapped) {
    const float first = team == TeamSide::Blue ? 1.0f : -1.0f;
    return teamsSwapped ? -first : first;
}

// True when a position's z is strictly more than 3 cm inside the team's own half.
constexpr bool OnSide(float z, TeamSide team, bool teamsSwapped) {
    return z * Direction(team, teamsSwapped) < -Court::OnSideMargin;
}

// Depth k into a team's own half, as a z coordinate.
constexpr float DepthToZ(float depth, TeamSide team, bool teamsSwapped) {
    return -Direction(team, teamsSwapped) * depth;
}

} // namespace Dodgeball
