/*
 * Checks the phone rendering profile: the reduced render size, the choice of a display mode near
 * 60 Hz, the quality, light and camera settings, and the window request. The size and mode tests
 * pass in plain values and compare results. The fixture tests install a fake bridge, call the
 * profile, then read the requests the bridge recorded and the warnings the log captured. The
 * quality settings, the profile's state and the current bridge are shared by the whole process, so
 * the fixture resets them around each test.
 */
#include "device/AndroidPhonePerformance.h"

#include "platform/device/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Dodgeball;
using Size = AndroidPhonePerformance::Size;
using Mode = AndroidBridge::DisplayMode;

namespace {

// Scripted Android side: a test sets the flags and modes before the call and reads Requests after
// it.
class FakeBridge : public AndroidBridge {
public:
    // Throws before the action runs, while FailModes throws from within it; the two failures end
    // in different warnings.
    bool FailPosting = false;
    bool FailModes = false;
    bool RunPosted = true;
    int Posted = 0;
    // The chosen mode must match this size, 1080 by 2400; its own 120 Hz is too fast to qualify.
    Mode Current{1, 1080, 2400, 120.0f};
    std::vector<Mode> Modes;
    std::vector<std::pair<int, float>> Requests;

    bool HasActivity() const override { return true; }
    void RunOnUiThread(std::function<void()> action) override {
        if (FailPosting) throw std::runtime_error("no current activity");
        ++Posted;
        // Runs the action inside the call, so Requests is filled by the time the caller returns,
        // and an exception the action lets out reaches the poster.
        if (RunPosted) action();
    }
    void PerformHapticFeedback(int) override {}
    DisplayMode CurrentDisplayMode() override { return Current; }
    std::vector<DisplayMode> SupportedDisplayModes() override {
        if (FailModes) throw std::runtime_error("getSupportedModes missing");
        return Modes;
    }
    // An id of 0 records a request that names a rate but no mode.
    void SetPreferredDisplayMode(int modeId, float rate) override { Requests.emplace_back(modeId, rate); }
};

class AndroidPhonePerformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved first, because Configure overwrites these shared settings.
        savedQuality = RenderSettings::Active().Quality;
        AndroidPhonePerformance::Reset();
        AndroidBridge::SetCurrent(&bridge);
    }
    void TearDown() override {
        // The bridge is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed.
        AndroidBridge::SetCurrent(nullptr);
        AndroidPhonePerformance::Reset();
        RenderSettings::Active().Quality = savedQuality;
    }
    QualitySettings savedQuality;
    FakeBridge bridge;
    Log::Capture log;
};

} // namespace

TEST(AndroidPhonePerformanceRenderSize, ShortEdgeAtMost720EvenSidesNeverUpscaled) {
    struct Case {
        int W, H;
        Size Expected;
    };
    // The scale is 720 over the short edge, capped at 1: 1080 gives 2/3, so 2400 becomes 1600,
    // while 600 by 1000 stays as it is. Each side is then halved, rounded with ties to even, and
    // doubled.
    const Case cases[] = {
        {1080, 2400, {720, 1600}},
        {600, 1000, {600, 1000}},
        {720, 1280, {720, 1280}},
        {1440, 3200, {720, 1600}},
        {2400, 1080, {1600, 720}}, // landscape: the short edge is the height
        {1, 1, {2, 2}},            // a short edge below 2 counts as 1; each side at least 2
        {0, 0, {2, 2}},
        {-5, 300, {2, 300}},
        {3, 5, {4, 4}},            // 1.5 and 2.5 both round to the even 2
        {721, 1281, {720, 1280}},  // 1280.2 / 2 = 640.1
        {1440, 2561, {720, 1280}}, // 1280.5 / 2 = 640.25 -> 640
        {1440, 2562, {720, 1280}}, // 1281 / 2 = 640.5 -> the even 640
        {1440, 2566, {720, 1284}}, // 1283 / 2 = 641.5 -> the even 642
    };
    for (const Case& c : cases) {
        const Size size = AndroidPhonePerformance::RenderSize(c.W, c.H);
        EXPECT_EQ(size.Width % 2, 0);
        EXPECT_EQ(size.Height % 2, 0);
        EXPECT_EQ(size, c.Expected) << c.W << "x" << c.H;
    }
}

TEST(AndroidPhonePerformanceDisplayMode, TheLastModeNearSixtyHertzAtTheCurrentSizeWins) {
    // Modes 1 and 2 are both close enough, 0 and 0.06 Hz off; the later entry wins although the
    // earlier one is exact.
    const std::vector<Mode> sixtyAndNtsc{{1, 1080, 2400, 60.0f}, {2, 1080, 2400, 59.94f}, {3, 1080, 2400, 120.0f}};
    EXPECT_EQ(AndroidPhonePerformance::ChooseDisplayModeId(1080, 2400, sixtyAndNtsc), 2);
    const std::vector<Mode> fastOnly{{4, 1080, 2400, 90.0f}, {5, 1080, 2400, 120.0f}};
    EXPECT_EQ(AndroidPhonePerformance::ChooseDisplayModeId(1080, 2400, fastOnly), 0);
    // Mode 6 has the wrong size and mode 8 has its sides swapped, which leaves mode 7, 0.2 Hz off.
    const std::vector<Mode> otherSize{{6, 720, 1600, 60.0f}, {7, 1080, 2400, 60.2f}, {8, 2400, 1080, 60.0f}};
    EXPECT_EQ(AndroidPhonePerformance::ChooseDisplayModeId(1080, 2400, otherSize), 7);
    // A float holds 60.25 and 59.75 exactly, so these test the limit itself without rounding
    // error. A NaN rate must not match either.
    const std::vector<Mode> edges{{9, 1080, 2400, 60.25f}, {10, 1080, 2400, 59.75f}, {11, 1080, 2400, NAN}};
    EXPECT_EQ(AndroidPhonePerformance::ChooseDisplayModeId(1080, 2400, edges), 0); // 0.25 Hz off is too far
    EXPECT_EQ(AndroidPhonePerformance::ChooseDisplayModeId(1080, 2400, {}), 0);
}

