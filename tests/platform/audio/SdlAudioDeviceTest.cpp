#include "platform/backend/sdl2/SdlAudioDevice.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace Dodgeball;

namespace {
// Restores SDL_AUDIODRIVER after a test that changes it.
struct AudioDriver {
    explicit AudioDriver(const char* name) {
        // Copied into a string, because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved = old, had = true;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (had)
            setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    std::string saved;
    bool had = false;
};
} // namespace

TEST(SdlAudioDevice, TheDummyDriverPullsTheMixFromItsThread) {
    AudioDriver driver("dummy");
    AudioMixer mixer(22050);
    AudioClip clip("Click", std::vector<float>(100, 0.1f), 22050);
    const int source = mixer.CreateSource();
    SdlAudioDevice device(mixer);
    ASSERT_TRUE(device.IsOpen()) << device.Failure();
    // Fill the command ring; only the device's callback can make room in it again.
    for (int i = 0; i < AudioMixer::CommandCapacity; ++i)
        mixer.PlayOneShot(source, clip, 1.0f);
    // The callback runs whenever the busy machine gets round to its thread: wait for it, generously.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool accepted = false;
    while (!accepted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        accepted = mixer.PlayOneShot(source, clip, 1.0f);
    }
    EXPECT_TRUE(accepted) << "the device's thread never drained the command ring within 60 s";
}

TEST(SdlAudioDevice, WithNoUsableDeviceItStaysClosedAndDoesNotThrow) {
    AudioDriver driver("no-such-driver");
    AudioMixer mixer(22050);
    SdlAudioDevice device(mixer);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(device.Failure().empty());
}
