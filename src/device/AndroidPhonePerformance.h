#pragma once
#include "platform/device/AndroidBridge.h"

#include <span>
#include <string>

namespace Dodgeball {

class Camera;
class Scene;

// The phone's rendering budget: a render resolution whose short edge is at most 720 pixels, 2x MSAA,
// no HDR, one medium shadow map reaching 36 m, per-vertex fill lighting, and a request to the Android
// window for a 60 Hz display mode. Called once at start-up, right after the game camera exists.
class AndroidPhonePerformance {
public:
    AndroidPhonePerformance() = delete;

    static constexpr int MaximumShortEdge = 720;
    static constexpr float PreferredRefreshRateHz = 60.0f;
    static constexpr float RefreshToleranceHz = 0.25f;
    static constexpr int VSyncCount = 0;
    static constexpr int MsaaSamples = 2;
    static constexpr int ShadowCascades = 1;
    static constexpr float ShadowDistanceMetres = 36.0f;
    static constexpr const char* NativeProfile = "Native reference rendering";
    static constexpr const char* AndroidProfile =
        "Android 60fps; 720px short edge; SDR; 2xMSAA; single 36m medium soft-shadow map; app-window 60Hz";
    static constexpr const char* PostWarning = "Optional display request unavailable: ";
    static constexpr const char* RequestWarning = "Optional 60Hz window request unavailable: ";

    struct Size {
        int Width = 0;
        int Height = 0;
        bool operator==(const Size&) const = default;
    };

    // What the profile asks of the screen; the back end applies it to its window and swap chain.
    struct ScreenRequest {
        Size RenderSize;
        bool FullScreenWindow = true;
        int VSyncCount = 0;
    };

    // Applies the whole profile: records the native size and the profile text, sets the quality
    // settings, the lights' shadow resolution, the camera's HDR switch, and asks for a 60 Hz window.
    // Returns the render resolution and swap settings for the back end to apply.
    static ScreenRequest Configure(Scene& scene, Camera* camera, int screenWidth, int screenHeight);

    // The render resolution for a screen: short edge at most 720 (never upscaled), both sides even, at least 2.
    static Size RenderSize(int width, int height);

    // The display mode to prefer: among the modes of the current physical size, the last one within
    // 0.25 Hz of 60 Hz; 0 when there is none.
    static int ChooseDisplayModeId(int width, int height, std::span<const AndroidBridge::DisplayMode> modes);

    // Posts the 60 Hz request to Android's UI thread. Never fails towards the caller: a failure to post
    // and a failure inside the request are each logged as one warning line.
    static void RequestSixtyHertzWindow();

    static const std::string& Profile();
    static int NativeWidth();
    static int NativeHeight();
    // Back to the state before Configure (tools that configure several times, and tests).
    static void Reset();

private:
    static void ApplyDisplayRequest();
};

} // namespace Dodgeball
