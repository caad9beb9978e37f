#pragma once
#include "common/MatchEvent.h"

#include <array>
#include <span>

namespace Dodgeball {

// The events of one step (and of the commands given since the last one), in the order they happened. A fixed
// buffer: recording never allocates. Should a step ever produce more than it holds, the newest are dropped
// and counted, never the ones already recorded.
class MatchEvents {
public:
    static constexpr int Capacity = 96;

    void Push(const MatchEvent& event);
    void Clear();
    std::span<const MatchEvent> Items() const { return {items.data(), static_cast<std::size_t>(count)}; }
    int Count() const { return count; }
    bool Empty() const { return count == 0; }
    // Events lost to a full buffer since the last Clear.
    int Dropped() const { return dropped; }
    // How many of the recorded events are of the kind.
    int CountOf(MatchEvent::Kind kind) const;

private:
    std::array<MatchEvent, Capacity> items{};
    int count = 0;
    int dropped = 0;
};

} // namespace Dodgeball
