#pragma once
#include <array>
#include <bit>

namespace Dodgeball {

// A team's players are indexes 0..5; a set of them is a 6-bit mask, bit i = player i.
constexpr int PlayersPerTeam = 6;
constexpr int FullPlayerMask = (1 << PlayersPerTeam) - 1;
constexpr int BallTotal = 6;

// Jersey numbers by player index, the same for both teams.
constexpr std::array<int, PlayersPerTeam> JerseyNumbers{3, 8, 2, 4, 7, 6};

constexpr int PlayerBit(int playerIndex) {
    return 1 << playerIndex;
}
constexpr bool HasPlayer(int mask, int playerIndex) {
    return (mask & PlayerBit(playerIndex)) != 0;
}
constexpr int MaskCount(int mask) {
    return std::popcount(static_cast<unsigned>(mask & FullPlayerMask));
}

} // namespace Dodgeball
