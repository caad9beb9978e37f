#pragma once
#include <cstdint>
#include <vector>

namespace Dodgeball {

// PNG encoding of 8-bit RGBA pictures. This source holds the process's one copy of the PNG writer, so the entry
// points that write PNG files directly link against it too.
class PngEncoder {
public:
    PngEncoder() = delete;

    // Encodes width x height RGBA pixels (rows top down) into out. Throws ArgumentError ("rgba") when the
    // pixels do not match the size, ArgumentOutOfRange ("width"/"height") for a size below 1, and
    // std::runtime_error when encoding fails.
    static void Encode(const std::vector<std::uint8_t>& rgba, int width, int height, std::vector<std::uint8_t>& out);
};

} // namespace Dodgeball
