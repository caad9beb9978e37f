#include "platform/backend/sdl2/SdlAudioDevice.h"

#include "platform/audio/AudioMixer.h"
#include "platform/device/Log.h"

#include <SDL.h>

namespace Dodgeball {

namespace {
// About 23 ms at 22 050 Hz: short enough for a throw to sound with its glint, long enough not to starve.
constexpr Uint16 BufferFrames = 512;

void WarnSilent(const std::string& reason) {
    Log::Warning("Audio unavailable, running silent: " + reason);
}
} // namespace

SdlAudioDevice::SdlAudioDevice(AudioMixer& audioMixer) : mixer(audioMixer) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure = SDL_GetError();
            WarnSilent(failure);
            return;
        }
        ownsSubsystem = true;
    }
    SDL_AudioSpec desired{};
    desired.freq = mixer.OutputRate();
    desired.format = AUDIO_F32SYS;
    desired.channels = 1;
    desired.samples = BufferFrames;
    desired.callback = [](void* user, Uint8* stream, int bytes) { Callback(user, stream, bytes); };
    desired.userdata = this;
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts our format to the hardware's, so the callback always sees mono floats.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (id == 0) {
        failure = SDL_GetError();
        if (failure.empty()) failure = "no audio device";
        WarnSilent(failure);
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem = false;
        return;
    }
    device = id;
    SDL_PauseAudioDevice(device, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device != 0) SDL_CloseAudioDevice(device); // waits for a running callback to return
    if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* user, uint8_t* stream, int bytes) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    self->mixer.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)), 1);
}

} // namespace Dodgeball
