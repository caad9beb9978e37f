/*
 * Passes capture requests to one process-wide reader and checks what it returns, so callers get
 * either a complete image or an empty one with false. ScopedReader swaps the reader and restores
 * it later, so nested scopes must end in reverse order.
 */
#include "platform/device/ScreenCapture.h"

#include <cstddef>
#include <utility>

namespace Dodgeball {

namespace {

ScreenCapture::Reader& CurrentReader() {
    static ScreenCapture::Reader reader;
    return reader;
}

} // namespace

void ScreenCapture::SetReader(Reader reader) {
    CurrentReader() = std::move(reader);
}

bool ScreenCapture::Available() {
    return static_cast<bool>(CurrentReader());
}

bool ScreenCapture::Capture(ScreenImage& out) {
    out = ScreenImage{};
    const Reader& reader = CurrentReader();
    if (!reader || !reader(out)) {
        out = ScreenImage{};
        return false;
    }
    // Four bytes per pixel: a 2 x 2 image must hold exactly 16.
    const bool sized =
        out.Width > 0 && out.Height > 0 &&
        out.Rgba.size() == static_cast<std::size_t>(out.Width) * static_cast<std::size_t>(out.Height) * 4;
    if (!sized) out = ScreenImage{};
    return sized;
}

ScreenCapture::ScopedReader::ScopedReader(Reader reader) : previous(std::move(CurrentReader())) {
    CurrentReader() = std::move(reader);
}

ScreenCapture::ScopedReader::~ScopedReader() {
    CurrentReader() = std::move(previous);
}

} // namespace Dodgeball
