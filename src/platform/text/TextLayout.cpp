/*
 * Turns a visual-order UTF-8 string into positioned, textured glyph rectangles. One pass decodes
 * the text, resolves every kept character to a font glyph and its atlas entry, cuts the items into
 * paragraphs at line feeds, wraps those into lines, then aligns each line and walks a pen along
 * it. Paragraphs, words and lines are index ranges into one item array held in a shared static
 * scratch buffer. The public entry point compares the atlas generation before and after a pass and
 * repeats the pass once if it changed.
 */
#include "platform/text/TextLayout.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {
namespace {

// Advance is already in output pixels and includes kerning, while Entry keeps the sizes at which
// the atlas rasterised the glyph and must be scaled by px / Entry.PixelSize.
struct Item {
    char32_t CodePoint = 0;
    const Font* Source = nullptr;
    int Glyph = 0;
    GlyphAtlas::Entry Entry;
    float Advance = 0;
    bool Mark = false;
    bool Space = false;
};

// Half-open span of item indices; Begin == End stands for an empty line.
struct Range {
    std::size_t Begin = 0, End = 0;
};

// Reused between calls: layout runs on the main thread only and should not allocate once warmed up.
struct Scratch {
    std::u32string Text;
    std::vector<Item> Items;
    std::vector<Range> Paragraphs;
    std::vector<Range> Words;
    std::vector<Range> Lines;
};
// A single instance serves every call, so a layout must finish before another one starts.
Scratch& Buffers() {
    static Scratch s;
    return s;
}

float Width(const std::vector<Item>& items, std::size_t begin, std::size_t end) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i)
        w += items[i].Advance;
    return w;
}

// Greedy wrapping of one paragraph. The word list is rebuilt here, but lines is only appended to,
// since it collects the lines of all paragraphs.
void BreakParagraph(const std::vector<Item>& items, Range paragraph, float boxWidth, bool rightToLeft,
                    std::vector<Range>& words, std::vector<Range>& lines) {
    words.clear();
    for (std::size_t i = paragraph.Begin; i < paragraph.End;) {
        if (items[i].Space) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < paragraph.End && !items[j].Space)
            ++j;
        words.push_back({i, j});
        i = j;
    }
    // An empty or blank paragraph lands here too and still yields a line, so blank lines keep
    // their height. An unbroken paragraph keeps its outer spaces; wrapped lines run from word to
    // word and drop them.
    if (words.size() <= 1 || Width(items, paragraph.Begin, paragraph.End) <= boxWidth) {
        lines.push_back(paragraph);
        return;
    }
    if (!rightToLeft) {
        Range line = words.front();
        for (std::size_t w = 1; w < words.size(); ++w) {
            // Measuring from the line's start counts the spaces between words. With a box of 100,
            // words of 40 and spaces of 10, two words take 90 and fit; a third would make 140 and
            // starts a new line.
            if (Width(items, line.Begin, words[w].End) <= boxWidth) {
                line.End = words[w].End;
            } else {
                lines.push_back(line);
                line = words[w];
            }
        }
        lines.push_back(line);
    } else {
        // Visual order: the logically first words are at the right end, so fill lines from there.
        Range line = words.back();
        // The test runs before the decrement, so the unsigned index stops cleanly after 0. If only
        // two of the words A B C fit, the lines are "B C" and then "A".
        for (std::size_t w = words.size() - 1; w-- > 0;) {
            if (Width(items, words[w].Begin, line.End) <= boxWidth) {
                line.Begin = words[w].Begin;
            } else {
                lines.push_back(line);
                line = words[w];
            }
        }
        lines.push_back(line);
    }
}

