/*
 * Checks that the pixels fit the stated size, then lets stb_image_write produce the PNG and
 * collects its output in the caller's vector.
 */
#include "platform/device/PngEncoder.h"

#include "common/Errors.h"

#include <cstddef>
#include <stdexcept>

// The one implementation of the PNG writer in any link: entry points call it through this library.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Dodgeball {

namespace {

// The writer's callback: context is the output vector, and appending keeps the result whole if
// data comes in several pieces.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

void PngEncoder::Encode(const std::vector<std::uint8_t>& rgba, int width, int height, std::vector<std::uint8_t>& out) {
    if (width < 1) throw ArgumentOutOfRange("width");
    if (height < 1) throw ArgumentOutOfRange("height");
    // Widening before multiplying avoids int overflow. A 2 x 3 picture needs 24 bytes.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw ArgumentError("The pixels do not match the picture size.", "rgba");
    // Cleared only after the checks, so rejected arguments leave out unchanged.
    out.clear();
    if (stbi_write_png_to_func(Append, &out, width, height, 4, rgba.data(), width * 4) == 0 || out.empty())
        throw std::runtime_error("PNG encoding failed.");
}

} // namespace Dodgeball
