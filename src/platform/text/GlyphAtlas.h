#pragma once
#include "platform/text/Font.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Dodgeball {

// A dynamic glyph atlas: glyphs are rasterised on first request into single-channel pages that the renderer
// uploads. Pages only gain glyphs, so a quad laid out earlier stays valid until the atlas is rebuilt: when every
// page is full the atlas is emptied, its Generation moves on and the rebuild listeners are told, so that texts
// are laid out again (which requests their glyphs afresh).
class GlyphAtlas {
public:
    static constexpr int DefaultPageSizeTexels = 1024;
    static constexpr int DefaultMaxPages = 4;
    // Empty texels around every glyph so bilinear sampling never bleeds a neighbour in.
    static constexpr int PaddingTexels = 1;
    static constexpr float MaxPixelSize = 256;

    struct Page {
        int Width = 0;
        int Height = 0;
        // Row 0 is the top row; one coverage byte per texel.
        std::vector<std::uint8_t> Pixels;
        // Moves on whenever the pixels change; the renderer re-uploads a page whose version differs from the one
        // it uploaded.
        std::uint32_t Version = 0;
    };
    // One rasterised glyph, measured at the bucket size it was rasterised at.
    struct Entry {
        int Page = 0;
        int X = 0, Y = 0;          // top-left texel of the ink inside the page
        int Width = 0, Height = 0; // ink size in texels (0 for blank glyphs such as space)
        float OffsetX = 0;         // ink's top-left relative to the pen on the baseline, y down
        float OffsetY = 0;
        float Advance = 0;
        float PixelSize = 0; // the bucket
    };
    using RebuildListener = std::function<void(const GlyphAtlas&)>;

    explicit GlyphAtlas(int pageSizeTexels = DefaultPageSizeTexels, int maxPages = DefaultMaxPages);

    // Rasterises at most once per (font, glyph, bucket, emboldening). The reference stays valid until the next
    // rebuild. Throws ArgumentError ("pixelSize") for a glyph larger than a page.
    const Entry& Get(const Font& font, int glyph, float pixelSize, bool syntheticBold);

    // Sizes are snapped to a few buckets so that a slowly scaling canvas does not fill the atlas with
    // near-identical copies; layout scales the bucket glyph to the requested size.
    static float BucketPixelSize(float pixelSize);
    // Extra horizontal ink and advance of synthetic bold at a bucket size.
    static int SyntheticBoldTexels(float bucketPixelSize);

    const std::vector<Page>& Pages() const { return pages; }
    int PageSizeTexels() const { return pageSize; }
    std::size_t GlyphCount() const { return entries.size(); }
    // Moves on with every change to any page.
    std::uint64_t Version() const { return version; }
    // Moves on when the atlas is emptied; earlier entries and quads are then void.
    std::uint32_t Generation() const { return generation; }
    bool Dirty(std::size_t page, std::uint32_t uploadedVersion) const {
        return pages.at(page).Version != uploadedVersion;
    }

    int AddRebuildListener(RebuildListener listener);
    void RemoveRebuildListener(int handle);
    // Empties every page and tells the listeners.
    void Rebuild();

private:
    struct Key {
        std::uint32_t FontId;
        int Glyph;
        int PixelSize;
        bool Bold;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Shelf {
        int Y = 0;
        int Height = 0;
        int NextX = 0;
    };
    struct PagePacking {
        std::vector<Shelf> Shelves;
        int NextShelfY = 0;
    };

    bool Place(int width, int height, int& page, int& x, int& y);
    bool PlaceInPage(int page, int width, int height, int& x, int& y);
    void AddPage();

    int pageSize;
    int maxPages;
    std::vector<Page> pages;
    std::vector<PagePacking> packing;
    std::unordered_map<Key, Entry, KeyHash> entries;
    std::uint64_t version = 0;
    std::uint32_t generation = 0;
    int nextListener = 1;
    std::vector<std::pair<int, RebuildListener>> listeners;
};

} // namespace Dodgeball
