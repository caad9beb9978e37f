// The Android entry point (SDL_main, on SDL's native thread): the game shell on the SDL2 platform shared with the
// desktop (SDL's full-screen GLES 3 window, fingers as pointers, the app's background/foreground as pause, sound
// through SDL audio), and the JNI bridge installed for haptics and the 60 Hz window request. Assets were copied to
// internal storage by the activity.
#include "AndroidJniBridge.h"
#include "GameShell.h"
#include "ShellInput.h"
#include "platform/backend/sdl2/SdlPlatform.h"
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

void InstallLog() {
    Log::SetSink([](LogLevel level, std::string_view text) {
        const std::string line(text);
        __android_log_write(level == LogLevel::Warning ? ANDROID_LOG_WARN : ANDROID_LOG_INFO, "Dodgeball",
                            line.c_str());
    });
}

// Stops the sound device pulling from a mixer that is about to go.
struct AudioStop {
    Platform& Host;
    ~AudioStop() { Host.StopAudio(); }
};

// The same frame loop as the desktop's: the SDL2 platform pumps the fingers and the app's background and foreground
// into the shell.
void Run(SdlPlatform& platform) {
    GameShell::Options options;
    options.MixerRateHz = platform.AudioRateHz();
    // A phone kills apps in the background: the match is saved when the app goes there (the platform's pause),
    // when Android ends it (the platform's terminating) and every few seconds of play, and offered on the next start.
    options.KeepMatch = true;
    options.Haptics = &platform;
    GameShell shell(options);
    ShellInput input(shell, platform);
    platform.StartAudio(shell.Mixer());
    const AudioStop audioStop{platform};
    platform.Run([&input](float delta) { input.Frame(delta); });
    shell.ApplicationClosing();
}

} // namespace

int main(int, char**) {
    InstallLog();
    const std::string internal = SDL_AndroidGetInternalStoragePath() ? SDL_AndroidGetInternalStoragePath() : ".";
    const std::string assets = internal + "/assets";
    setenv("DODGEBALL_ASSET_DIR", assets.c_str(), 1);
    setenv("DODGEBALL_DATA_DIR", internal.c_str(), 1);
    Shader::SetAssetRoot(assets);

    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    AndroidJniBridge bridge(AndroidJniBridge::Vm(), env, activity);
    if (activity) env->DeleteLocalRef(activity);
    AndroidBridge::SetCurrent(&bridge);
    int code = 0;
    try {
        SdlWindow::Options options;
        options.Resizable = false;
        SdlPlatform platform(options);
        Run(platform);
    } catch (const std::exception& error) {
        Log::Warning(std::string("The game stopped: ") + error.what());
        code = 1;
    }
    AndroidBridge::SetCurrent(nullptr);
    SDL_Quit();
    return code;
}
