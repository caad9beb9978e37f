#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace Dodgeball {

// Writes a whole file so that a reader sees either the old contents or the new ones, never half a file: the
// bytes go to a temporary file beside it, which then replaces it by a rename. Throws std::runtime_error naming
// the file when writing fails (the temporary file is removed).
class AtomicFile {
public:
    AtomicFile() = delete;

    static void Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
    static void Write(const std::filesystem::path& path, std::string_view text);
};

} // namespace Dodgeball
