// The Android bridge's JNI side: posting to the UI thread, haptics on the decor view, and the window's preferred
// display mode and refresh rate.
#include "AndroidJniBridge.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Dodgeball {

namespace {

// Each bridge call here follows one path. It gets the current thread's JNIEnv, opens a LocalFrame,
// walks from the activity to the Java object it needs, and turns a Java exception into
// std::runtime_error through Check. The three variables below are filled once by Initialise, which
// JNI_OnLoad runs before a bridge exists, and are only read afterwards. Work for the UI thread
// travels as a heap-allocated std::function whose address goes through Java as a long and comes
// back in nativeRun, which runs and frees it.
JavaVM* javaVm = nullptr;
// A global reference, which also keeps the class loaded and so keeps the constructor id below
// valid. Both stay null when the lookup fails, and RunOnUiThread tests for that.
jclass nativeRunnableClass = nullptr;
jmethodID nativeRunnableInit = nullptr;

// Belongs after each Java call or lookup that can throw, because most JNI functions must not be
// called while an exception is pending. The exception is cleared before the C++ throw, so its Java
// message is dropped and the text holds just the given name, as in "Java call failed: getWindow".
void Check(JNIEnv* env, const char* call) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        throw std::runtime_error(std::string("Java call failed: ") + call);
    }
}

// Local references made during one bridge call, released together even when a call throws.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* e) : env(e) {
        // Asks for room for at least 16 local references. On failure the constructor throws, so
        // the destructor does not run and no frame is popped that was never pushed.
        if (env->PushLocalFrame(16) != 0) {
            env->ExceptionClear();
            throw std::runtime_error("Java call failed: PushLocalFrame");
        }
    }
    // Passing nullptr carries no reference out of the frame, so an object obtained inside must not
    // be returned from the bridge call; the display methods hand back plain numbers instead.
    ~LocalFrame() { env->PopLocalFrame(nullptr); }
    // A copy would pop the same frame twice.
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

private:
    JNIEnv* env;
};

// Calls a method without arguments, looked up on the target's runtime class. The result is a local
// reference owned by the caller's LocalFrame. Null counts as a failure here, so callers can chain
// calls such as activity, window and decor view without testing each step.
jobject CallObject(JNIEnv* env, jobject target, const char* name, const char* signature) {
    jclass type = env->GetObjectClass(target);
    jmethodID method = env->GetMethodID(type, name, signature);
    Check(env, name);
    jobject result = env->CallObjectMethod(target, method);
    // Comes before the null test, so that a call that threw is reported as failed and not as
    // having returned null.
    Check(env, name);
    if (!result) throw std::runtime_error(std::string("Java call returned null: ") + name);
    return result;
}

// Copies the mode's numbers into a plain struct, which stays valid after the Java object's
// reference is gone. The signatures must match the Java getters: "()I" returns an int and "()F" a
// float.
AndroidBridge::DisplayMode ReadMode(JNIEnv* env, jobject mode) {
    jclass type = env->GetObjectClass(mode);
    jmethodID id = env->GetMethodID(type, "getModeId", "()I");
    jmethodID width = env->GetMethodID(type, "getPhysicalWidth", "()I");
    jmethodID height = env->GetMethodID(type, "getPhysicalHeight", "()I");
    jmethodID rate = env->GetMethodID(type, "getRefreshRate", "()F");
    Check(env, "Display.Mode");
    AndroidBridge::DisplayMode result;
    result.ModeId = env->CallIntMethod(mode, id);
    result.PhysicalWidth = env->CallIntMethod(mode, width);
    result.PhysicalHeight = env->CallIntMethod(mode, height);
    result.RefreshRate = env->CallFloatMethod(mode, rate);
    Check(env, "Display.Mode");
    return result;
}

} // namespace