void LayoutOnce(std::string_view visualText, const FontStack& fonts, GlyphAtlas& atlas, const TextSettings& settings,
                TextLayoutResult& out) {
    Scratch& s = Buffers();
    out.Quads.clear();
    out.Lines.clear();
    out.Width = out.Height = 0;
    out.MissingGlyphs = false;
    // Read before any glyph is fetched, so a rebuild during this pass leaves the result marked
    // with the older generation.
    out.AtlasGeneration = atlas.Generation();
    const float px = settings.PixelSize;
    // The negated test also catches NaN. The result then has no lines at all.
    if (!(px > 0) || !std::isfinite(px)) return;

    Utf8::DecodeInto(visualText, s.Text);
    s.Items.clear();
    s.Paragraphs.clear();
    std::size_t paragraphStart = 0;
    for (char32_t c : s.Text) {
        if (c == U'\n') {
            // Indices count kept items, not characters: "a\nb" gives {0,1} and {1,2}.
            s.Paragraphs.push_back({paragraphStart, s.Items.size()});
            paragraphStart = s.Items.size();
            continue;
        }
        // Tabs and carriage returns vanish here, so CRLF breaks a line just as LF does.
        if (c < 0x20 || c == 0x7F) continue;
        const FontStack::Resolved r = fonts.Resolve(c, settings.Bold);
        out.MissingGlyphs |= r.Missing;
        Item item;
        item.CodePoint = c;
        item.Source = r.Source;
        item.Glyph = r.Glyph;
        item.Entry = atlas.Get(*r.Source, r.Glyph, px, r.SyntheticBold);
        // A mark that opens the whole text has no base, so it is laid out as an ordinary glyph
        // with its own advance.
        item.Mark = TextLayout::IsCombiningMark(c) && !s.Items.empty();
        item.Space = c == U' ' || c == 0x00A0;
        // An advance of 16 rasterised at 32 pixels becomes 12 at a size of 24.
        item.Advance = item.Mark ? 0 : item.Entry.Advance * (px / item.Entry.PixelSize);
        // Kerning widens or narrows the previous advance, which shifts this glyph. Glyph numbers
        // belong to one font, so pairs across fonts are skipped, as are pairs across a line feed.
        if (!s.Items.empty() && s.Items.size() > paragraphStart && !item.Mark) {
            Item& previous = s.Items.back();
            if (previous.Source == item.Source && !previous.Mark && !TextLayout::IsRightToLeftScript(c) &&
                !TextLayout::IsRightToLeftScript(previous.CodePoint))
                previous.Advance += item.Source->Kerning(previous.Glyph, item.Glyph, px);
        }
        s.Items.push_back(item);
    }
    // The last paragraph has no line feed to close it. Empty text therefore gives one empty line,
    // and "a\n" gives two lines.
    s.Paragraphs.push_back({paragraphStart, s.Items.size()});

    s.Lines.clear();
    for (const Range& paragraph : s.Paragraphs) {
        if (!settings.Wrap || !(settings.BoxWidth > 0)) {
            s.Lines.push_back(paragraph);
            continue;
        }
        // A single right-to-left character makes the entire paragraph fill from its right end.
        const bool rtl = std::any_of(s.Items.begin() + static_cast<std::ptrdiff_t>(paragraph.Begin),
                                     s.Items.begin() + static_cast<std::ptrdiff_t>(paragraph.End),
                                     [](const Item& i) { return TextLayout::IsRightToLeftScript(i.CodePoint); });
        BreakParagraph(s.Items, paragraph, settings.BoxWidth, rtl, s.Words, s.Lines);
    }

    const Font::LineMetrics metrics = fonts.Metrics(px);
    const float lineHeight = metrics.LineHeight() * settings.LineSpacing;
    out.Height = lineHeight * static_cast<float>(s.Lines.size());
    // May go negative when the text is taller than the box: a height of 120 in a box of 100 starts
    // at -10 for Middle, spilling equally at both ends.
    float top = 0;
    if (settings.VerticalAlign == TextVerticalAlign::Middle)
        top = (settings.BoxHeight - out.Height) * 0.5f;
    else if (settings.VerticalAlign == TextVerticalAlign::Bottom)
        top = settings.BoxHeight - out.Height;
    // Centre the glyphs' own extent within each line box rather than the font's ascent and gap.
    const float baselineInLine = (lineHeight - metrics.Ascent - metrics.Descent) * 0.5f + metrics.Ascent;

    const float pageSize = static_cast<float>(atlas.PageSizeTexels());
    for (std::size_t l = 0; l < s.Lines.size(); ++l) {
        const Range line = s.Lines[l];
        TextLine info;
        info.Width = Width(s.Items, line.Begin, line.End);
        // With a BoxWidth of 0, centring gives X = -Width / 2, so the text straddles the point.
        info.X = settings.Align == TextAlign::Left    ? 0
                 : settings.Align == TextAlign::Right ? settings.BoxWidth - info.Width
                                                      : (settings.BoxWidth - info.Width) * 0.5f;
        info.Baseline = top + lineHeight * static_cast<float>(l) + baselineInLine;
        info.FirstQuad = static_cast<int>(out.Quads.size());
        out.Width = std::max(out.Width, info.Width);

        float pen = info.X;
        // Middle of the latest base glyph. Marks read it but don't move it, so several marks in a
        // row centre on the same base.
        float baseCentre = pen;
        for (std::size_t i = line.Begin; i < line.End; ++i) {
            const Item& item = s.Items[i];
            const GlyphAtlas::Entry& e = item.Entry;
            const float scale = px / e.PixelSize;
            // Glyphs without pixels add no quad but still advance the pen, so quads and characters
            // don't match one to one.
            if (e.Width > 0) {
                GlyphQuad q;
                q.Page = e.Page;
                q.CodePoint = item.CodePoint;
                q.Line = static_cast<int>(l);
                const float w = static_cast<float>(e.Width) * scale;
                q.X0 = item.Mark ? baseCentre - w * 0.5f : pen + e.OffsetX * scale;
                q.X1 = q.X0 + w;
                q.Y0 = info.Baseline + e.OffsetY * scale;
                q.Y1 = q.Y0 + static_cast<float>(e.Height) * scale;
                q.U0 = static_cast<float>(e.X) / pageSize;
                q.V0 = static_cast<float>(e.Y) / pageSize;
                q.U1 = static_cast<float>(e.X + e.Width) / pageSize;
                q.V1 = static_cast<float>(e.Y + e.Height) / pageSize;
                out.Quads.push_back(q);
                if (!item.Mark) baseCentre = (q.X0 + q.X1) * 0.5f;
            } else if (!item.Mark) {
                // A base without pixels has no quad to centre on, so half its advance is used.
                baseCentre = pen + item.Advance * 0.5f;
            }
            pen += item.Advance;
        }
        info.QuadCount = static_cast<int>(out.Quads.size()) - info.FirstQuad;
        out.Lines.push_back(info);
    }
}

} // namespace

