#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Dodgeball {

// One TrueType/OpenType font file held in memory. Sizes are pixels per em; vertical values grow downward from
// the baseline as in bitmap space (a glyph's top bearing is negative above the baseline).
class Font {
public:
    struct LineMetrics {
        float Ascent = 0;  // above the baseline, positive
        float Descent = 0; // below the baseline, positive
        float LineGap = 0;
        float LineHeight() const { return Ascent + Descent + LineGap; }
    };
    struct GlyphMetrics {
        float Advance = 0;
        float LeftBearing = 0;
    };
    // An 8-bit coverage bitmap; (OffsetX, OffsetY) is its top-left corner relative to the pen on the baseline.
    struct Bitmap {
        int Width = 0;
        int Height = 0;
        int OffsetX = 0;
        int OffsetY = 0;
        std::vector<std::uint8_t> Pixels;
    };

    // Throws std::runtime_error "Font file could not be read: <path>" or "Not a usable font file: <path>".
    static std::shared_ptr<Font> LoadFile(const std::string& path);
    // Throws std::runtime_error "Not a usable font file: <name>".
    static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> data, std::string name);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Name() const { return name; }
    // Unique for the process; atlas entries are keyed by it.
    std::uint32_t Id() const { return id; }

    // 0 (the font's missing-glyph box) when the font has no glyph for the code point.
    int GlyphIndex(char32_t codePoint) const;
    bool HasGlyph(char32_t codePoint) const { return GlyphIndex(codePoint) != 0; }

    float Scale(float pixelsPerEm) const;
    LineMetrics Metrics(float pixelsPerEm) const;
    GlyphMetrics Glyph(int glyphIndex, float pixelsPerEm) const;
    // Pair adjustment to add to the first glyph's advance (kern table or GPOS pair kerning), 0 when none.
    float Kerning(int firstGlyph, int secondGlyph, float pixelsPerEm) const;
    bool HasKerning() const;
    Bitmap Rasterise(int glyphIndex, float pixelsPerEm) const;

private:
    Font(std::vector<std::uint8_t> data, std::string name);
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string name;
    std::uint32_t id;
};

} // namespace Dodgeball