// A missing class or constructor does not stop the library from loading. The cached values stay
// null, and the failure shows up later as an exception from RunOnUiThread, while haptics and
// display calls still work.
void AndroidJniBridge::Initialise(JavaVM* vm, JNIEnv* env) {
    javaVm = vm;
    jclass local = env->FindClass("studio/dodgeball/game/NativeRunnable");
    if (!local) {
        // FindClass leaves an exception pending when it fails, and that must not remain when
        // JNI_OnLoad returns to Java.
        env->ExceptionClear();
        return;
    }
    // The local reference ends with the JNI_OnLoad call and is tied to its thread, so later calls
    // from other threads need a global one.
    nativeRunnableClass = static_cast<jclass>(env->NewGlobalRef(local));
    nativeRunnableInit = env->GetMethodID(nativeRunnableClass, "<init>", "(J)V");
    env->DeleteLocalRef(local);
    if (env->ExceptionCheck()) env->ExceptionClear();
}

JavaVM* AndroidJniBridge::Vm() { return javaVm; }

// A null activity is accepted: HasActivity then answers false, and the calls that need the
// activity throw NoActivityMessage.
AndroidJniBridge::AndroidJniBridge(JavaVM* javaMachine, JNIEnv* env, jobject currentActivity) : vm(javaMachine) {
    if (currentActivity) activity = env->NewGlobalRef(currentActivity);
}

AndroidJniBridge::~AndroidJniBridge() {
    if (activity) {
        // Deleting the reference takes the JNIEnv of the thread that runs the destructor, which
        // need not be the constructor's.
        if (JNIEnv* env = Env()) env->DeleteGlobalRef(activity);
    }
}

// A JNIEnv belongs to one thread, so it is looked up for each call and never stored in the bridge.
JNIEnv* AndroidJniBridge::Env() const {
    if (!vm) throw std::runtime_error("No Java VM");
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    // SDL attaches its own thread; anything else that calls in is attached here and stays attached.
#ifdef __ANDROID__
    const jint attached = vm->AttachCurrentThread(&env, nullptr); // the NDK's jni.h takes JNIEnv**
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
    if (attached != JNI_OK) throw std::runtime_error("Java thread attach failed");
    return env;
}

// Ownership of the action moves in two stages: the unique_ptr holds it until Java has accepted the
// runnable, then nativeRun does. Android runs the runnable at once when the caller is already on
// the UI thread, so the action may have finished before this method returns; otherwise it is
// queued.
void AndroidJniBridge::RunOnUiThread(std::function<void()> action) {
    if (!activity) throw std::runtime_error(NoActivityMessage);
    if (!nativeRunnableClass || !nativeRunnableInit) throw std::runtime_error("Java class NativeRunnable missing");
    JNIEnv* env = Env();
    LocalFrame frame(env);
    // The action needs a heap address that outlives this call. If a check below throws before the
    // hand-over, the unique_ptr frees it.
    auto owned = std::make_unique<std::function<void()>>(std::move(action));
    // The pointer is widened to Java's 64-bit long to fit the "(J)V" constructor; nativeRun casts
    // it back through the same types.
    jobject runnable =
        env->NewObject(nativeRunnableClass, nativeRunnableInit, static_cast<jlong>(reinterpret_cast<intptr_t>(owned.get())));
    Check(env, "NativeRunnable");
    jclass type = env->GetObjectClass(activity);
    jmethodID post = env->GetMethodID(type, "runOnUiThread", "(Ljava/lang/Runnable;)V");
    Check(env, "Activity.runOnUiThread");
    env->CallVoidMethod(activity, post, runnable);
    Check(env, "Activity.runOnUiThread");
    owned.release(); // the runnable owns it now and frees it when it has run
}

// Runs on the calling thread and does no posting itself, so a caller that needs the UI thread
// wraps this call in RunOnUiThread. The boolean from Java, which tells whether feedback was
// performed, is ignored.
void AndroidJniBridge::PerformHapticFeedback(int feedbackConstant) {
    if (!activity) throw std::runtime_error(NoActivityMessage);
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject window = CallObject(env, activity, "getWindow", "()Landroid/view/Window;");
    jobject decor = CallObject(env, window, "getDecorView", "()Landroid/view/View;");
    jclass viewType = env->GetObjectClass(decor);
    jmethodID perform = env->GetMethodID(viewType, "performHapticFeedback", "(I)Z");
    Check(env, "View.performHapticFeedback");
    env->CallBooleanMethod(decor, perform, static_cast<jint>(feedbackConstant));
    Check(env, "View.performHapticFeedback");
}

