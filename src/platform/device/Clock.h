#pragma once

namespace Dodgeball {

// A source of time in seconds. The game keeps two: the simulation clock, advanced only by
// simulation steps, and the real-time clock (unscaled) for HUD animation, gestures and fades.
// Tests drive either through a ManualClock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

} // namespace Dodgeball
