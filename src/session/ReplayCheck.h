#pragma once
#include "session/Replay.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Dodgeball {

// Plays a replay headless, on a game of its own with no presentation, and reports how the match ended — and
// whether that is how the recording says it ended.
class ReplayCheck {
public:
    ReplayCheck() = delete;

    struct Result {
        bool Ok = false;
        // Why the replay was refused or could not be played.
        std::string Error;
        std::int64_t Ticks = 0;
        std::uint64_t Hash = 0;
        int BlueScore = 0;
        int CoralScore = 0;
        // The ending the recording wrote down, when it did, and whether the playback reached it.
        std::optional<Replay::Ending> Recorded;
        bool MatchesRecording = false;
    };

    // Reads the file (refusing another version, another simulation or damage) and plays it.
    static Result Run(const std::filesystem::path& file);
    static Result Run(const Replay& replay);
};

} // namespace Dodgeball