TEST_F(AndroidPhonePerformanceTest, ConfigureAppliesTheWholeProfile) {
    Scene scene;
    Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
    Light& key = scene.CreateObject("Key light").AddComponent<Light>();
    // Only this light is set to cast shadows. Both lights start away from Medium, so a change to
    // either would show.
    key.Shadows = LightShadows::Soft;
    key.Resolution = ShadowResolution::VeryHigh;
    Light& fill = scene.CreateObject("Fill light", &camera.Owner()).AddComponent<Light>();
    fill.Resolution = ShadowResolution::High;
    // Starts false so that the true expected below can only come from Configure.
    RenderSettings::Active().Quality.PerVertexFillLight = false;
    bridge.Modes = {{1, 1080, 2400, 120.0f}, {2, 1080, 2400, 60.0f}};

    // Read before Configure, this is the label that Reset leaves.
    EXPECT_EQ(AndroidPhonePerformance::Profile(), "Native reference rendering");
    const auto request = AndroidPhonePerformance::Configure(scene, &camera, 1080, 2400);

    EXPECT_EQ(AndroidPhonePerformance::Profile(),
              "Android 60fps; 720px short edge; SDR; 2xMSAA; single 36m medium soft-shadow map; app-window 60Hz");
    EXPECT_EQ(AndroidPhonePerformance::NativeWidth(), 1080);
    EXPECT_EQ(AndroidPhonePerformance::NativeHeight(), 2400);
    EXPECT_EQ(request.RenderSize, (Size{720, 1600}));
    EXPECT_TRUE(request.FullScreenWindow);
    EXPECT_EQ(request.VSyncCount, 0);
    const QualitySettings& quality = RenderSettings::Active().Quality;
    EXPECT_EQ(quality.MsaaSamples, 2);
    EXPECT_EQ(quality.ShadowCascades, 1);
    EXPECT_FLOAT_EQ(quality.ShadowDistanceMetres, 36.0f);
    EXPECT_EQ(quality.Shadows, ShadowResolution::Medium);
    EXPECT_TRUE(quality.PerVertexFillLight);
    EXPECT_EQ(key.Resolution, ShadowResolution::Medium); // follows the quality setting
    EXPECT_EQ(fill.Resolution, ShadowResolution::High);  // untouched: it casts no shadow
    EXPECT_FALSE(camera.AllowHdr);
    ASSERT_EQ(bridge.Requests.size(), 1u);
    // Mode 2 is the only one at 60 Hz in the current size.
    EXPECT_EQ(bridge.Requests[0], std::make_pair(2, 60.0f));
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(AndroidPhonePerformanceTest, WithoutASixtyHertzModeOnlyTheRefreshRateIsRequested) {
    bridge.Modes = {{4, 1080, 2400, 90.0f}, {5, 1080, 2400, 120.0f}};
    AndroidPhonePerformance::RequestSixtyHertzWindow();
    ASSERT_EQ(bridge.Requests.size(), 1u);
    // Neither 90 nor 120 Hz is near enough, so the choice is 0, and the request still goes out
    // with the rate alone.
    EXPECT_EQ(bridge.Requests[0], std::make_pair(0, 60.0f));
}

TEST_F(AndroidPhonePerformanceTest, AFailureToPostIsOneWarningAndNeverReachesTheCaller) {
    bridge.FailPosting = true;
    EXPECT_NO_THROW(AndroidPhonePerformance::RequestSixtyHertzWindow());
    // The warning is a fixed prefix followed by the exception's own text.
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Optional display request unavailable: no current activity"});
    EXPECT_TRUE(bridge.Requests.empty());
}

TEST_F(AndroidPhonePerformanceTest, AFailureInsideTheRequestHasItsOwnWarning) {
    bridge.FailModes = true;
    EXPECT_NO_THROW(AndroidPhonePerformance::RequestSixtyHertzWindow());
    // The action has to catch this itself: if it escaped through the fake's direct call, it would
    // surface as a posting failure with the other warning.
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"Optional 60Hz window request unavailable: getSupportedModes missing"});
    EXPECT_TRUE(bridge.Requests.empty());
}

TEST_F(AndroidPhonePerformanceTest, WithoutAndroidConfigureStillWorksAndStaysQuiet) {
    AndroidBridge::SetCurrent(nullptr); // the desktop bridge, as on the desktop and in the browser
    Scene scene;
    // A null camera and a scene without lights are accepted. The short edge, 540, is below 720 and
    // both sides are even, so the size is unchanged.
    const auto request = AndroidPhonePerformance::Configure(scene, nullptr, 540, 960);
    EXPECT_EQ(request.RenderSize, (Size{540, 960}));
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
}

TEST_F(AndroidPhonePerformanceTest, WithAnActivityConfigureAsksForTheSixtyHertzWindow) {
    bridge.Modes = {{4, 1080, 2400, 90.0f}, {5, 1080, 2400, 120.0f}};
    Scene scene;
    AndroidPhonePerformance::Configure(scene, nullptr, 1080, 2400);
    // Configure posts the window request itself, once, even with no camera and no mode near 60 Hz.
    EXPECT_EQ(bridge.Requests.size(), 1u);
}
