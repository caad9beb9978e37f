/*
 * Match phases with explicit numbers, from Ready to Complete.
 */
#pragma once

namespace Dodgeball {

enum class MatchPhase : int { Ready = 0, Playing = 1, BetweenSets = 2, Halftime = 3, Timeout = 4, Complete = 5 };

} // namespace Dodgeball
