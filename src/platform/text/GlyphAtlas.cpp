/*
 * Rasterises glyphs on demand, packs them into fixed-size pages and caches where they landed. Get
 * snaps the size to a bucket, looks up the key and, on a miss, rasterises, optionally emboldens,
 * places and copies the glyph. Place tries the existing pages, then a new one; when both fail, Get
 * calls Rebuild and places again. The pages and packing vectors run in parallel, so they must grow
 * and be cleared together.
 */
#include "platform/text/GlyphAtlas.h"

#include "common/Errors.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const noexcept {
    std::uint64_t h = k.FontId;
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.Glyph);
    // Size and boldness share one number without colliding: bucket 20 gives 40 when plain and 41
    // when bold.
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.PixelSize * 2 + (k.Bold ? 1 : 0));
    return static_cast<std::size_t>(h ^ (h >> 29));
}

GlyphAtlas::GlyphAtlas(int pageSizeTexels, int maxPageCount) : pageSize(pageSizeTexels), maxPages(maxPageCount) {
    if (pageSizeTexels < 16) throw ArgumentOutOfRange("pageSizeTexels");
    if (maxPageCount < 1) throw ArgumentOutOfRange("maxPages");
    AddPage();
}

// Steps widen with size: 45 uses step 2 and becomes 46, 150 uses step 8 and becomes 152, and 300
// is first capped to 256. The negated test also sends NaN to 1. Results are whole numbers, so Get
// can store them as int in the key without loss.
float GlyphAtlas::BucketPixelSize(float px) {
    if (!(px > 1)) return 1;
    px = std::min(px, MaxPixelSize);
    const float step = px <= 32 ? 1 : px <= 64 ? 2 : px <= 128 ? 4 : 8;
    return std::max(1.0f, std::round(px / step) * step);
}

int GlyphAtlas::SyntheticBoldTexels(float bucketPixelSize) {
    return std::max(1, static_cast<int>(std::lround(bucketPixelSize * 0.045f)));
}

void GlyphAtlas::AddPage() {
    Page page;
    page.Width = page.Height = pageSize;
    page.Pixels.assign(static_cast<std::size_t>(pageSize) * pageSize, 0);
    // Starting at 1 makes a new page dirty for a renderer that has recorded version 0.
    page.Version = 1;
    pages.push_back(std::move(page));
    packing.emplace_back();
    ++version;
}

bool GlyphAtlas::PlaceInPage(int pageIndex, int width, int height, int& x, int& y) {
    PagePacking& p = packing[static_cast<std::size_t>(pageIndex)];
    // Best fit among shelves tall enough, so short glyphs do not waste tall shelves.
    Shelf* best = nullptr;
    for (Shelf& shelf : p.Shelves)
        if (shelf.Height >= height && shelf.NextX + width <= pageSize && (!best || shelf.Height < best->Height))
            best = &shelf;
    // A shelf may be about half again as tall as the glyph: height 20 accepts shelves up to 32. A
    // taller one is used only when no new shelf fits below, trading wasted height for a later
    // rebuild.
    if (best && best->Height <= height + height / 2 + 2) {
        x = best->NextX;
        y = best->Y;
        best->NextX += width;
        return true;
    }
    if (p.NextShelfY + height <= pageSize) {
        p.Shelves.push_back({p.NextShelfY, height, width});
        x = 0;
        y = p.NextShelfY;
        p.NextShelfY += height;
        return true;
    }
    if (best) {
        x = best->NextX;
        y = best->Y;
        best->NextX += width;
        return true;
    }
    return false;
}

