/*
 * Carries play and stop requests from the game thread to the mixing thread and turns the playing
 * voices into samples. Control calls check their arguments and queue a command; Mix applies the
 * queue, resamples active voices into a mono buffer, runs the master over it and copies the result
 * to each channel. Voices change only on the mixing side, while source volumes bypass the queue as
 * atomics.
 */
#include "platform/audio/AudioMixer.h"

#include "common/Errors.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {
float SanitiseVolume(float volume) {
    return std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
}
// NaN and infinity fall back to normal speed. The clamp, 10 becoming 4 for instance, keeps the
// pitch positive, so a voice never moves backwards.
float SanitisePitch(float pitch) {
    return std::isfinite(pitch) ? std::clamp(pitch, AudioMixer::MinPitch, AudioMixer::MaxPitch) : 1.0f;
}
} // namespace

AudioMixer::AudioMixer(int outputRateHz)
    : outputRate(outputRateHz), ring(CommandCapacity),
      master(outputRateHz > 0 ? outputRateHz : throw ArgumentOutOfRange("outputRateHz")) {
    for (auto& volume : sourceVolume)
        volume.store(1.0f, std::memory_order_relaxed);
}

AudioMixer::~AudioMixer() = default;

int AudioMixer::CreateSource() {
    for (int i = 0; i < MaxSources; ++i) {
        if (!sourceUsed[i]) {
            sourceUsed[i] = true;
            sourceVolume[i].store(1.0f, std::memory_order_relaxed);
            return i;
        }
    }
    throw InvalidOperation("All audio sources are in use.");
}

void AudioMixer::ReleaseSource(int source) {
    if (source < 0 || source >= MaxSources || !sourceUsed[source]) return;
    sourceVolume[source].store(0.0f, std::memory_order_relaxed);
    // With the ring full the stop is lost: keep the slot taken (and silent) rather than hand its voices on.
    if (!Stop(source)) return;
    // The Stop is queued ahead of whatever the id's next owner pushes, so the old voices end
    // before new ones start.
    sourceUsed[source] = false;
}

bool AudioMixer::PlayOneShot(int source, const AudioClip& clip, float volume, float pitch) {
    if (source < 0 || source >= MaxSources || clip.Samples() == 0) return false;
    return Push(Command{CommandType::PlayOneShot, source, false, SanitiseVolume(volume), clip.Frequency(),
                        clip.SharedData(), SanitisePitch(pitch)});
}

bool AudioMixer::Play(int source, const AudioClip& clip, bool loop) {
    if (source < 0 || source >= MaxSources || clip.Samples() == 0) return false;
    return Push(Command{CommandType::Play, source, loop, 1.0f, clip.Frequency(), clip.SharedData(), 1.0f});
}

bool AudioMixer::Stop(int source) {
    if (source < 0 || source >= MaxSources) return false;
    return Push(Command{CommandType::Stop, source, false, 0.0f, 0, nullptr, 1.0f});
}

void AudioMixer::SetSourceVolume(int source, float volume) {
    if (source < 0 || source >= MaxSources) return;
    sourceVolume[source].store(SanitiseVolume(volume), std::memory_order_relaxed);
}

bool AudioMixer::Push(Command&& command) {
    const uint32_t tail = ringTail.load(std::memory_order_relaxed);
    const uint32_t head = ringHead.load(std::memory_order_acquire);
    // The counters run freely and are reduced only for indexing. Unsigned subtraction gives the
    // fill level even across a wrap: tail 4 and head 4294967290 give 10.
    if (tail - head >= static_cast<uint32_t>(CommandCapacity)) {
        ++dropped;
        return false;
    }
    // The slot was emptied by the consumer before it advanced the head, so this assignment frees nothing.
    ring[tail % CommandCapacity] = std::move(command);
    // The release store pairs with Drain's acquire load of the tail, so the command is complete
    // before it is read.
    ringTail.store(tail + 1, std::memory_order_release);
    return true;
}

void AudioMixer::Drain() {
    uint32_t head = ringHead.load(std::memory_order_relaxed);
    const uint32_t tail = ringTail.load(std::memory_order_acquire);
    while (head != tail) {
        Command& command = ring[head % CommandCapacity];
        Apply(command);
        command.Data.reset();
        ++head;
        ringHead.store(head, std::memory_order_release);
    }
}

