#pragma once
#include "platform/text/FontStack.h"
#include "platform/text/GlyphAtlas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextSettings {
    float PixelSize = 24; // pixels per em on screen
    bool Bold = false;
    TextAlign Align = TextAlign::Center;
    TextVerticalAlign VerticalAlign = TextVerticalAlign::Middle;
    // The rectangle the text is placed in; alignment is relative to it. Zero sizes are allowed (a point).
    float BoxWidth = 0;
    float BoxHeight = 0;
    // Break lines at spaces to fit BoxWidth; a word wider than the box stays whole on its own line.
    bool Wrap = false;
    float LineSpacing = 1;
};

// One textured rectangle. Positions are box-local pixels with the origin at the box's top-left corner, x to the
// right and y downward; texture coordinates are normalised within the atlas page (v = 0 at the page's top row).
// A drop shadow is the same quads drawn first at an offset.
struct GlyphQuad {
    int Page = 0;
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    char32_t CodePoint = 0;
    int Line = 0;
};

struct TextLine {
    float X = 0;        // left end of the pen run
    float Baseline = 0; // y of the baseline
    float Width = 0;
    int FirstQuad = 0;
    int QuadCount = 0;
};

struct TextLayoutResult {
    std::vector<GlyphQuad> Quads;
    std::vector<TextLine> Lines;
    float Width = 0;  // widest line
    float Height = 0; // all lines
    // The atlas generation the quads belong to; lay the text out again once the atlas moves past it.
    std::uint32_t AtlasGeneration = 0;
    // Some code point had no glyph in any font of the stack (its missing-glyph box was drawn).
    bool MissingGlyphs = false;
};

// Places an already visual-order string (left to right as it should appear, e.g. what the Arabic UI text
// produces) as glyph quads. Line feeds start new lines; a line that holds Arabic wraps from its right end, so
// its logically first words stay on top.
class TextLayout {
public:
    static void Layout(std::string_view visualText, const FontStack& fonts, GlyphAtlas& atlas,
                       const TextSettings& settings, TextLayoutResult& out);
    static TextLayoutResult Layout(std::string_view visualText, const FontStack& fonts, GlyphAtlas& atlas,
                                   const TextSettings& settings);
    // Combining marks are drawn over the glyph before them with no advance of their own.
    static bool IsCombiningMark(char32_t c);
    static bool IsRightToLeftScript(char32_t c);
};

} // namespace Dodgeball