// Tests neither the activity nor opens a frame: callers must have done both, since the manager and
// display references are released with their frame.
jobject AndroidJniBridge::DefaultDisplay(JNIEnv* env) const {
    jobject manager = CallObject(env, activity, "getWindowManager", "()Landroid/view/WindowManager;");
    return CallObject(env, manager, "getDefaultDisplay", "()Landroid/view/Display;");
}

AndroidBridge::DisplayMode AndroidJniBridge::CurrentDisplayMode() {
    if (!activity) throw std::runtime_error(NoActivityMessage);
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject mode = CallObject(env, DefaultDisplay(env), "getMode", "()Landroid/view/Display$Mode;");
    return ReadMode(env, mode);
}

std::vector<AndroidBridge::DisplayMode> AndroidJniBridge::SupportedDisplayModes() {
    if (!activity) throw std::runtime_error(NoActivityMessage);
    JNIEnv* env = Env();
    LocalFrame frame(env);
    auto modes = static_cast<jobjectArray>(
        CallObject(env, DefaultDisplay(env), "getSupportedModes", "()[Landroid/view/Display$Mode;"));
    std::vector<DisplayMode> result;
    const jsize count = env->GetArrayLength(modes);
    result.reserve(static_cast<std::size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        jobject mode = env->GetObjectArrayElement(modes, i);
        Check(env, "Display.getSupportedModes");
        result.push_back(ReadMode(env, mode));
        // Dropped in each round, as the frame would otherwise hold one more mode object per
        // element until the end.
        env->DeleteLocalRef(mode);
    }
    return result;
}

// Reads the window's layout parameters, changes them and hands them back. Mode id 0 leaves the
// preferred mode as it was, while the rate is written in either case: (0, 60.0f) asks for 60 Hz
// without naming a mode.
void AndroidJniBridge::SetPreferredDisplayMode(int modeId, float refreshRateHz) {
    if (!activity) throw std::runtime_error(NoActivityMessage);
    JNIEnv* env = Env();
    LocalFrame frame(env);
    jobject window = CallObject(env, activity, "getWindow", "()Landroid/view/Window;");
    jobject attributes = CallObject(env, window, "getAttributes", "()Landroid/view/WindowManager$LayoutParams;");
    jclass paramsType = env->GetObjectClass(attributes);
    if (modeId != 0) {
        jfieldID modeField = env->GetFieldID(paramsType, "preferredDisplayModeId", "I");
        Check(env, "WindowManager.LayoutParams.preferredDisplayModeId");
        env->SetIntField(attributes, modeField, static_cast<jint>(modeId));
    }
    jfieldID rateField = env->GetFieldID(paramsType, "preferredRefreshRate", "F");
    Check(env, "WindowManager.LayoutParams.preferredRefreshRate");
    env->SetFloatField(attributes, rateField, static_cast<jfloat>(refreshRateHz));
    jclass windowType = env->GetObjectClass(window);
    jmethodID set = env->GetMethodID(windowType, "setAttributes", "(Landroid/view/WindowManager$LayoutParams;)V");
    Check(env, "Window.setAttributes");
    // Changing the fields alone does not notify the window; handing the parameters back makes it
    // apply them.
    env->CallVoidMethod(window, set, attributes);
    Check(env, "Window.setAttributes");
}

} // namespace Dodgeball

extern "C" {

// Returning JNI_ERR makes the library load fail in Java. Otherwise the returned value states the
// JNI version this code needs, the same one Env asks for.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    Dodgeball::AndroidJniBridge::Initialise(vm, env);
    return JNI_VERSION_1_6;
}

// NativeRunnable.run on the UI thread: runs the posted action once and frees it. The actions catch their own
// failures (the haptic tick drops them, the display request logs one warning); anything else stops here.
JNIEXPORT void JNICALL Java_studio_dodgeball_game_NativeRunnable_nativeRun(JNIEnv*, jclass, jlong handle) {
    // Takes ownership first, so the action is freed on each way out. A handle must therefore
    // arrive here once at most.
    std::unique_ptr<std::function<void()>> action(
        reinterpret_cast<std::function<void()>*>(static_cast<intptr_t>(handle)));
    if (!action || !*action) return;
    // A C++ exception must not unwind into the Java frames that called this function.
    try {
        (*action)();
    } catch (...) {
    }
}

} // extern "C"
