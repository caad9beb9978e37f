// Touch commands into the game through the phone HUD's gates and the handlers its events are bound to.
#include "control/GameTouchCommands.h"

#include "control/HumanController.h"
#include "hud/MobileHud.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// The HUD's cooldown fraction: 1 just used, 0 ready.
float Cooldown(float readyAt, float now, float seconds) {
    // With a 2 s cooldown ready at 10.0, the fraction at 9.5 is 0.25. Zero divided by zero gives
    // NaN, which would fail every ready comparison, so it counts as ready.
    const float f = (readyAt - now) / seconds;
    return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

} // namespace

GameTouchCommands::GameTouchCommands(DodgeballGame& gameValue) : game(gameValue) {}

// Must be checked before the other gates, which dereference the controlled athlete without a test
// of their own.
bool GameTouchCommands::ControlsAllowed() const {
    if (!game.Initialized() || !game.ControlledAthlete() || game.Paused || !game.SessionAcceptsInput()) return false;
    const MatchRules& rules = game.Rules();
    return rules.Phase() == MatchPhase::Playing && !rules.BallResetPending();
}

bool GameTouchCommands::ThrowReady() const {
    const DodgeballGame::Athlete& c = *game.ControlledAthlete();
    const float now = game.SimulationTime();
    const bool hasBall = game.Rules().ThrowingAllowed() && c.Held && !c.QueuedBall && c.ThrowUntil <= now &&
                         c.CatchUntil <= now && c.DodgeUntil <= now;
    // Activation is looked up only once hasBall has established that a ball is held.
    return hasBall && game.Rules().GetBallActivation(c.Held);
}

bool GameTouchCommands::CatchReady() const {
    const DodgeballGame::Athlete& c = *game.ControlledAthlete();
    return Cooldown(c.CatchReadyAt, game.SimulationTime(), DodgeballGame::CatchCooldown) <=
           MobileHud::CooldownReadyFraction;
}

bool GameTouchCommands::DodgeReady() const {
    const DodgeballGame::Athlete& c = *game.ControlledAthlete();
    return Cooldown(c.DodgeReadyAt, game.SimulationTime(), DodgeballGame::DodgeCooldown) <=
           MobileHud::CooldownReadyFraction;
}

// Scales an overlong push back to length 1 and keeps shorter ones, so (3, 4) becomes (0.6, 0.8)
// while (0.3, 0.4) stays. The value is stored even while controls are blocked, so a stick still
// held takes effect when play resumes.
void GameTouchCommands::Stick(glm::vec2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {0.0f, 0.0f};
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    stick = length > 1.0f ? value / length : value;
}

glm::vec2 GameTouchCommands::Movement() const {
    return ControlsAllowed() ? stick : glm::vec2(0.0f, 0.0f);
}

void GameTouchCommands::ThrowSwipe(glm::vec2 screenDirection) {
    if (!ControlsAllowed() || !ThrowReady()) return;
    DodgeballGame::Athlete& c = *game.ControlledAthlete();
    HumanController::ThrowSwipe(game, screenDirection);
    // The handler returns nothing, so success is read from the athlete. ThrowReady required an
    // empty queue, so a queued ball now means this swipe started a throw; a swipe without a usable
    // aim counts nothing.
    if (c.QueuedBall && c.ThrowUntil > game.SimulationTime()) {
        ThrowsStarted += 1;
        LastThrownBall = c.QueuedBall;
    }
}

void GameTouchCommands::DodgeSwipe(float side) {
    if (!ControlsAllowed() || !DodgeReady()) return;
    const DodgeballGame::Athlete& c = *game.ControlledAthlete();
    const float before = c.DodgeReadyAt;
    HumanController::DodgeSwipe(game, side);
    // A dodge that starts moves the ready time, so an unchanged value means the swipe was refused,
    // as with a side of zero.
    if (c.DodgeReadyAt != before) DodgesStarted += 1;
}

void GameTouchCommands::CatchPress() {
    if (!ControlsAllowed() || !CatchReady()) return;
    const DodgeballGame::Athlete& c = *game.ControlledAthlete();
    const float before = c.CatchReadyAt;
    HumanController::Catch(game);
    // Counted the same way as dodges, by whether the catch's ready time moved.
    if (c.CatchReadyAt != before) CatchesOpened += 1;
}

void GameTouchCommands::SwitchPress() {
    if (!ControlsAllowed()) return;
    const DodgeballGame::Athlete* before = game.ControlledAthlete();
    game.SwitchPlayer();
    // Switching has no cooldown gate, and a press that leaves the same athlete in control is not
    // counted.
    if (game.ControlledAthlete() != before) Switches += 1;
}

} // namespace Dodgeball
