#pragma once
#include "platform/device/AndroidBridge.h"

#include <jni.h>

namespace Dodgeball {

// The Android bridge through JNI: the activity SDL runs in, its UI thread (through NativeRunnable), the decor view's
// haptics and the window's display mode. Every Java call checks for a pending Java exception, clears it and
// throws std::runtime_error naming the call, as the bridge's contract asks; callers catch and log or drop it.
class AndroidJniBridge final : public AndroidBridge {
public:
    // activity: a local or global reference to the running activity (the bridge keeps its own global one).
    AndroidJniBridge(JavaVM* vm, JNIEnv* env, jobject activity);
    ~AndroidJniBridge() override;
    AndroidJniBridge(const AndroidJniBridge&) = delete;
    AndroidJniBridge& operator=(const AndroidJniBridge&) = delete;

    bool HasActivity() const override { return activity != nullptr; }
    void RunOnUiThread(std::function<void()> action) override;
    void PerformHapticFeedback(int feedbackConstant) override;
    DisplayMode CurrentDisplayMode() override;
    std::vector<DisplayMode> SupportedDisplayModes() override;
    void SetPreferredDisplayMode(int modeId, float refreshRateHz) override;

    // Kept by JNI_OnLoad, which runs with the app's class loader (a native thread's FindClass would not see it).
    static void Initialise(JavaVM* vm, JNIEnv* env);
    static JavaVM* Vm();

private:
    JNIEnv* Env() const;
    jobject DefaultDisplay(JNIEnv* env) const;

    JavaVM* vm = nullptr;
    jobject activity = nullptr;
};

} // namespace Dodgeball
