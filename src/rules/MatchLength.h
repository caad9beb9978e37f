#pragma once

namespace Dodgeball {

// How long a match runs: the rule set's regulation halves, or the short game that fits a phone session. Only the
// half and halftime lengths differ; sets, burden, timeouts and the tiebreak are the same in both.
enum class MatchLength : int { Regulation = 0, Short = 1 };

} // namespace Dodgeball
