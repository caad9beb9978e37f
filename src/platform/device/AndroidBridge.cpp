/*
 * Holds the process-wide choice of Android bridge and falls back to a desktop one that refuses to
 * post actions and answers the other calls with empty values.
 */
#include "platform/device/AndroidBridge.h"

#include <stdexcept>

namespace Dodgeball {

namespace {

class DesktopBridge final : public AndroidBridge {
public:
    bool HasActivity() const override { return false; }
    void RunOnUiThread(std::function<void()> action) override { throw std::runtime_error(NoActivityMessage); }
    void PerformHapticFeedback(int feedbackConstant) override {}
    // The default mode has ModeId 0, the id SetPreferredDisplayMode treats as no mode.
    DisplayMode CurrentDisplayMode() override { return {}; }
    std::vector<DisplayMode> SupportedDisplayModes() override { return {}; }
    void SetPreferredDisplayMode(int modeId, float refreshRateHz) override {}
};

// Not owned, never deleted here; null selects the desktop bridge.
AndroidBridge* installed = nullptr;

} // namespace

AndroidBridge& AndroidBridge::Current() {
    static DesktopBridge desktop;
    return installed ? *installed : desktop;
}

void AndroidBridge::SetCurrent(AndroidBridge* bridge) {
    installed = bridge;
}

} // namespace Dodgeball
