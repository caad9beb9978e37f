#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Dodgeball {

// What the device reports about itself: its platform name and versions, the screen and its safe area, the
// display's refresh rate, the frame-rate target, allocated memory, GPU features and native frame timing. The
// entry point fills in what its window system knows (screen, refresh rate); the rest has desktop defaults.
// Main thread only.
class DeviceInfo {
public:
    DeviceInfo() = delete;

    // The safe area in screen pixels, origin bottom-left.
    struct Rect {
        float X = 0.0f;
        float Y = 0.0f;
        float Width = 0.0f;
        float Height = 0.0f;
    };

    // One native frame-timing reading: when the frame started (a monotonic tick count) and what it cost.
    struct FrameTiming {
        std::uint64_t FrameStartTimestamp = 0;
        double CpuFrameMilliseconds = 0.0;
        double GpuFrameMilliseconds = 0.0;
    };
    // Captures the frame timings and returns the latest one; false when none is ready. May throw.
    using FrameTimingSource = std::function<bool(FrameTiming&)>;

    static constexpr const char* DefaultApplicationVersion = "0.1.0";
    static constexpr const char* DefaultEngineVersion = "Dodgeball platform 1.0";
    static constexpr int DefaultTargetFrameRate = 60;

    // "Android", "Linux", "Web", "Windows", "macOS" or "Unknown", from the build target.
    static const char* PlatformName();
    static const std::string& EngineVersion();
    static void SetEngineVersion(std::string version);
    static const std::string& ApplicationVersion();

    // The screen in pixels; a safe area with no size means the whole screen.
    static void SetScreen(int width, int height);
    static void SetScreen(int width, int height, Rect safeArea);
    static int ScreenWidth();
    static int ScreenHeight();
    static Rect SafeArea();

    // The current display mode's refresh rate as a fraction (SDL reports whole hertz: pass them over 1).
    static void SetRefreshRate(std::uint32_t numerator, std::uint32_t denominator);
    // numerator / denominator; 0 when the display reported none (0/0, x/0) rather than a NaN or infinity.
    static double RefreshRateHz();

    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // The process's resident memory in bytes (Linux: /proc/self/statm); 0 where the platform cannot tell.
    static std::uint64_t AllocatedMemoryBytes();

    // The renderer's API (OpenGL ES 3.0, WebGL2) has no compute shaders.
    static bool SupportsComputeShaders();
    static void SetSupportsComputeShaders(bool value);

    // Native frame timing: off unless a back end installs a source.
    static void SetFrameTimingSource(FrameTimingSource source);
    static bool FrameTimingEnabled();
    static bool LatestFrameTiming(FrameTiming& out);

    // Back to the defaults (tests).
    static void Reset();
};

} // namespace Dodgeball
