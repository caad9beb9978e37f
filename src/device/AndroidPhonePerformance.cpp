// AndroidPhonePerformance: the phone's render resolution and quality profile, and the 60 Hz window
// request posted to Android's UI thread.
#include "device/AndroidPhonePerformance.h"

#include "platform/device/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace Dodgeball {

namespace {

struct State {
    std::string Profile = AndroidPhonePerformance::NativeProfile;
    int NativeWidth = 0;
    int NativeHeight = 0;
};

State& Current() {
    static State state;
    return state;
}

// Twice the nearest integer of half the value, halves to even, and never below 2.
int EvenSide(double scaled) {
    const double half = std::nearbyint(scaled / 2.0); // the default rounding mode rounds halves to even
    return std::max(2, 2 * static_cast<int>(half));
}

} // namespace

const std::string& AndroidPhonePerformance::Profile() {
    return Current().Profile;
}
int AndroidPhonePerformance::NativeWidth() {
    return Current().NativeWidth;
}
int AndroidPhonePerformance::NativeHeight() {
    return Current().NativeHeight;
}
void AndroidPhonePerformance::Reset() {
    Current() = State{};
}

AndroidPhonePerformance::Size AndroidPhonePerformance::RenderSize(int width, int height) {
    const int shortEdge = std::max(1, std::min(width, height));                    // a short edge below 2 counts as 1
    if (shortEdge <= MaximumShortEdge) return {EvenSide(width), EvenSide(height)}; // never upscales
    // 720 x side / short in one division, so a result that is exactly a half stays exact for the rounding.
    return {EvenSide(static_cast<double>(MaximumShortEdge) * width / shortEdge),
            EvenSide(static_cast<double>(MaximumShortEdge) * height / shortEdge)};
}

int AndroidPhonePerformance::ChooseDisplayModeId(int width, int height,
                                                 std::span<const AndroidBridge::DisplayMode> modes) {
    int best = 0;
    for (const auto& mode : modes) {
        if (mode.PhysicalWidth != width || mode.PhysicalHeight != height) continue;
        // A NaN rate fails the comparison and is skipped.
        if (std::fabs(mode.RefreshRate - PreferredRefreshRateHz) < RefreshToleranceHz) best = mode.ModeId;
    }
    return best;
}

AndroidPhonePerformance::ScreenRequest AndroidPhonePerformance::Configure(Scene& scene, Camera* camera, int screenWidth,
                                                                          int screenHeight) {
    State& state = Current();
    state.NativeWidth = screenWidth;
    state.NativeHeight = screenHeight;
    state.Profile = AndroidProfile;

    QualitySettings& quality = RenderSettings::Active().Quality;
    quality.MsaaSamples = MsaaSamples;
    quality.ShadowCascades = ShadowCascades;
    quality.ShadowDistanceMetres = ShadowDistanceMetres;
    quality.Shadows = ShadowResolution::Medium;

    // Shadow-casting lights follow the quality setting; the others (all lights are directional here) are
    // lit per vertex.
    std::vector<Light*> lights;
    scene.Walk([&](SceneObject& object) { object.GetComponents<Light>(lights); });
    for (Light* light : lights) {
        if (light->Shadows != LightShadows::None)
            light->Resolution = quality.Shadows;
        else
            quality.PerVertexFillLight = true;
    }

    if (camera) camera->AllowHdr = false;

    ScreenRequest request;
    request.RenderSize = RenderSize(screenWidth, screenHeight);
    request.FullScreenWindow = true;
    request.VSyncCount = VSyncCount;
    // Without an activity (desktop, browser) there is no Android display to ask, and nothing worth a warning.
    if (AndroidBridge::Current().HasActivity()) RequestSixtyHertzWindow();
    return request;
}

void AndroidPhonePerformance::RequestSixtyHertzWindow() {
    try {
        AndroidBridge::Current().RunOnUiThread([] { ApplyDisplayRequest(); });
    } catch (const std::exception& error) {
        Log::Warning(std::string(PostWarning) + error.what());
    } catch (...) {
        Log::Warning(std::string(PostWarning) + "unknown error");
    }
}

void AndroidPhonePerformance::ApplyDisplayRequest() {
    // Runs on Android's UI thread and touches only Android objects (and the log).
    try {
        AndroidBridge& bridge = AndroidBridge::Current();
        const AndroidBridge::DisplayMode current = bridge.CurrentDisplayMode();
        const std::vector<AndroidBridge::DisplayMode> modes = bridge.SupportedDisplayModes();
        const int best = ChooseDisplayModeId(current.PhysicalWidth, current.PhysicalHeight, modes);
        bridge.SetPreferredDisplayMode(best, PreferredRefreshRateHz);
    } catch (const std::exception& error) {
        Log::Warning(std::string(RequestWarning) + error.what());
    } catch (...) {
        Log::Warning(std::string(RequestWarning) + "unknown error");
    }
}

} // namespace Dodgeball
