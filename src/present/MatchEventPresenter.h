#pragma once
#include "common/MatchEvent.h"

#include <array>
#include <span>

namespace Dodgeball {

class MatchFeedback;
class SceneObject;
class Trail;

// Turns what a step recorded into what the player sees and hears: the feedback's sounds, glints and haptic
// ticks (the player's footsteps, the crowd's tension and the sound's pause among them), and the balls' flight
// trails (which it owns: a run without presentation has none).
class MatchEventPresenter {
public:
    static constexpr int BallCount = 6;

    // feedback may be null (silence); each ball's scene object gets a trail.
    MatchEventPresenter(MatchFeedback* feedback, std::span<SceneObject* const, BallCount> balls);

    void Present(std::span<const MatchEvent> events);
    const Trail* BallTrail(int ball) const { return trails[static_cast<std::size_t>(ball)]; }

private:
    void Present(const MatchEvent& event);

    MatchFeedback* feedback = nullptr;
    std::array<Trail*, BallCount> trails{};
};

} // namespace Dodgeball
