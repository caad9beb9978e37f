#pragma once
#include <string>
#include <string_view>

namespace Dodgeball {

// UTF-8 <-> code points. Game texts travel as UTF-8; shaping and layout work on whole code points so that
// characters outside the basic plane are never split.
namespace Utf8 {

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Malformed bytes decode to U+FFFD, one per offending byte.
std::u32string Decode(std::string_view text);
void DecodeInto(std::string_view text, std::u32string& out);
// Reads one code point at offset and moves offset past it.
char32_t Next(std::string_view text, std::size_t& offset);

void Append(std::string& out, char32_t codePoint);
std::string Encode(std::u32string_view text);
void EncodeInto(std::u32string_view text, std::string& out);

} // namespace Utf8
} // namespace Dodgeball