bool GlyphAtlas::Place(int width, int height, int& page, int& x, int& y) {
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (PlaceInPage(static_cast<int>(i), width, height, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    if (static_cast<int>(pages.size()) < maxPages) {
        AddPage();
        page = static_cast<int>(pages.size()) - 1;
        return PlaceInPage(page, width, height, x, y);
    }
    return false;
}

void GlyphAtlas::Rebuild() {
    entries.clear();
    pages.clear();
    packing.clear();
    ++generation;
    AddPage();
    // Iterates over a copy, so a listener may add or remove listeners during the call; one removed
    // in this round is still called.
    for (auto& [handle, listener] : std::vector(listeners))
        listener(*this);
}

int GlyphAtlas::AddRebuildListener(RebuildListener listener) {
    listeners.emplace_back(nextListener, std::move(listener));
    return nextListener++;
}

void GlyphAtlas::RemoveRebuildListener(int handle) {
    std::erase_if(listeners, [&](const auto& l) { return l.first == handle; });
}

namespace {

// Thickens coverage: a running maximum over `right` texels to the right and `down` texels downward.
Font::Bitmap Embolden(const Font::Bitmap& in, int right, int down) {
    Font::Bitmap out;
    out.Width = in.Width + right;
    out.Height = in.Height + down;
    out.OffsetX = in.OffsetX;
    out.OffsetY = in.OffsetY;
    // Two passes, rows then columns, give the maximum over the whole rectangle without scanning it
    // for each texel.
    std::vector<std::uint8_t> wide(static_cast<std::size_t>(out.Width) * in.Height, 0);
    for (int y = 0; y < in.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            std::uint8_t m = 0;
            // The window is clamped to the input: with width 5 and right 2, output column 6 reads
            // only column 4.
            for (int k = std::max(0, x - right); k <= std::min(in.Width - 1, x); ++k)
                m = std::max(m, in.Pixels[static_cast<std::size_t>(y) * in.Width + k]);
            wide[static_cast<std::size_t>(y) * out.Width + x] = m;
        }
    out.Pixels.assign(static_cast<std::size_t>(out.Width) * out.Height, 0);
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            std::uint8_t m = 0;
            for (int k = std::max(0, y - down); k <= std::min(in.Height - 1, y); ++k)
                m = std::max(m, wide[static_cast<std::size_t>(k) * out.Width + x]);
            out.Pixels[static_cast<std::size_t>(y) * out.Width + x] = m;
        }
    return out;
}

} // namespace

const GlyphAtlas::Entry& GlyphAtlas::Get(const Font& font, int glyph, float pixelSize, bool syntheticBold) {
    const float bucket = BucketPixelSize(pixelSize);
    const Key key{font.Id(), glyph, static_cast<int>(bucket), syntheticBold};
    if (auto it = entries.find(key); it != entries.end()) return it->second;

    Font::Bitmap bitmap = font.Rasterise(glyph, bucket);
    Entry entry;
    entry.PixelSize = bucket;
    entry.Advance = font.Glyph(glyph, bucket).Advance;
    if (syntheticBold) {
        const int extra = SyntheticBoldTexels(bucket);
        // The advance grows by the same amount as the ink, so emboldened letters keep their
        // spacing; blank glyphs widen too.
        entry.Advance += static_cast<float>(extra);
        if (bitmap.Width > 0) bitmap = Embolden(bitmap, extra, extra / 2);
    }
    entry.OffsetX = static_cast<float>(bitmap.OffsetX);
    entry.OffsetY = static_cast<float>(bitmap.OffsetY);
    entry.Width = bitmap.Width;
    entry.Height = bitmap.Height;

    if (bitmap.Width > 0) {
        const int w = bitmap.Width + 2 * PaddingTexels;
        const int h = bitmap.Height + 2 * PaddingTexels;
        // Checked before placing, so an oversized glyph throws without emptying the atlas or
        // leaving an entry behind.
        if (w > pageSize || h > pageSize) throw ArgumentError("The glyph does not fit in an atlas page.", "pixelSize");
        int page = 0, x = 0, y = 0;
        if (!Place(w, h, page, x, y)) {
            Rebuild();
            Place(w, h, page, x, y); // an empty page always takes it
        }
        entry.Page = page;
        // The stored position skips the padding: a glyph 10 texels wide reserves 12 and its ink
        // starts one texel in.
        entry.X = x + PaddingTexels;
        entry.Y = y + PaddingTexels;
        Page& target = pages[static_cast<std::size_t>(page)];
        for (int row = 0; row < bitmap.Height; ++row)
            std::copy_n(bitmap.Pixels.begin() + static_cast<std::ptrdiff_t>(row) * bitmap.Width, bitmap.Width,
                        target.Pixels.begin() + (static_cast<std::ptrdiff_t>(entry.Y + row) * target.Width + entry.X));
        ++target.Version;
        ++version;
    }
    // Blank glyphs are cached as well, without page space. References to unordered_map elements
    // survive rehashing, so later insertions do not invalidate the one returned.
    return entries.emplace(key, entry).first->second;
}

} // namespace Dodgeball
