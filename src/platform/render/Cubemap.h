#pragma once
#include "platform/render/RenderResource.h"
#include "platform/render/Texture2D.h"

#include <array>
#include <string>
#include <vector>

namespace Dodgeball {

// A cube map of six square 8-bit RGBA faces in the order +x, -x, +y, -y, +z, -z; row 0 of a face is its bottom.
class Cubemap : public RenderResource {
public:
    static constexpr int FaceCount = 6;
    Cubemap(std::string name, int size, const TextureSampling& sampling = {});

    std::string Name;
    TextureSampling Sampling;

    int Size() const { return size; }
    void SetPixel(int face, int x, int y, glm::u8vec4 rgba);
    glm::u8vec4 GetPixel(int face, int x, int y) const;
    const std::vector<glm::u8vec4>& Face(int face) const;
    std::size_t GpuBytes() const;

private:
    int size;
    std::array<std::vector<glm::u8vec4>, FaceCount> faces;
};

} // namespace Dodgeball
