#pragma once
#include <optional>

namespace Dodgeball {

enum class TeamSide : int { Blue = 0, Coral = 1 };

// A team that may be absent: a set winner, the burdened team, the match winner, the last thrower.
using OptionalTeam = std::optional<TeamSide>;

constexpr int TeamCount = 2;

constexpr int ToIndex(TeamSide team) {
    return static_cast<int>(team);
}
constexpr TeamSide OtherTeam(TeamSide team) {
    return team == TeamSide::Blue ? TeamSide::Coral : TeamSide::Blue;
}

} // namespace Dodgeball
