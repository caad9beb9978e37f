#pragma once
#include "platform/device/Clock.h"

namespace Dodgeball {

// A clock that moves only when told to: the simulation clock, and the stand-in for real time in tests.
class ManualClock : public Clock {
public:
    explicit ManualClock(double startSeconds = 0.0) : now(startSeconds) {}
    double Now() const override { return now; }
    void Set(double seconds) { now = seconds; }
    // Throws ArgumentOutOfRange("seconds") for a negative or non-finite step.
    void Advance(double seconds);

private:
    double now;
};

} // namespace Dodgeball
