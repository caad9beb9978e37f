// The framing of the session's files: the checksum is the standard CRC-32 at every length (the eight-byte rounds
// and the tail agree with the one-byte definition), and a framed payload opens back to itself.
#include "session/SaveFile.h"

#include <gtest/gtest.h>

#include <string_view>

namespace Dodgeball {
namespace {

std::uint32_t BitwiseCrc(std::span<const std::uint8_t> bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

TEST(SaveFileTest, ChecksumIsTheStandardCrc32) {
    constexpr std::string_view Check = "123456789";
    EXPECT_EQ(SaveFile::Crc32({reinterpret_cast<const std::uint8_t*>(Check.data()), Check.size()}), 0xCBF43926u);
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(SaveFile::Crc32(bytes), BitwiseCrc(bytes)) << n << " bytes";
        bytes.push_back(static_cast<std::uint8_t>(n * 37 + 11));
    }
    // In two pieces as in one.
    const std::span<const std::uint8_t> all(bytes);
    EXPECT_EQ(SaveFile::Crc32(all.subspan(13), SaveFile::Crc32(all.first(13))), SaveFile::Crc32(all));
}

TEST(SaveFileTest, FramedPayloadOpensBackToItself) {
    const std::vector<std::uint8_t> payload{9, 8, 7, 6, 5};
    const std::vector<std::uint8_t> framed = SaveFile::Frame({'T', 'E', 'S', 'T'}, 3, 0xABCDEF, payload);
    ASSERT_EQ(framed.size(), SaveFile::HeaderBytes + payload.size() + SaveFile::CheckBytes);
    const SaveFile::Opened opened = SaveFile::Open(framed, {'T', 'E', 'S', 'T'}, 3, 0xABCDEF);
    ASSERT_TRUE(opened.Ok) << opened.Error;
    EXPECT_EQ(std::vector<std::uint8_t>(opened.Payload.begin(), opened.Payload.end()), payload);
    EXPECT_FALSE(SaveFile::Open(framed, {'T', 'E', 'S', 'X'}, 3, 0xABCDEF).Ok);
    EXPECT_NE(SaveFile::Open(framed, {'T', 'E', 'S', 'T'}, 2, 0xABCDEF).Error.find("newer"), std::string::npos);
    EXPECT_NE(SaveFile::Open(framed, {'T', 'E', 'S', 'T'}, 4, 0xABCDEF).Error.find("older"), std::string::npos);
    EXPECT_NE(SaveFile::Open(framed, {'T', 'E', 'S', 'T'}, 3, 1).Error.find("different simulation"), std::string::npos);
}

} // namespace
} // namespace Dodgeball
