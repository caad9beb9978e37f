#pragma once
#include "control/TouchCommands.h"
#include "simulation/GameHud.h"

namespace Dodgeball {

class DodgeballGame;

// Touch commands delivered to the game as the phone HUD delivers them: each goes through the HUD's own gates
// (a throw only with a ready, activated ball; catch and dodge only off cooldown; nothing outside play) to the
// same handler the HUD's event is bound to. Plugged in as the game's HUD, it also gives the step the stick.
// Counts what the game accepted, for tools that measure a player.
class GameTouchCommands final : public TouchCommands, public GameHud {
public:
    explicit GameTouchCommands(DodgeballGame& game);

    void Stick(glm::vec2 value) override;
    void ThrowSwipe(glm::vec2 screenDirection) override;
    void DodgeSwipe(float side) override;
    void CatchPress() override;
    void SwitchPress() override;

    glm::vec2 Movement() const override;

    // Commands the game acted on: throws started, dodges started, catch windows opened, switches of athlete.
    int ThrowsStarted = 0, DodgesStarted = 0, CatchesOpened = 0, Switches = 0;
    // The ball of the last throw started (−1 before the first).
    int LastThrownBall = -1;

private:
    // The HUD's gates, read off the game as the HUD's refresh reads them.
    bool ControlsAllowed() const;
    bool ThrowReady() const;
    bool CatchReady() const;
    bool DodgeReady() const;

    DodgeballGame& game;
    glm::vec2 stick{0.0f, 0.0f};
};

} // namespace Dodgeball
