#pragma once
#include "common/MatchEvent.h"

#include <span>

namespace Dodgeball {

// Whoever presents a match (sound, trails, the HUD's message line, the camera) listens to it through this: the
// match hands over what each step recorded, and the commands given between steps, right after they happened, and
// says when a rendered frame is over. The match knows nothing else of the listener; a headless run has none.
class MatchEventListener {
public:
    virtual ~MatchEventListener() = default;
    // The events in the order they happened; now: the match clock when they are handed over.
    virtual void OnEvents(std::span<const MatchEvent> events, float now) = 0;
    // A rendered frame ended (frameSeconds of real time, 0 while paused).
    virtual void OnFrameEnded(float frameSeconds) = 0;
};

} // namespace Dodgeball
