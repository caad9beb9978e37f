#pragma once
#include "simulation/GameHud.h"

#include <array>
#include <string>

namespace Dodgeball {

class DodgeballGame;
class MobileHud;

// The phone HUD behind the game's HUD seam: every frame it pushes the game's state into the MobileHud (scores,
// clocks, readiness, message, match context, session screens and the incoming-ball warning), and it binds the
// HUD's touch events to the game's handlers. The HUD itself never changes game state.
class MobileGameHud final : public GameHud {
public:
    // Binds the events and plugs itself into the game; both must outlive it.
    MobileGameHud(MobileHud& hud, DodgeballGame& game);
    ~MobileGameHud() override;
    MobileGameHud(const MobileGameHud&) = delete;
    MobileGameHud& operator=(const MobileGameHud&) = delete;

    glm::vec2 Movement() const override;
    void SetFeedbackPreferences(bool sound, bool haptics) override;
    void Refresh(const DodgeballGame& game) override;

    MobileHud& View() const { return hud; }

private:
    // The values of one frame: scoreboard, clocks, readiness and message, then the match context.
    void RefreshHud(const DodgeballGame& game);
    // The menu, results and tutorial screens, then the incoming-ball warning.
    void RefreshSessionHud(const DodgeballGame& game);
    void Bind();
    void Unbind();

    MobileHud& hud;
    DodgeballGame& game;
    // Subscription tokens, in the order Bind makes them.
    std::array<int, 17> tokens{};
    // Kept between frames so the results text is composed without touching the heap.
    std::string stats;
};

} // namespace Dodgeball
