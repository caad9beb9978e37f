/*
 * Keeps one saved match in a file: Write encodes and replaces it, Load reads and decodes it,
 * Remove deletes it. File errors end up as return values or warning lines, and the build id given
 * at construction goes into both encoding and decoding.
 */
#include "session/MatchSaveStore.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "session/SimulationBuild.h"

#include <exception>
#include <system_error>

namespace Dodgeball {

MatchSaveStore::MatchSaveStore() : MatchSaveStore(DataFolder::Path(), SimulationBuildId()) {}

MatchSaveStore::MatchSaveStore(const std::filesystem::path& folder, std::uint64_t buildId)
    : file(folder / MatchSave::FileName), build(buildId) {}

bool MatchSaveStore::Exists() const {
    std::error_code ec;
    // With the error code given, a failed lookup counts as no file instead of throwing.
    return std::filesystem::exists(file, ec);
}

bool MatchSaveStore::Write(const MatchSave& save) const {
    try {
        // Encoding happens inside the try as well, so running out of memory there is also reported
        // as a failed write.
        AtomicFile::Write(file, save.Encode(build));
        return true;
    } catch (const std::exception& e) {
        Log::Warning(std::string("Match could not be saved: ") + e.what());
        return false;
    }
}

MatchSaveStore::Loaded MatchSaveStore::Load() const {
    Loaded loaded;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return loaded;
    std::vector<std::uint8_t> bytes;
    MatchSave save;
    if (!SaveFile::ReadAll(file, bytes, loaded.Error)) {
        // Unreadable is not damaged: leave the file where it is for a later try.
        Log::Warning(RejectedWarning + loaded.Error);
        return loaded;
    }
    if (const MatchSave::Decoded decoded = MatchSave::Decode(bytes, build, save); decoded.Ok) {
        loaded.Save = std::move(save);
        return loaded;
    } else {
        loaded.Error = decoded.Error;
    }
    // Only a file that was read and then refused gets here. If the move fails, MovedTo stays empty
    // and the file is still in place for the next Load.
    loaded.MovedTo = SaveFile::MoveAside(file);
    Log::Warning(RejectedWarning + loaded.Error +
                 (loaded.MovedTo.empty() ? std::string("; it could not be moved aside")
                                         : "; kept as " + loaded.MovedTo.filename().string()));
    return loaded;
}

void MatchSaveStore::Remove() const {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) Log::Warning("Saved match could not be removed: " + ec.message());
}

} // namespace Dodgeball
