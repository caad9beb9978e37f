#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Dodgeball {

// Pixel data on the CPU that a back end uploads once per Version. Rows run from the bottom row
// (row 0) upward, each left to right, as the procedural sprites are written.
struct UiTexture {
    enum class PixelFormat { Rgba8, Alpha8 };

    UiTexture() : Id(NextId()) {}
    UiTexture(std::string name, int width, int height, PixelFormat format = PixelFormat::Rgba8)
        : Id(NextId()), Name(std::move(name)), Width(width), Height(height), Format(format),
          Pixels(static_cast<size_t>(width) * height * (format == PixelFormat::Rgba8 ? 4 : 1)) {}

    // Unique per texture for the life of the process: the key of the back end's texture cache.
    const uint64_t Id;
    std::string Name;
    int Width = 0;
    int Height = 0;
    PixelFormat Format = PixelFormat::Rgba8;
    bool Bilinear = true;
    std::vector<uint8_t> Pixels;
    // Bumped by whoever changes Pixels (a growing glyph atlas) so the back end uploads again.
    uint32_t Version = 1;

private:
    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
};

} // namespace Dodgeball
