/*
 * Names why a ball was reset; zero means no reason.
 */
#pragma once

namespace Dodgeball {

enum class BallResetReason : int { None = 0, HalfExpired = 1, BurdenViolation = 2, OfficialStoppage = 3 };

} // namespace Dodgeball
