/*
 * Converts between UTF-8 bytes and code points. Decoding loops over Next, which moves the offset
 * by at least one byte on every path, so it ends on any input; encoding loops over Append. Invalid
 * input becomes U+FFFD in both directions instead of an error.
 */
#include "platform/text/Utf8.h"

namespace Dodgeball::Utf8 {

// The caller must ensure offset < text.size(), as the lead byte is read unchecked.
char32_t Next(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++offset;
        return ReplacementCharacter;
    }
    if (offset + length > text.size()) {
        ++offset;
        return ReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(offset + i);
        if ((c & 0xC0) != 0x80) {
            // Only the lead is skipped, so the interrupting byte is read again: C3 41 gives
            // U+FFFD, then 'A'.
            ++offset;
            return ReplacementCharacter;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past Unicode's end. C0 80 decodes to 0, below
    // its minimum of 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++offset;
        return ReplacementCharacter;
    }
    offset += length;
    return cp;
}

void DecodeInto(std::string_view text, std::u32string& out) {
    out.clear();
    std::size_t offset = 0;
    while (offset < text.size())
        out.push_back(Next(text, offset));
}

std::u32string Decode(std::string_view text) {
    std::u32string out;
    // Each code point uses at least one byte, so this is enough.
    out.reserve(text.size());
    DecodeInto(text, out);
    return out;
}

void Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = ReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void EncodeInto(std::u32string_view text, std::string& out) {
    out.clear();
    for (char32_t cp : text)
        Append(out, cp);
}

std::string Encode(std::u32string_view text) {
    std::string out;
    // Three bytes cover everything up to U+FFFF; longer sequences may make the string grow.
    out.reserve(text.size() * 3);
    EncodeInto(text, out);
    return out;
}

} // namespace Dodgeball::Utf8
