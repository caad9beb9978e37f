#pragma once
#include <chrono>

namespace Dodgeball {

// The default real-time clock of the UI: seconds since the clock was first read, unaffected by the
// game's time scale or by pausing.
struct UiRealtime {
    static double Seconds() {
        using Clock = std::chrono::steady_clock;
        static const Clock::time_point start = Clock::now();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
};

} // namespace Dodgeball
