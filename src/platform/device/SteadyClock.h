#pragma once
#include "platform/device/Clock.h"

#include <chrono>

namespace Dodgeball {

// Real time from the monotonic system clock, in seconds since the clock was made.
class SteadyClock : public Clock {
public:
    SteadyClock() : start(std::chrono::steady_clock::now()) {}
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    std::chrono::steady_clock::time_point start;
};

} // namespace Dodgeball
