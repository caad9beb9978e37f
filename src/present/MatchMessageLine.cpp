/*
 * Keeps the latest message with its end time, and lets messages not yet presented override it.
 */
#include "present/MatchMessageLine.h"

namespace Dodgeball {

void MatchMessageLine::Present(std::span<const MatchEvent> events, float now) {
    for (const MatchEvent& e : events) {
        if (e.Type != MatchEvent::Kind::Message) continue;
        text = e.Text;
        until = now + e.Seconds;
    }
}

std::string_view MatchMessageLine::Showing(float now, std::span<const MatchEvent> pending) const {
    // Read backwards, so the newest pending message decides; one without a positive duration
    // blanks the line.
    for (auto e = pending.rbegin(); e != pending.rend(); ++e)
        if (e->Type == MatchEvent::Kind::Message) return e->Seconds > 0.0f ? e->Text : std::string_view{};
    return now < until ? text : std::string_view{};
}

} // namespace Dodgeball
