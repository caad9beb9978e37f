#include "control/HumanController.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

void HumanController::Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) {
    turn.Do(Walk(match, match.Stick()));
}

AthleteCommand HumanController::Walk(const MatchView& match, glm::vec2 m) {
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    glm::vec3 dir = len > 0.00001f ? glm::vec3(m.x / len, 0.0f, m.y / len) : glm::vec3(0.0f);
    // The stick is in the picture's frame: up is away from the camera, which sits behind Blue's end.
    dir *= std::min(len, 1.0f) * match.Direction(TeamSide::Blue);
    return AthleteCommand::MoveBy(dir);
}

} // namespace Dodgeball
