#pragma once
#include "common/MatchEventListener.h"
#include "present/MatchMessageLine.h"
#include "simulation/GameHud.h"

#include <array>
#include <string>

namespace Dodgeball {

class DodgeballGame;
class MatchFeedback;
class MobileHud;

// The phone HUD behind the game's HUD seam: every frame it pushes the game's state into the MobileHud (scores,
// clocks, readiness, match context, session screens and the incoming-ball warning) and the message line the
// match's message events write, and it binds the HUD's touch events to the game's handlers and the pause card's
// sound and haptics toggles to the feedback. The HUD itself never changes game state.
class MobileGameHud final : public GameHud, public MatchEventListener {
public:
    // Binds the events, plugs itself into the game and listens to it; the HUD, the game and the feedback (none:
    // the toggles do nothing) must outlive it.
    MobileGameHud(MobileHud& hud, DodgeballGame& game, MatchFeedback* feedback = nullptr);
    ~MobileGameHud() override;
    MobileGameHud(const MobileGameHud&) = delete;
    MobileGameHud& operator=(const MobileGameHud&) = delete;

    glm::vec2 Movement() const override;
    void SetFeedbackPreferences(bool sound, bool haptics) override;
    void Refresh(const DodgeballGame& game) override;
    void OnEvents(std::span<const MatchEvent> events, float now) override;
    void OnFrameEnded(float) override {}

    MobileHud& View() const { return hud; }

private:
    // The values of one frame: scoreboard, clocks, readiness and message, then the match context.
    void RefreshHud(const DodgeballGame& game);
    // The menu, results and tutorial screens, then the incoming-ball warning.
    void RefreshSessionHud(const DodgeballGame& game);
    void Bind();
    void Unbind();
    void ToggleSound();
    void ToggleHaptics();

    MobileHud& hud;
    DodgeballGame& game;
    MatchFeedback* feedback;
    MatchMessageLine messages;
    // Subscription tokens, in the order Bind makes them.
    std::array<int, 17> tokens{};
    // Kept between frames so the results text is composed without touching the heap.
    std::string stats;
};

} // namespace Dodgeball
