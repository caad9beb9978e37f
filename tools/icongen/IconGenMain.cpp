// Draws the game's app icon as a PNG: the HUD's gold action disc with its throw glyph on the page's navy, full
// bleed so that a launcher may cut it to any shape (the disc stays inside the central safe circle).
// Usage: dodgeball-icongen OUTPUT.png SIZE
#include "hud/MobileHud.h"
#include "hud/UIGraphics.h"
#include "platform/device/PngEncoder.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

using namespace Dodgeball;

namespace {

constexpr float DiscRadius = 0.74f; // of the half size; a maskable icon's safe circle is 0.8
constexpr float GlyphScale = 0.78f; // glyph units per disc radius

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Bilinear sample of a square RGBA sprite (row 0 at the bottom) at normalised coordinates in [-1, 1].
glm::vec4 Sample(const std::vector<std::uint8_t>& pixels, int size, glm::vec2 p) {
    if (std::abs(p.x) > 1.0f || std::abs(p.y) > 1.0f) return glm::vec4(0.0f); // clear around the sprite
    const float x = std::clamp((p.x * 0.5f + 0.5f) * size - 0.5f, 0.0f, size - 1.0f);
    const float y = std::clamp((p.y * 0.5f + 0.5f) * size - 0.5f, 0.0f, size - 1.0f);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, size - 1), y1 = std::min(y0 + 1, size - 1);
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int cx, int cy) {
        const std::size_t i = (static_cast<std::size_t>(cy) * size + cx) * 4;
        return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
    };
    return glm::mix(glm::mix(at(x0, y0), at(x1, y0), fx), glm::mix(at(x0, y1), at(x1, y1), fx), fy);
}

glm::vec3 Over(glm::vec3 below, glm::vec3 colour, float alpha) {
    return glm::mix(below, colour, Clamp01(alpha));
}

std::vector<std::uint8_t> DrawIcon(int size) {
    const std::vector<std::uint8_t> shadow = UIGraphics::DiscPixels(3);
    const std::vector<std::uint8_t> disc = UIGraphics::DiscPixels(1);
    const std::vector<std::uint8_t> rim = UIGraphics::DiscPixels(2);
    const int n = UIGraphics::DiscSizeTexels;
    const glm::vec3 navy(MobileHud::Navy), gold(MobileHud::Gold);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    const float pixel = 2.0f / size; // one output pixel in normalised units
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column) {
            // PNG rows run top down; the sprites' row 0 is at the bottom.
            const glm::vec2 p((column + 0.5f) * pixel - 1.0f, 1.0f - (row + 0.5f) * pixel);
            glm::vec3 c = navy;
            const glm::vec2 d = p / DiscRadius;
            c = Over(c, glm::vec3(0.0f),
                     0.55f * Sample(shadow, n, (p - glm::vec2(0.0f, -0.05f)) / (DiscRadius * 1.12f)).a);
            const glm::vec4 face = Sample(disc, n, d);
            c = Over(c, gold * face.r, face.a);
            const glm::vec4 edge = Sample(rim, n, d);
            c = Over(c, glm::vec3(1.0f) * edge.r, 0.35f * edge.a);
            // The glyph's distance field is exact at any size: one output pixel of antialiasing.
            const float distance =
                UIGraphics::IconDistance(UIGraphics::Icon::Throw, d / GlyphScale) * GlyphScale * DiscRadius;
            c = Over(c, navy, 0.5f - distance / pixel);
            const std::size_t i = (static_cast<std::size_t>(row) * size + column) * 4;
            for (int k = 0; k < 3; ++k)
                out[i + k] = static_cast<std::uint8_t>(std::lround(Clamp01(c[k]) * 255.0f));
            out[i + 3] = 255;
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[2]) : 0;
    if (size < 16 || size > 4096) {
        std::fprintf(stderr, "usage: %s OUTPUT.png SIZE (16 to 4096 pixels)\n", argv[0]);
        return 2;
    }
    try {
        std::vector<std::uint8_t> png;
        PngEncoder::Encode(DrawIcon(size), size, size, png);
        std::ofstream file(argv[1], std::ios::binary);
        file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!file) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "icongen: %s\n", e.what());
        return 1;
    }
    return 0;
}
