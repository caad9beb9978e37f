/*
 * Writes the bytes to a sibling file, then renames it over the target; the text overload passes
 * its characters on as bytes. A failure in either step removes the sibling and throws.
 */
#include "platform/device/AtomicFile.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Dodgeball {

void AtomicFile::Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path temporary = path;
    // Appending keeps the directory, and so the file system, the same: "a.json" becomes
    // "a.json.tmp".
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out buffered write errors before the old file is replaced.
        if (file) file.flush();
        if (!file) {
            std::error_code ignored;
            // The error code keeps a failed removal from hiding the exception below.
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("Could not write " + path.filename().string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("Could not replace " + path.filename().string() + ": " + ec.message());
    }
}

void AtomicFile::Write(const std::filesystem::path& path, std::string_view text) {
    Write(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace Dodgeball