// Ranges cover the general combining diacritics, Arabic marks and combining half marks. A code
// point outside them takes its own advance.
bool TextLayout::IsCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) ||
           c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Spans Hebrew and Arabic blocks plus their presentation forms. It ends at 0xFEFE, which leaves
// out the byte order mark U+FEFF.
bool TextLayout::IsRightToLeftScript(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE);
}

void TextLayout::Layout(std::string_view visualText, const FontStack& fonts, GlyphAtlas& atlas,
                        const TextSettings& settings, TextLayoutResult& out) {
    // A rebuild part-way through voids the quads placed before it; the second pass starts on an emptied atlas.
    const std::uint32_t generation = atlas.Generation();
    LayoutOnce(visualText, fonts, atlas, settings, out);
    // At most one repeat, which bounds the work per call.
    if (atlas.Generation() != generation) LayoutOnce(visualText, fonts, atlas, settings, out);
}

// Allocates fresh vectors on every call; the overload above reuses the capacity of the caller's
// result.
TextLayoutResult TextLayout::Layout(std::string_view visualText, const FontStack& fonts, GlyphAtlas& atlas,
                                    const TextSettings& settings) {
    TextLayoutResult out;
    Layout(visualText, fonts, atlas, settings, out);
    return out;
}

} // namespace Dodgeball
