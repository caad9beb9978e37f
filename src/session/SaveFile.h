#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// The framing every file the session keeps shares: four letters naming its kind, the format version, the simulation
// build it was written by, the payload's length and a CRC-32 over all of that and the payload. Opening checks each
// in turn and says in words what is wrong; nothing of a file that fails is used.
class SaveFile {
public:
    SaveFile() = delete;

    using Kind = std::array<char, 4>;
    static constexpr std::size_t HeaderBytes = 4 + 4 + 8 + 4;
    static constexpr std::size_t CheckBytes = 4;

    static std::vector<std::uint8_t> Frame(Kind kind, std::uint32_t version, std::uint64_t build,
                                           std::span<const std::uint8_t> payload);

    struct Opened {
        bool Ok = false;
        std::string Error;
        // Points into the bytes given to Open.
        std::span<const std::uint8_t> Payload;
    };
    static Opened Open(std::span<const std::uint8_t> bytes, Kind kind, std::uint32_t version, std::uint64_t build);

    static std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

    // The whole file; false with the reason when it cannot be read.
    static bool ReadAll(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& error);
    // Moves a file that could not be used out of the way, beside it, as "<name>.rejected" (then ".rejected-2", ...):
    // nothing is deleted. The new path, or empty when even the rename failed.
    static std::filesystem::path MoveAside(const std::filesystem::path& file);
};

} // namespace Dodgeball
