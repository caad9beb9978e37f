/*
 * Wraps stb_truetype to turn the bytes of a font file into glyph indices, scaled metrics and
 * coverage bitmaps. LoadFile reads the bytes and passes them to FromMemory, whose constructor call
 * parses them once; the const queries then work from the parsed state in Impl. Metrics are held in
 * font units and multiplied by Scale on each call, so one Font serves every pixel size.
 */
#include "platform/text/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Dodgeball {

// Info keeps pointers into Data, so Data must not be changed or reallocated once the constructor
// has parsed it.
struct Font::Impl {
    std::vector<std::uint8_t> Data;
    stbtt_fontinfo Info{};
    int Ascent = 0, Descent = 0, LineGap = 0;
    bool Kerning = false;
};

namespace {
std::uint32_t NextFontId() {
    static std::atomic<std::uint32_t> counter{1};
    return counter++;
}
} // namespace

Font::Font(std::vector<std::uint8_t> data, std::string fontName)
    : impl(std::make_unique<Impl>()), name(std::move(fontName)), id(NextFontId()) {
    impl->Data = std::move(data);
    // An empty buffer yields -1, and the short-circuit below then keeps stb_truetype from reading
    // it.
    const int offset = impl->Data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->Data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->Info, impl->Data.data(), offset))
        throw std::runtime_error("Not a usable font file: " + name);
    stbtt_GetFontVMetrics(&impl->Info, &impl->Ascent, &impl->Descent, &impl->LineGap);
    impl->Kerning = stbtt_GetKerningTableLength(&impl->Info) > 0 || impl->Info.gpos != 0;
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("Font file could not be read: " + path);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw std::runtime_error("Font file could not be read: " + path);
    return FromMemory(std::move(data), path);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> data, std::string fontName) {
    return std::shared_ptr<Font>(new Font(std::move(data), std::move(fontName)));
}

int Font::GlyphIndex(char32_t codePoint) const {
    return stbtt_FindGlyphIndex(&impl->Info, static_cast<int>(codePoint));
}

float Font::Scale(float pixelsPerEm) const {
    return stbtt_ScaleForMappingEmToPixels(&impl->Info, pixelsPerEm);
}

Font::LineMetrics Font::Metrics(float pixelsPerEm) const {
    const float s = Scale(pixelsPerEm);
    // Descent is normally negative in font units, hence the sign change: at 2048 units per em and
    // 32 pixels the scale is 1/64, and -512 becomes 8.
    return {impl->Ascent * s, -impl->Descent * s, impl->LineGap * s};
}

Font::GlyphMetrics Font::Glyph(int glyphIndex, float pixelsPerEm) const {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl->Info, glyphIndex, &advance, &lsb);
    const float s = Scale(pixelsPerEm);
    return {advance * s, lsb * s};
}

bool Font::HasKerning() const {
    return impl->Kerning;
}

float Font::Kerning(int firstGlyph, int secondGlyph, float pixelsPerEm) const {
    if (!impl->Kerning) return 0;
    return stbtt_GetGlyphKernAdvance(&impl->Info, firstGlyph, secondGlyph) * Scale(pixelsPerEm);
}

Font::Bitmap Font::Rasterise(int glyphIndex, float pixelsPerEm) const {
    Bitmap bitmap;
    const float s = Scale(pixelsPerEm);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl->Info, glyphIndex, s, s, &x0, &y0, &x1, &y1);
    bitmap.OffsetX = x0;
    bitmap.OffsetY = y0;
    bitmap.Width = std::max(0, x1 - x0);
    bitmap.Height = std::max(0, y1 - y0);
    // A blank glyph such as a space returns both sizes as 0 and no pixels; its offsets stay as
    // measured.
    if (bitmap.Width == 0 || bitmap.Height == 0) {
        bitmap.Width = bitmap.Height = 0;
        return bitmap;
    }
    bitmap.Pixels.assign(static_cast<std::size_t>(bitmap.Width) * bitmap.Height, 0);
    // The stride equals Width, so rows lie without gaps, which GlyphAtlas relies on when it copies
    // them.
    stbtt_MakeGlyphBitmap(&impl->Info, bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Width, s, s,
                          glyphIndex);
    return bitmap;
}

} // namespace Dodgeball
