#pragma once
#include <array>
#include <atomic>
#include <limits>

namespace Dodgeball {

// The last stage of the mix: one gain for everything, a peak limiter that pulls loud passages down smoothly
// (fast attack, slow release) and a soft ceiling no sample passes. The defaults leave the mix as it is up to
// the knee of a 0 dBFS ceiling, so a mixer nobody configures behaves like a plain soft clipper.
//
// Threads: Configure runs on the game's thread and only stores atomics; Process runs on the mixing thread,
// reads the settings once per buffer and allocates nothing.
class AudioMaster {
public:
    struct Settings {
        float GainDb = 0.0f;
        // Peaks above this level are pulled down to it; infinity: no limiter.
        float LimiterThresholdDb = std::numeric_limits<float>::infinity();
        float AttackSeconds = 0.001f;
        float ReleaseSeconds = 0.15f;
        // How far the limiter looks ahead: the mix is delayed this long so the gain is already down when a
        // sudden peak arrives (at most MaxLookaheadFrames).
        float LookaheadSeconds = 0.0f;
        // The soft ceiling: untouched up to KneeShare of it, then a tanh shoulder that never reaches it.
        float CeilingDb = 0.0f;
    };
    static constexpr float KneeShare = 0.75f;
    static constexpr int MaxLookaheadFrames = 255;

    explicit AudioMaster(int rateHz);
    AudioMaster(const AudioMaster&) = delete;
    AudioMaster& operator=(const AudioMaster&) = delete;

    // ---- Game thread -------------------------------------------------------------------------------
    void Configure(const Settings& settings);
    const Settings& Current() const { return settings; }

    // ---- Mixing thread -----------------------------------------------------------------------------
    // Gain, limiter and ceiling over frames of mono samples, in place.
    void Process(float* mono, int frames);
    // The limiter's current gain (1 = not limiting).
    float LimiterGain() const { return envelope > threshold ? threshold / envelope : 1.0f; }

    // The ceiling's curve: identity up to knee, then a tanh shoulder towards ceiling; NaN and infinities
    // become silence.
    static float SoftClip(float sample, float knee, float ceiling);
    static float FromDb(float db);

private:
    int rate;
    Settings settings;
    std::atomic<float> gainLinear{1.0f};
    std::atomic<float> thresholdLinear{std::numeric_limits<float>::infinity()};
    std::atomic<float> attackCoefficient{1.0f};
    std::atomic<float> releaseCoefficient{0.0f};
    std::atomic<float> ceilingLinear{1.0f};
    std::atomic<int> lookaheadFrames{0};
    // Mixing-thread state.
    std::array<float, MaxLookaheadFrames + 1> delay{};
    int delayAt = 0;
    float envelope = 0.0f;
    float threshold = std::numeric_limits<float>::infinity();
};

} // namespace Dodgeball
