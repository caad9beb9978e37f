/*
 * Steps a clock forward by hand; a zero step is accepted and changes nothing.
 */
#include "platform/device/ManualClock.h"

#include "common/Errors.h"

#include <cmath>

namespace Dodgeball {

void ManualClock::Advance(double seconds) {
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) throw ArgumentOutOfRange("seconds");
    now += seconds;
}

} // namespace Dodgeball
