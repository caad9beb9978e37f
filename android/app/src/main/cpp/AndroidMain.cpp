// The Android entry point (SDL_main, on SDL's native thread): the game shell in SDL's full-screen GLES 3 window,
// with fingers as pointers, the app's background/foreground as pause, sound through SDL audio, and the JNI bridge
// installed for haptics and the 60 Hz window request. Assets were copied to internal storage by the activity.
#include "AndroidJniBridge.h"
#include "GameShell.h"
#include "platform/backend/sdl2/SdlAudioDevice.h"
#include "platform/backend/sdl2/SdlWindow.h"
#include "platform/device/Log.h"
#include "platform/render/Shader.h"

#include <SDL.h>
#include <SDL_system.h>

#include <android/log.h>

#include <cstdlib>
#include <exception>
#include <string>

using namespace Dodgeball;

namespace {

// Prepares logging, asset paths and the JNI bridge, then runs the game loop until SDL asks to quit
// or an exception ends it. The loop drains SDL's events into the shell first, then advances,
// renders and presents one frame, unless the app is in the background or has no drawable area. The
// bridge is made before the window and removed after it, so it is available for the shell's whole
// life. The text is copied into a std::string because a string_view need not end in a null
// character, which the Android log call requires.
void InstallLog() {
    Log::SetSink([](LogLevel level, std::string_view text) {
        const std::string line(text);
        __android_log_write(level == LogLevel::Warning ? ANDROID_LOG_WARN : ANDROID_LOG_INFO, "Dodgeball", line.c_str());
    });
}

void Run(SdlWindow& window) {
    GameShell shell(GameShell::Options{});
    // Declared after the shell because it uses the shell's mixer; destruction runs in reverse, so
    // the audio device goes before the mixer does.
    SdlAudioDevice audio(shell.Mixer());
    bool running = true, background = false;
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            int w = 0, h = 0;
            window.DrawableSize(w, h);
            switch (event.type) {
            case SDL_QUIT:
                running = false;
                break;
            // Focus is lost before the pause, and the return to the foreground undoes the two in
            // the opposite order.
            case SDL_APP_WILLENTERBACKGROUND:
                background = true;
                shell.ApplicationFocus(false);
                shell.ApplicationPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                background = false;
                shell.ApplicationPause(false);
                shell.ApplicationFocus(true);
                // The clock is not advanced while in the background, so it restarts here. Without
                // this the first frame after a ten-minute break would get a delta of 600 seconds.
                last = SDL_GetPerformanceCounter();
                break;
            // SDL gives finger positions as fractions of the window, so they are scaled to
            // drawable pixels: 0.5 on a 1080 pixel wide surface becomes 540. The three finger
            // cases use the same id cast, so a finger keeps one id from down to up.
            case SDL_FINGERDOWN:
                shell.PointerDown(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * w,
                                  event.tfinger.y * h);
                break;
            case SDL_FINGERMOTION:
                shell.PointerMove(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * w,
                                  event.tfinger.y * h);
                break;
            case SDL_FINGERUP:
                shell.PointerUp(static_cast<std::int32_t>(event.tfinger.fingerId), event.tfinger.x * w,
                                event.tfinger.y * h);
                break;
            default:
                break;
            }
        }
        if (background) {
            SDL_Delay(50); // no surface to draw on while in the background
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Counter ticks divided by ticks per second give seconds: 16,666,667 ticks at
        // 1,000,000,000 per second are about 0.0167.
        const float delta = static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
        last = now;
        int width = 0, height = 0;
        window.DrawableSize(width, height);
        // The clock has already moved on, so time spent waiting for a usable surface is dropped
        // and not added to the next frame.
        if (width <= 0 || height <= 0) {
            SDL_Delay(16);
            continue;
        }
        shell.Resize(width, height);
        shell.Frame(delta);
        shell.Render();
        shell.Present(width, height);
        window.Present();
    }
}

} // namespace

int main(int, char**) {
    InstallLog();
    // SDL returns null when the path cannot be had; the working directory then stands in for it.
    const std::string internal = SDL_AndroidGetInternalStoragePath() ? SDL_AndroidGetInternalStoragePath() : ".";
    const std::string assets = internal + "/assets";
    // The final 1 replaces an existing value. Both variables are set before the window and shell
    // are made, so code started from there can read them.
    setenv("DODGEBALL_ASSET_DIR", assets.c_str(), 1);
    setenv("DODGEBALL_DATA_DIR", internal.c_str(), 1);
    Shader::SetAssetRoot(assets);

    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    AndroidJniBridge bridge(AndroidJniBridge::Vm(), env, activity);
    // SDL hands out a local reference that the caller must delete. The bridge has made its own
    // global one by now.
    if (activity) env->DeleteLocalRef(activity);
    AndroidBridge::SetCurrent(&bridge);
    int code = 0;
    try {
        // The window lives inside the try block, so it and everything in Run are destroyed before
        // SDL_Quit, after an exception too.
        SdlWindow::Options options;
        options.Resizable = false;
        SdlWindow window(options);
        Run(window);
    } catch (const std::exception& error) {
        Log::Warning(std::string("The game stopped: ") + error.what());
        code = 1;
    }
    // Clears the shared pointer before the local bridge it points to is destroyed.
    AndroidBridge::SetCurrent(nullptr);
    SDL_Quit();
    return code;
}
