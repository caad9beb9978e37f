#pragma once
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/UiTexture.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace Dodgeball {

// What the canvas draws in one frame, back to front: indexed triangles in screen pixels
// (origin bottom-left), cut into runs that share one texture. Colours are straight (not
// premultiplied) RGBA. Clearing keeps the buffers, so a warmed-up frame allocates nothing.
struct UiDrawList {
    struct Vertex {
        glm::vec2 Position;
        glm::vec2 Uv;
        glm::vec4 Colour;
    };
    // One run shares a texture: a sprite's, a page of a glyph atlas (coverage only), or none (white).
    struct Command {
        const UiTexture* Texture;
        const GlyphAtlas* Glyphs;
        int GlyphPage;
        uint32_t FirstIndex;
        uint32_t IndexCount;
    };

    std::vector<Vertex> Vertices;
    std::vector<uint32_t> Indices;
    std::vector<Command> Commands;
    int ScreenWidth = 0;
    int ScreenHeight = 0;

    void Clear() {
        Vertices.clear();
        Indices.clear();
        Commands.clear();
    }

    // Starts a new run when the texture changes; returns the index of the first new vertex.
    uint32_t Begin(const UiTexture* texture) { return Begin(texture, nullptr, 0); }
    uint32_t BeginGlyphs(const GlyphAtlas* atlas, int page) { return Begin(nullptr, atlas, page); }
    uint32_t Begin(const UiTexture* texture, const GlyphAtlas* atlas, int page) {
        if (Commands.empty() || Commands.back().Texture != texture || Commands.back().Glyphs != atlas ||
            Commands.back().GlyphPage != page)
            Commands.push_back({texture, atlas, page, static_cast<uint32_t>(Indices.size()), 0});
        return static_cast<uint32_t>(Vertices.size());
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Indices.push_back(a);
        Indices.push_back(b);
        Indices.push_back(c);
        Commands.back().IndexCount += 3;
    }
    // Two triangles over four vertices given in the order bottom-left, bottom-right, top-right, top-left.
    void Quad(uint32_t first) {
        Triangle(first, first + 1, first + 2);
        Triangle(first, first + 2, first + 3);
    }
};

} // namespace Dodgeball
