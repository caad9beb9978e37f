/*
 * Keeps six square faces of equal size in CPU memory, starting with every texel zero, and rejects
 * out-of-range indices before touching the arrays. A write moves the resource's version on, which
 * makes the back end upload the data again; reads leave the version alone.
 */
#include "platform/render/Cubemap.h"

#include "common/Errors.h"

namespace Dodgeball {

Cubemap::Cubemap(std::string name, int faceSize, const TextureSampling& sampling)
    : Name(std::move(name)), Sampling(sampling), size(faceSize) {
    if (size <= 0) throw ArgumentOutOfRange("size");
    for (auto& face : faces)
        face.assign(static_cast<std::size_t>(size) * size, glm::u8vec4(0));
}

void Cubemap::SetPixel(int face, int x, int y, glm::u8vec4 rgba) {
    if (face < 0 || face >= FaceCount) throw ArgumentOutOfRange("face");
    if (x < 0 || x >= size) throw ArgumentOutOfRange("x");
    if (y < 0 || y >= size) throw ArgumentOutOfRange("y");
    // Rows follow one another, so in a face of size 4 the texel x = 1, y = 2 is at index 9.
    faces[face][static_cast<std::size_t>(y) * size + x] = rgba;
    MarkChanged();
}

glm::u8vec4 Cubemap::GetPixel(int face, int x, int y) const {
    if (face < 0 || face >= FaceCount) throw ArgumentOutOfRange("face");
    if (x < 0 || x >= size) throw ArgumentOutOfRange("x");
    if (y < 0 || y >= size) throw ArgumentOutOfRange("y");
    return faces[face][static_cast<std::size_t>(y) * size + x];
}

const std::vector<glm::u8vec4>& Cubemap::Face(int face) const {
    if (face < 0 || face >= FaceCount) throw ArgumentOutOfRange("face");
    return faces[face];
}

std::size_t Cubemap::GpuBytes() const {
    std::size_t one = 0;
    int s = size;
    while (true) {
        // Four bytes a texel. With mipmaps, size 4 adds 64 + 16 + 4 = 84 bytes a face, 504 for the
        // cube.
        one += static_cast<std::size_t>(s) * s * 4;
        if (!Sampling.Mipmaps || s == 1) break;
        s /= 2;
    }
    return one * FaceCount;
}

} // namespace Dodgeball
