#pragma once
#include "platform/render/RenderResource.h"

#include <cstdint>
#include <functional>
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
    // false: nothing reads the pixels on the CPU, so the renderer drops them once they are on the GPU
    // (PixelsReleased); a GPU context made anew gets them back through MakePixels. Pixels may also be dropped with
    // a regenerator (DropData), which a lost GPU context runs again.
    bool Readable = true;
    // Frees the pixel array; reading a pixel afterwards throws InvalidOperation, writing one starts a fresh
    // (transparent black) array.
    void ReleasePixels();
    bool PixelsReleased() const { return released; }
    // The generator of released pixels (optional): a renderer that needs them again (a renderer of its own, or a
    // GPU context made anew) calls RestorePixels, which runs it.
    std::function<void(std::vector<glm::u8vec4>& pixels)> MakePixels;
    // Runs MakePixels into a fresh array; false (pixels left released) when there is none.
    bool RestorePixels();

    int Width() const { return width; }
    int Height() const { return height; }
    // Both throw InvalidOperation while the pixels are dropped.
    void SetPixel(int x, int y, glm::u8vec4 rgba);
    glm::u8vec4 GetPixel(int x, int y) const;
    // Throws ArgumentError when the size does not match.
    void SetPixels(const std::vector<glm::u8vec4>& rgba);
    const std::vector<glm::u8vec4>& Pixels() const { return pixels; }
    std::vector<glm::u8vec4>& MutablePixels() {
        Reacquire();
        return pixels;
    }
    // GPU bytes including the mip chain when mipmapped.
    std::size_t GpuBytes() const;

protected:
    void ReleaseData() override;

private:
    int width;
    int height;
    std::vector<glm::u8vec4> pixels;
    bool released = false;
    void Reacquire();
};

// Converts a colour in [0, 1] to 8-bit channels: clamped, scaled by 255 and rounded to nearest with halves to even.
glm::u8vec4 ToBytes(const glm::vec4& color);

} // namespace Dodgeball
