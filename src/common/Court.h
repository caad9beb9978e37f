#pragma once
#include "common/TeamSide.h"

namespace Dodgeball {

// The court and the floor around it, the one source of their numbers: metres, y up, floor at y = 0, x across,
// z along, centre line at z = 0. Both halves are mirror images, so every number is a half extent or a depth.
namespace Court {
constexpr float HalfWidth = 4.5f;  // side lines' outer edges at |x|
constexpr float HalfLength = 9.0f; // end lines' outer edges at |z|
constexpr float LineWidth = 0.05f;
// The lines' inner edges: a sole touching them or beyond is over the line, and the balls resting within them
// are the athletes' to recover (everything beyond is the retrievers').
constexpr float InnerHalfWidth = HalfWidth - LineWidth;
constexpr float InnerHalfLength = HalfLength - LineWidth;
// The centre line straddles z = 0.
constexpr float CentreLineHalfWidth = LineWidth / 2.0f;
// During the opening rush the balls wait on the centre line: within this depth of it a ball is in the centre
// zone, which either team's collectors may enter.
constexpr float RushCentreHalfDepth = 0.35f;
// Strictly this far inside the own half counts as on side.
constexpr float OnSideMargin = 0.03f;
// Athletes never leave this box, even when they step over a line.
constexpr float ClampHalfWidth = 5.5f;
constexpr float ClampHalfLength = 10.5f;
// An athlete deeper than this behind its own end line's inner edge has not stepped in yet.
constexpr float EntryDepth = 8.6f;
// Where a returning athlete appears: behind its own half, this deep.
constexpr float ReturnDepth = 8.1f;

// The retrievers' area outside the lines: a lane beside each side line, the corridor behind the end line and
// the strip they keep off the centre line; each team's pair waits half way down its own half.
namespace Retrievers {
constexpr float LaneHalfWidth = 5.25f;
constexpr float BackDepth = 9.65f;
constexpr float CornerDepth = 9.95f;
constexpr float CentreClearance = 0.68f;
constexpr float HomeDepth = 5.5f;
} // namespace Retrievers
} // namespace Court

// +1 when the team attacks towards +z: Blue in the first half, Coral in the second.
constexpr float Direction(TeamSide team, bool teamsSwapped) {
    const float first = team == TeamSide::Blue ? 1.0f : -1.0f;
    return teamsSwapped ? -first : first;
}

} // namespace Dodgeball
