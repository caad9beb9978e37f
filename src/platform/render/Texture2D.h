#pragma once
#include "platform/render/RenderResource.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Dodgeball {

enum class TextureColorSpace { Srgb, Linear };
enum class TextureWrap { Clamp, Repeat };
enum class TextureFilter { Point, Bilinear, Trilinear };

// How a texture is sampled and stored; shared by 2D textures and cube maps.
struct TextureSampling {
    TextureColorSpace ColorSpace = TextureColorSpace::Srgb;
    bool Mipmaps = true;
    TextureWrap Wrap = TextureWrap::Clamp;
    TextureFilter Filter = TextureFilter::Bilinear;
    int AnisoLevel = 1;
};

// An 8-bit RGBA texture built from a pixel array; row 0 is the bottom row.
class Texture2D : public RenderResource {
public:
    Texture2D(std::string name, int width, int height, const TextureSampling& sampling = {});

    std::string Name;
    TextureSampling Sampling;
    // After the first upload the pixels are no longer needed by the game. They stay in memory unless dropped with a
    // regenerator (DropData), which a lost GPU context runs again.
    bool Readable = true;

    int Width() const { return width; }
    int Height() const { return height; }
    // Both throw InvalidOperation while the pixels are dropped.
    void SetPixel(int x, int y, glm::u8vec4 rgba);
    glm::u8vec4 GetPixel(int x, int y) const;
    // Throws ArgumentError when the size does not match.
    void SetPixels(const std::vector<glm::u8vec4>& rgba);
    const std::vector<glm::u8vec4>& Pixels() const { return pixels; }
    std::vector<glm::u8vec4>& MutablePixels() { return pixels; }
    // GPU bytes including the mip chain when mipmapped.
    std::size_t GpuBytes() const;

protected:
    void ReleaseData() override;

private:
    int width;
    int height;
    std::vector<glm::u8vec4> pixels;
};

// Converts a colour in [0, 1] to 8-bit channels: clamped, scaled by 255 and rounded to nearest with halves to even.
glm::u8vec4 ToBytes(const glm::vec4& color);

} // namespace Dodgeball
