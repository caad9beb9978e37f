#pragma once
#include "common/GameDifficulty.h"
#include "session/SaveFile.h"
#include "simulation/MatchState.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// A match saved to be resumed: the whole match state, and beside it what the session keeps of it — the difficulty,
// the controlled athlete, the session counters — and the match's replay so far. The session's fields repeat what
// the state holds; a save whose two copies disagree is refused as damaged.
struct MatchSave {
    static constexpr SaveFile::Kind FileKind{'D', 'B', 'S', 'V'};
    static constexpr std::uint32_t FormatVersion = 1;
    static constexpr const char* FileName = "dodgeball-match.save";

    MatchState State;
    GameDifficulty Difficulty = GameDifficulty::Normal;
    // Roster slot of the controlled athlete, -1 for none.
    std::int8_t Controlled = -1;
    // The run's counters when the match began (the results count from them).
    std::int32_t SessionThrows = 0, SessionCatches = 0, SessionDodges = 0, SessionPasses = 0;
    // The match's replay recorded so far, in its own file form (empty when there is none).
    std::vector<std::uint8_t> Replay;

    // The session's fields taken from the state.
    static MatchSave Of(const MatchState& state);

    std::vector<std::uint8_t> Encode(std::uint64_t build) const;
    struct Decoded {
        bool Ok = false;
        std::string Error;
    };
    // Leaves out untouched unless the whole save is sound.
    static Decoded Decode(std::span<const std::uint8_t> bytes, std::uint64_t build, MatchSave& out);
};

} // namespace Dodgeball
