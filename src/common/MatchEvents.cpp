/*
 * Collects match events in arrival order in a fixed-size buffer; once full, it keeps the oldest
 * and only counts newcomers until cleared.
 */
#include "common/MatchEvents.h"

namespace Dodgeball {

void MatchEvents::Push(const MatchEvent& event) {
    if (count == Capacity) {
        dropped += 1;
        return;
    }
    items[static_cast<std::size_t>(count)] = event;
    count += 1;
}

void MatchEvents::Clear() {
    count = 0;
    dropped = 0;
}

int MatchEvents::CountOf(MatchEvent::Kind kind) const {
    int n = 0;
    for (const MatchEvent& e : Items())
        n += e.Type == kind ? 1 : 0;
    return n;
}

} // namespace Dodgeball
