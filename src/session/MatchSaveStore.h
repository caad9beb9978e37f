#pragma once
#include "session/MatchSave.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Dodgeball {

// The saved match's file in the data folder. Writing is atomic (a temporary file beside it, flushed, then renamed
// over it), so a kill at any moment leaves the old save or the new one, whole. Loading never half-loads: a save that
// fails any check is reported in one warning line and moved aside (renamed, never deleted), and there is then no
// save to resume.
class MatchSaveStore {
public:
    // The store in the data folder, for saves of this build's simulation.
    MatchSaveStore();
    MatchSaveStore(const std::filesystem::path& folder, std::uint64_t build);

    const std::filesystem::path& File() const { return file; }
    bool Exists() const;

    // False (with one warning line) when the file could not be written; the previous save is then kept.
    bool Write(const MatchSave& save) const;

    struct Loaded {
        std::optional<MatchSave> Save;
        // Why a save that was there could not be used; empty when it was used or there was none.
        std::string Error;
        // Where a rejected save was moved.
        std::filesystem::path MovedTo;
    };
    Loaded Load() const;

    // Forgets the save (a match finished or left on purpose); no file is no error.
    void Remove() const;

    static constexpr const char* RejectedWarning = "Saved match not resumed: ";

private:
    std::filesystem::path file;
    std::uint64_t build = 0;
};

} // namespace Dodgeball