// Order grows with each start, so with Orders 1 to 32 all active the next start takes voice 1,
// even if it loops or belongs to another source.
AudioMixer::Voice& AudioMixer::FreeVoice() {
    Voice* oldest = &voices[0];
    for (auto& voice : voices) {
        if (!voice.Active) return voice;
        if (voice.Order < oldest->Order) oldest = &voice;
    }
    return *oldest; // all busy: the oldest voice gives way
}

void AudioMixer::Apply(Command& command) {
    switch (command.Type) {
    case CommandType::Stop:
        for (auto& voice : voices) {
            if (voice.Active && voice.Source == command.Source) {
                voice.Active = false;
                voice.Data.reset();
            }
        }
        return;
    case CommandType::Play:
        // Only the source's earlier main voice ends here; its one-shots play on.
        for (auto& voice : voices) {
            if (voice.Active && voice.Main && voice.Source == command.Source) {
                voice.Active = false;
                voice.Data.reset();
            }
        }
        [[fallthrough]];
    case CommandType::PlayOneShot: {
        Voice& voice = FreeVoice();
        voice.Active = true;
        voice.Main = command.Type == CommandType::Play;
        voice.Loop = command.Loop;
        voice.Source = command.Source;
        voice.Volume = command.Volume;
        voice.Position = 0.0;
        // Clip samples advanced per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output
        // steps by 0.5.
        voice.Step = static_cast<double>(command.Frequency) * command.Pitch / outputRate;
        voice.Order = nextOrder++;
        voice.Data = std::move(command.Data);
        return;
    }
    }
}

// Expects an active voice with its position inside non-empty data; the play calls refuse empty
// clips, and the end check restores the range after each step. Values are interpolated linearly:
// position 2.25 gives three quarters of data[2] plus one quarter of data[3].
void AudioMixer::MixVoice(Voice& voice, float* mono, int frames) {
    const float gain = voice.Volume * sourceVolume[voice.Source].load(std::memory_order_relaxed);
    const std::vector<float>& data = *voice.Data;
    const size_t length = data.size();
    const double lengthD = static_cast<double>(length);
    for (int f = 0; f < frames; ++f) {
        const auto index = static_cast<size_t>(voice.Position);
        const float frac = static_cast<float>(voice.Position - static_cast<double>(index));
        const float s0 = data[index];
        // After the last sample a loop blends into its first one, while a voice played once blends
        // towards silence.
        const float s1 = index + 1 < length ? data[index + 1] : (voice.Loop ? data[0] : 0.0f);
        mono[f] += gain * (s0 + frac * (s1 - s0));
        voice.Position += voice.Step;
        if (voice.Position >= lengthD) {
            if (!voice.Loop) {
                voice.Active = false;
                voice.Data.reset();
                return;
            }
            // The remainder keeps the fractional position and copes with steps longer than the
            // clip: length 3, position 2.5 and step 4 give 6.5, which becomes 0.5.
            voice.Position = std::fmod(voice.Position, lengthD);
        }
    }
}

float AudioMixer::Limit(float sample) {
    return AudioMaster::SoftClip(sample, LimiterKnee, 1.0f);
}

void AudioMixer::Mix(float* output, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    Drain();
    int done = 0;
    while (done < frames) {
        // Requests of any length fit the fixed scratch buffer: 600 frames are mixed as 256, 256
        // and 88.
        const int count = std::min(ChunkFrames, frames - done);
        float* mono = scratch.data();
        std::fill(mono, mono + count, 0.0f);
        for (auto& voice : voices)
            if (voice.Active) MixVoice(voice, mono, count);
        // Runs even with no active voice, so the limiter can release and pass on its delayed
        // samples during silence.
        master.Process(mono, count);
        float* out = output + static_cast<size_t>(done) * channels;
        for (int f = 0; f < count; ++f) {
            const float sample = mono[f];
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] = sample;
        }
        done += count;
    }
}

int AudioMixer::ActiveVoices() const {
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.Active; }));
}

} // namespace Dodgeball
