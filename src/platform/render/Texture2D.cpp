/*
 * Keeps a texture's pixels in one row-by-row array on the CPU, where pixel (x, y) sits at y *
 * width + x. Reading or writing a single pixel needs that array present, while replacing all of
 * them does not. The memory estimate uses only the size and the mipmap setting, so it still works
 * after the pixels are released.
 */
#include "platform/render/Texture2D.h"

#include "common/Errors.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// Sums four bytes a pixel over the levels, halving each side but never below 1, until 1x1. A 4x2
// texture takes 32 + 8 + 4 = 44 bytes.
std::size_t MipChainBytes(std::size_t base, int width, int height, bool mipmaps) {
    if (!mipmaps) return base;
    std::size_t total = 0;
    int w = width, h = height;
    while (true) {
        total += static_cast<std::size_t>(w) * h * 4;
        if (w == 1 && h == 1) break;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    return total;
}
} // namespace

Texture2D::Texture2D(std::string name, int width, int height, const TextureSampling& sampling)
    : Name(std::move(name)), Sampling(sampling), width(width), height(height) {
    if (width <= 0) throw ArgumentOutOfRange("width");
    if (height <= 0) throw ArgumentOutOfRange("height");
    pixels.assign(static_cast<std::size_t>(width) * height, glm::u8vec4(0));
}

void Texture2D::SetPixel(int x, int y, glm::u8vec4 rgba) {
    if (DataDropped()) throw InvalidOperation("The pixels of texture " + Name + " were dropped after upload");
    if (x < 0 || x >= width) throw ArgumentOutOfRange("x");
    if (y < 0 || y >= height) throw ArgumentOutOfRange("y");
    pixels[static_cast<std::size_t>(y) * width + x] = rgba;
    MarkChanged();
}

glm::u8vec4 Texture2D::GetPixel(int x, int y) const {
    if (DataDropped()) throw InvalidOperation("The pixels of texture " + Name + " were dropped after upload");
    if (x < 0 || x >= width) throw ArgumentOutOfRange("x");
    if (y < 0 || y >= height) throw ArgumentOutOfRange("y");
    return pixels[static_cast<std::size_t>(y) * width + x];
}

void Texture2D::SetPixels(const std::vector<glm::u8vec4>& rgba) {
    // The count is checked against the texture's size and not the current array, so a released
    // texture can be filled again.
    if (rgba.size() != static_cast<std::size_t>(width) * height)
        throw ArgumentError("Pixel count does not match the texture size", "rgba");
    pixels = rgba;
    MarkChanged();
}

void Texture2D::ReleaseData() {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<glm::u8vec4>().swap(pixels);
}

std::size_t Texture2D::GpuBytes() const {
    return MipChainBytes(static_cast<std::size_t>(width) * height * 4, width, height, Sampling.Mipmaps);
}

glm::u8vec4 ToBytes(const glm::vec4& color) {
    glm::u8vec4 out;
    for (int c = 0; c < 4; ++c) {
        // Clamping comes first so that the cast cannot overflow: 1.7 becomes 255, and 0.5 gives
        // 127.5, which rounds to 128.
        const float v = std::clamp(color[c], 0.0f, 1.0f) * 255.0f;
        out[c] = static_cast<std::uint8_t>(std::nearbyint(v)); // default rounding mode: halves to even
    }
    return out;
}

} // namespace Dodgeball
