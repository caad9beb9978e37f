#pragma once
#include "common/MatchEvent.h"

#include <span>
#include <string_view>

namespace Dodgeball {

// The HUD's message line as the match's message events write it: each message shows for its duration in match
// time, the newest replacing the one before; an empty message clears the line.
class MatchMessageLine {
public:
    // Takes the messages among the events, handed over at match time now.
    void Present(std::span<const MatchEvent> events, float now);
    // The line at match time now; pending: events recorded since the last Present (at now), newest winning.
    std::string_view Showing(float now, std::span<const MatchEvent> pending = {}) const;

private:
    std::string_view text;
    float until = 0.0f;
};

} // namespace Dodgeball
