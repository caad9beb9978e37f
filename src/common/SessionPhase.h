/*
 * Names the stage of play a game session is in.
 */
#pragma once

namespace Dodgeball {

enum class SessionPhase : int { MainMenu = 0, Match = 1, Tutorial = 2, Results = 3 };

} // namespace Dodgeball
