#include "control/HumanController.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

void HumanController::Act(DodgeballGame& game, DodgeballGame::Athlete& athlete, float dt) {
    Walk(game, athlete, game.Hud().Movement(), dt);
}

void HumanController::Walk(DodgeballGame& game, DodgeballGame::Athlete& athlete, glm::vec2 m, float dt) {
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    glm::vec3 dir = len > 0.00001f ? glm::vec3(m.x / len, 0.0f, m.y / len) : glm::vec3(0.0f);
    // The stick is in the picture's frame: up is away from the camera, which sits behind Blue's end.
    dir *= std::min(len, 1.0f) * game.Direction(TeamSide::Blue);
    game.Move(athlete, dir, dt);
}

} // namespace Dodgeball
