/*
 * Three difficulty levels, numbered upwards from Easy at zero.
 */
#pragma once

namespace Dodgeball {

enum class GameDifficulty : int { Easy = 0, Normal = 1, Hard = 2 };

} // namespace Dodgeball
