#pragma once
#include "simulation/AthleteController.h"

#include <glm/glm.hpp>
#include <optional>

namespace Dodgeball {

class DodgeballGame;

// The player: the HUD's stick walks the controlled athlete during each step; its throws, swipes, catches and
// dodges arrive from the HUD's buttons and swipes between steps and are turned here into the controlled
// athlete's commands (a swipe's aim resolved through the camera the player sees, a dodge swipe into a court
// direction), with the messages the player is owed when a press cannot be answered.
class HumanController : public AthleteController {
public:
    void Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) override;
    // The walk a stick in the picture's frame (length at most 1 counts) asks for, as the HUD's stick does.
    static AthleteCommand Walk(const MatchView& match, glm::vec2 stick);

    // ---- Between steps: the HUD's presses and swipes for the controlled athlete ------------------------------
    // An upward swipe: a throw at the court point it aims at, if any.
    static void ThrowSwipe(DodgeballGame& game, glm::vec2 screenDirection);
    // The swipe's throw once its aim is known (absent: the swipe gave none, which still earns the pick-up hint
    // with empty hands); a replay throws through it.
    static void ThrowAt(DodgeballGame& game, std::optional<glm::vec3> swipedAim);
    // Where a swipe in this screen direction aims: the opponent nearest its line sets the reach and height.
    static bool SwipeThrowAim(const DodgeballGame& game, glm::vec2 screenDirection, glm::vec3& aim);
    // The keyboard's throw at the kept target.
    static void ThrowAtTarget(DodgeballGame& game);
    static void Catch(DodgeballGame& game);
    // A sideways swipe (−1 left, +1 right on the screen), the court direction it dodges to, and the dodge once
    // that is known (a replay dodges through it).
    static void DodgeSwipe(DodgeballGame& game, float side);
    static glm::vec3 SwipeDodgeDirection(const DodgeballGame& game, float side);
    static void DodgeToward(DodgeballGame& game, glm::vec3 direction);
    // The keyboard's dodge: along the stick, or away from the nearer side line with the stick at rest.
    static void DodgeByStick(DodgeballGame& game);
    // The live ball about to reach the controlled athlete, for the HUD's warning: where on the screen (0..1
    // across) and in how many seconds.
    static bool IncomingThreat(const DodgeballGame& game, float& screenX, float& seconds);
};

} // namespace Dodgeball
