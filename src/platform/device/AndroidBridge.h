#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Dodgeball {

// The few calls the game makes into Android's Java side through the current activity. On Android the
// back end installs the real bridge; everywhere else the desktop bridge stands in and has no activity.
// Calls that need the activity throw std::runtime_error with a short message when it is missing or a
// Java call fails; callers catch and log (or drop) the failure themselves.
class AndroidBridge {
public:
    // One entry of Display.getSupportedModes (or Display.getMode).
    struct DisplayMode {
        int ModeId = 0;
        int PhysicalWidth = 0;
        int PhysicalHeight = 0;
        float RefreshRate = 0.0f;
    };

    virtual ~AndroidBridge() = default;

    // True when there is a current activity to talk to. Lets a frequent caller (the haptic tick) skip
    // the call, and the cost of a failure, where there is none.
    virtual bool HasActivity() const = 0;
    // Activity.runOnUiThread: the action runs later on Android's UI thread and must capture by value
    // everything it uses.
    virtual void RunOnUiThread(std::function<void()> action) = 0;

    // --- UI thread only -------------------------------------------------------------------------
    // View.performHapticFeedback on the window's decor view.
    virtual void PerformHapticFeedback(int feedbackConstant) = 0;
    // Display.getMode of the window manager's default display.
    virtual DisplayMode CurrentDisplayMode() = 0;
    // Display.getSupportedModes, in the order the display lists them.
    virtual std::vector<DisplayMode> SupportedDisplayModes() = 0;
    // Window.getAttributes, then preferredDisplayModeId (when modeId is not 0) and preferredRefreshRate,
    // then Window.setAttributes.
    virtual void SetPreferredDisplayMode(int modeId, float refreshRateHz) = 0;

    // What the desktop bridge's RunOnUiThread throws.
    static constexpr const char* NoActivityMessage = "No Android activity on this platform";

    // The bridge in use. Unless a back end installed another, the desktop bridge: no activity, so posting
    // fails with NoActivityMessage, and the UI-thread calls do nothing.
    static AndroidBridge& Current();
    // Installs a bridge (nullptr restores the desktop one). The bridge must outlive its use.
    static void SetCurrent(AndroidBridge* bridge);
};

} // namespace Dodgeball
