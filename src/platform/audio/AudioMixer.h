#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMaster.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Dodgeball {

// The software mixer behind every audio source: a fixed table of voices summed into one mono signal,
// resampled from each clip's rate (times the voice's pitch) to the output rate, and passed through the master
// stage (gain, limiter, soft ceiling) so overlapping sounds never clip.
//
// Threads: sources call the control side on the game's thread; the audio device calls Mix on its own
// thread. Starts and stops cross over through a single-producer/single-consumer ring of fixed commands
// (no lock, no allocation); source volumes are atomics the mixer reads each buffer, so a volume change is
// never lost even if the ring is full. Mix drains the ring first, so a headless caller pulling N samples
// gets a deterministic result.
class AudioMixer {
public:
    static constexpr int MaxVoices = 32;
    static constexpr int MaxSources = 16;
    static constexpr int CommandCapacity = 256;
    // The limiter passes signals up to this level untouched and bends louder ones smoothly towards 1.
    static constexpr float LimiterKnee = AudioMaster::KneeShare;
    static constexpr float MinPitch = 0.25f;
    static constexpr float MaxPitch = 4.0f;

    explicit AudioMixer(int outputRateHz);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int OutputRate() const { return outputRate; }

    // ---- Game thread -------------------------------------------------------------------------------
    // A free source id; throws InvalidOperation when all MaxSources are taken.
    int CreateSource();
    // Stops the source's voices and frees its id.
    void ReleaseSource(int source);
    // Starts a new voice for the clip (voices of one source overlap). A pitch other than 1 plays the clip
    // that much faster (higher) by resampling; it is kept within [MinPitch, MaxPitch]. False when the
    // command was dropped.
    bool PlayOneShot(int source, const AudioClip& clip, float volume, float pitch = 1.0f);
    // Starts (or restarts) the source's main voice; a looping voice wraps seamlessly until stopped.
    bool Play(int source, const AudioClip& clip, bool loop);
    // Stops every voice of the source.
    bool Stop(int source);
    // Scales all voices of the source, taking effect from the next mixed buffer.
    void SetSourceVolume(int source, float volume);
    // Commands the ring could not take since start (the audio thread is stalled or absent).
    int DroppedCommands() const { return dropped; }
    // The master stage; its Configure is safe to call while the audio thread mixes.
    AudioMaster& Master() { return master; }
    const AudioMaster& Master() const { return master; }

    // ---- Audio thread ------------------------------------------------------------------------------
    // Writes frames of interleaved output; every channel carries the same mono mix (2D sound).
    void Mix(float* output, int frames, int channels = 1);
    // Voices still playing after the last Mix (read on the mixing thread).
    int ActiveVoices() const;

    // The unconfigured master's curve: identity up to LimiterKnee, then a tanh shoulder that never exceeds 1.
    static float Limit(float sample);

private:
    enum class CommandType : uint8_t { PlayOneShot, Play, Stop };
    struct Command {
        CommandType Type = CommandType::Stop;
        int Source = 0;
        bool Loop = false;
        float Volume = 1.0f;
        int Frequency = 0;
        std::shared_ptr<const std::vector<float>> Data;
        float Pitch = 1.0f;
    };
    struct Voice {
        bool Active = false;
        bool Main = false; // the source's Play voice, as opposed to a one-shot
        bool Loop = false;
        int Source = 0;
        float Volume = 1.0f;
        double Position = 0.0;
        double Step = 1.0;
        uint64_t Order = 0;
        std::shared_ptr<const std::vector<float>> Data;
    };
    static constexpr int ChunkFrames = 256;

    bool Push(Command&& command);
    void Drain();
    void Apply(Command& command);
    Voice& FreeVoice();
    void MixVoice(Voice& voice, float* mono, int frames);

    int outputRate;
    // Game-thread state.
    std::array<bool, MaxSources> sourceUsed{};
    int dropped = 0;
    // Shared.
    std::array<std::atomic<float>, MaxSources> sourceVolume;
    std::vector<Command> ring;
    std::atomic<uint32_t> ringHead{0}; // next command to read (audio thread writes)
    std::atomic<uint32_t> ringTail{0}; // next free slot (game thread writes)
    // Audio-thread state (the master's settings cross over as atomics).
    AudioMaster master;
    std::array<Voice, MaxVoices> voices{};
    uint64_t nextOrder = 1;
    std::array<float, ChunkFrames> scratch{};
};

} // namespace Dodgeball
