#pragma once
// A feedback component on its own scene with a mixer, a manual real-time clock, a preference store in a
// temporary folder and the headless platform, which records the haptic ticks.
#include "feedback/MatchFeedback.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/headless/HeadlessPlatform.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/Preferences.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Dodgeball {

class MatchFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("dodgeball-feedback-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        store = std::make_unique<Preferences>(folder / "prefs.json");
        cameraObject = &scene.CreateObject("Camera");
        camera = &cameraObject->AddComponent<Camera>();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    MatchFeedback& Make() { return MatchFeedback::Create(scene, camera, {&mixer, &clock, store.get(), {}, &platform}); }
    // The haptic ticks asked of the platform so far.
    const std::vector<HapticPulse>& Ticks() const { return platform.HapticLog(); }
    static constexpr HapticPulse Light = HapticPulse::Light;
    static constexpr HapticPulse Strong = HapticPulse::Strong;
    // One-shots sounding now (the murmur and the tense crowd loop are always two voices).
    int OneShots() {
        float sample = 0;
        mixer.Mix(&sample, 1);
        return mixer.ActiveVoices() - 2;
    }
    static int ActiveGlints(const MatchFeedback& feedback) {
        int count = 0;
        for (const auto& pulse : feedback.Pulses())
            count += pulse.Node->ActiveSelf() ? 1 : 0;
        return count;
    }

    Log::Capture log; // keeps the store's "no file yet" warning out of the test output
    std::filesystem::path folder;
    std::unique_ptr<Preferences> store;
    ManualClock clock{10.0};
    AudioMixer mixer{22050};
    HeadlessPlatform platform;
    Scene scene;
    SceneObject* cameraObject = nullptr;
    Camera* camera = nullptr;
};

} // namespace Dodgeball
