#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace Dodgeball {

// An RGBA picture, 8 bits per channel, rows top down.
struct ScreenImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

// Reads back the last rendered frame. The entry point that owns the renderer installs the reader; a headless run
// has none, so every capture reports failure.
class ScreenCapture {
public:
    ScreenCapture() = delete;

    // Fills the image with the last rendered frame; false when there is none. May throw.
    using Reader = std::function<bool(ScreenImage&)>;

    // An empty reader uninstalls it.
    static void SetReader(Reader reader);
    static bool Available();
    // The last rendered frame; false (the image emptied) when no reader is installed, it fails, or it gives an
    // image whose size does not match its pixels. Exceptions from the reader pass through.
    static bool Capture(ScreenImage& out);

    // Installs a reader for as long as it lives, then puts the previous one back (tests).
    class ScopedReader {
    public:
        explicit ScopedReader(Reader reader);
        ~ScopedReader();
        ScopedReader(const ScopedReader&) = delete;
        ScopedReader& operator=(const ScopedReader&) = delete;

    private:
        Reader previous;
    };
};

} // namespace Dodgeball
