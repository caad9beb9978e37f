#pragma once
#include <cstdint>
#include <string>

namespace Dodgeball {

class AudioMixer;

// The desktop (and Android) sound output: opens the default SDL audio device in the mixer's format
// (float, mono, the mixer's rate; SDL converts to whatever the hardware wants) and pulls the mix from the
// device's callback thread. With no usable audio device it stays closed, logs one warning line and the
// game runs silent. The mixer must outlive the device.
class SdlAudioDevice {
public:
    explicit SdlAudioDevice(AudioMixer& mixer);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const { return device != 0; }
    // Why the device is closed (empty when open).
    const std::string& Failure() const { return failure; }

private:
    static void Callback(void* user, uint8_t* stream, int bytes);

    AudioMixer& mixer;
    uint32_t device = 0;
    bool ownsSubsystem = false;
    std::string failure;
};

} // namespace Dodgeball
