#include "platform/audio/AudioMaster.h"

#include "common/Errors.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
// The share of the distance to a target a one-pole follower covers per sample for a time constant.
float Coefficient(float seconds, int rate) {
    if (!(seconds > 0.0f)) return 1.0f;
    return 1.0f - std::exp(-1.0f / (seconds * static_cast<float>(rate)));
}
} // namespace

AudioMaster::AudioMaster(int rateHz) : rate(rateHz) {
    if (rateHz <= 0) throw ArgumentOutOfRange("rateHz");
    Configure(Settings{});
}

float AudioMaster::FromDb(float db) {
    return std::pow(10.0f, db / 20.0f);
}

void AudioMaster::Configure(const Settings& value) {
    settings = value;
    gainLinear.store(std::isfinite(value.GainDb) ? FromDb(value.GainDb) : 1.0f, std::memory_order_relaxed);
    thresholdLinear.store(std::isnan(value.LimiterThresholdDb) ? std::numeric_limits<float>::infinity()
                                                               : FromDb(value.LimiterThresholdDb),
                          std::memory_order_relaxed);
    attackCoefficient.store(Coefficient(value.AttackSeconds, rate), std::memory_order_relaxed);
    releaseCoefficient.store(Coefficient(value.ReleaseSeconds, rate), std::memory_order_relaxed);
    ceilingLinear.store(std::isfinite(value.CeilingDb) ? FromDb(value.CeilingDb) : 1.0f, std::memory_order_relaxed);
    const float frames = std::isfinite(value.LookaheadSeconds) ? value.LookaheadSeconds * static_cast<float>(rate) : 0;
    lookaheadFrames.store(static_cast<int>(std::clamp(std::lround(frames), 0L, static_cast<long>(MaxLookaheadFrames))),
                          std::memory_order_relaxed);
}

float AudioMaster::SoftClip(float sample, float knee, float ceiling) {
    if (!std::isfinite(sample)) return 0.0f;
    const float magnitude = std::fabs(sample);
    if (magnitude <= knee) return sample;
    const float shoulder = ceiling - knee;
    const float limited = knee + shoulder * std::tanh((magnitude - knee) / shoulder);
    return std::copysign(limited, sample);
}

void AudioMaster::Process(float* mono, int frames) {
    const float gain = gainLinear.load(std::memory_order_relaxed);
    threshold = thresholdLinear.load(std::memory_order_relaxed);
    const float attack = attackCoefficient.load(std::memory_order_relaxed);
    const float release = releaseCoefficient.load(std::memory_order_relaxed);
    const float ceiling = ceilingLinear.load(std::memory_order_relaxed);
    const float knee = KneeShare * ceiling;
    const bool limiting = std::isfinite(threshold);
    const int ahead = lookaheadFrames.load(std::memory_order_relaxed);
    const int length = static_cast<int>(delay.size());
    for (int f = 0; f < frames; ++f) {
        float x = mono[f] * gain;
        if (!std::isfinite(x)) x = 0.0f;
        if (limiting) {
            // The envelope rises in about a millisecond and falls slowly, so the gain it sets changes far more
            // slowly than the waveform: a level change, not a distortion. It follows the incoming signal while
            // the gain applies to the signal of `ahead` frames ago, so a peak finds the gain already lowered;
            // what still gets through, the ceiling rounds off.
            const float magnitude = std::fabs(x);
            envelope += (magnitude - envelope) * (magnitude > envelope ? attack : release);
            if (ahead > 0) {
                delay[static_cast<size_t>(delayAt)] = x;
                x = delay[static_cast<size_t>((delayAt - ahead + length) % length)];
                delayAt = (delayAt + 1) % length;
            }
            if (envelope > threshold) x *= threshold / envelope;
        }
        mono[f] = SoftClip(x, knee, ceiling);
    }
}

} // namespace Dodgeball
