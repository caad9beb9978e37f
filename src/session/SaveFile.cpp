/*
 * Wraps a payload in a fixed header and a trailing checksum, and unwraps it again with a worded
 * reason for each refusal. Frame and Open share one layout: kind at offset 0, version at 4, build
 * at 8, length at 16, payload at 20, checksum last. ReadAll supplies bytes from disk, and
 * MoveAside renames a file under a name not yet taken.
 */
#include "session/SaveFile.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace Dodgeball {

namespace {

// Lowest byte first whatever the machine's own order: 0x0102 in four bytes becomes 02 01 00 00.
void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The caller must have checked that at + n lies within bytes.
std::uint64_t GetLittle(std::span<const std::uint8_t> bytes, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

// Eight tables, so the checksum takes eight bytes a round (a save is written every few seconds of play).
constexpr std::array<std::array<std::uint32_t, 256>, 8> CrcTables() {
    std::array<std::array<std::uint32_t, 256>, 8> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Table k holds a byte's effect once k zero bytes have followed it, built by pushing table k -
    // 1 through one more zero byte.
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
    return t;
}

constexpr std::array<std::array<std::uint32_t, 256>, 8> Crc = CrcTables();

} // namespace

std::uint32_t SaveFile::Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
    // Inverting here and on return lets calls chain: passing one block's result as crc for the
    // next gives the checksum of both joined.
    crc = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t lo =
            crc ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        // The first of the eight bytes has seven after it, so it uses table 7; the last uses table
        // 0. The running crc touches only the first four.
        crc = Crc[7][lo & 0xFFu] ^ Crc[6][(lo >> 8) & 0xFFu] ^ Crc[5][(lo >> 16) & 0xFFu] ^ Crc[4][lo >> 24] ^
              Crc[3][p[4]] ^ Crc[2][p[5]] ^ Crc[1][p[6]] ^ Crc[0][p[7]];
    }
    for (; n > 0; --n, ++p)
        crc = Crc[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::vector<std::uint8_t> SaveFile::Frame(Kind kind, std::uint32_t version, std::uint64_t build,
                                          std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> out;
    out.reserve(HeaderBytes + payload.size() + CheckBytes);
    for (const char letter : kind)
        out.push_back(static_cast<std::uint8_t>(letter));
    PutLittle(out, version, 4);
    PutLittle(out, build, 8);
    PutLittle(out, payload.size(), 4);
    out.insert(out.end(), payload.begin(), payload.end());
    // The sum is taken before its own bytes are appended, so it covers just header and payload.
    PutLittle(out, Crc32(out), 4);
    return out;
}

SaveFile::Opened SaveFile::Open(std::span<const std::uint8_t> bytes, Kind kind, std::uint32_t version,
                                std::uint64_t build) {
    if (bytes.empty()) return {false, "the file is empty", {}};
    if (bytes.size() < 4 || !std::equal(kind.begin(), kind.end(), bytes.begin(),
                                        [](char k, std::uint8_t b) { return static_cast<std::uint8_t>(k) == b; }))
        return {false, "not a file of this kind (wrong opening letters)", {}};
    // With at least 24 bytes, the fixed header reads stay in range and the subtraction for
    // available cannot wrap.
    if (bytes.size() < HeaderBytes + CheckBytes) return {false, "the file is truncated (its header is cut short)", {}};
    const auto fileVersion = static_cast<std::uint32_t>(GetLittle(bytes, 4, 4));
    if (fileVersion > version)
        return {false,
                "written by a newer version (format " + std::to_string(fileVersion) + ", this build reads " +
                    std::to_string(version) + ")",
                {}};
    if (fileVersion < version)
        return {false,
                "written in an older format (" + std::to_string(fileVersion) + ", this build reads " +
                    std::to_string(version) + ")",
                {}};
    const std::uint64_t length = GetLittle(bytes, 16, 4);
    const std::size_t available = bytes.size() - HeaderBytes - CheckBytes;
    // A 100-byte file has room for 76 payload bytes: a stated 80 is truncated, a stated 70 leaves
    // extra bytes.
    if (length > available)
        return {false,
                "the file is truncated (" + std::to_string(available) + " of " + std::to_string(length) +
                    " payload bytes)",
                {}};
    if (length < available) return {false, "the file has bytes after its end", {}};
    const std::size_t end = HeaderBytes + static_cast<std::size_t>(length);
    if (GetLittle(bytes, end, 4) != Crc32(bytes.first(end)))
        return {false, "the file is damaged (checksum differs)", {}};
    // Compared after the checksum, so a corrupted build field is reported as damage, not as
    // another simulation.
    if (GetLittle(bytes, 8, 8) != build) return {false, "written by a build with a different simulation", {}};
    return {true, {}, bytes.subspan(HeaderBytes, static_cast<std::size_t>(length))};
}

bool SaveFile::ReadAll(const std::filesystem::path& file, std::vector<std::uint8_t>& out, std::string& error) {
    // Opening at the end makes tellg give the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open " + file.filename().string();
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot read " + file.filename().string();
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (size > 0) in.read(reinterpret_cast<char*>(out.data()), size);
    // A read that comes up short sets the stream's fail state, so it is caught here too.
    if (!in) {
        error = "cannot read " + file.filename().string();
        return false;
    }
    return true;
}

std::filesystem::path SaveFile::MoveAside(const std::filesystem::path& file) {
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".rejected") : ".rejected-" + std::to_string(n);
        std::error_code ec;
        // A name whose existence cannot be determined counts as taken, since a rename may replace
        // an existing file.
        if (std::filesystem::exists(aside, ec) || ec) continue;
        std::filesystem::rename(file, aside, ec);
        // Only the first free name is tried; if that rename fails, the empty path is returned.
        return ec ? std::filesystem::path{} : aside;
    }
    return {};
}

} // namespace Dodgeball
