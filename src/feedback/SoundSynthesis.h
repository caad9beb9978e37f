#pragma once
#include "platform/device/Random.h"

#include <span>
#include <vector>

namespace Dodgeball {

// The sounds the match adds around its eight swept-tone clips, all made at start-up from sines and filtered
// noise: the upper layer that lets low thumps reach a phone's small speaker, the referee's pea whistle, the
// crowd's cheers, groan and tense murmur, and the second footstep. Every function is deterministic for a
// given generator state; loops are made to wrap without a seam.
class SoundSynthesis {
public:
    static constexpr int RateHz = 22050;

    // What a clip's upper layer is made of, relative to the clip's own level.
    struct Layer {
        double Harmonics = 0.0; // the sweep's 2nd to 5th harmonics, falling in level
        double Click = 0.0;     // a band of noise, 1 to 4 kHz, in the first ClickSeconds
        double ClickSeconds = 0.02;
        double Voices = 0.0; // for the murmur: a looping band of voices, 400 Hz to 2.5 kHz
    };

    // The envelope a clip was made with: sample k of n.
    using Envelope = double (*)(int k, int n, bool loop);
    // The share of a clip's energy a small speaker should get above SmallSpeakerHz.
    static constexpr double SmallSpeakerHz = 300.0;
    static constexpr double TargetShareAbove = 0.5;

    // Adds the layer to samples made by a swept tone (start and finish in Hz over the clip, shaped by the
    // envelope), just loud enough that TargetShareAbove of the energy lies above SmallSpeakerHz, then scales
    // the sum back to the clip's original RMS: the clip keeps its length, its shape and its level among the
    // others, only brighter. A clip already bright enough is left exactly as it was.
    static void Brighten(std::vector<float>& samples, double startHz, double finishHz, bool loop, Envelope envelope,
                         const Layer& layer, Random& random);

    // A two-tone pea whistle: tones near 2.7 and 3.2 kHz rattled by the pea at about 30 Hz, with a breathy
    // attack; long blasts swell and fall at their end.
    static std::vector<float> Whistle(double seconds, Random& random);
    // A crowd's cheer: many voices in the 300 Hz to 3 kHz band swelling in and dying away; a big one is
    // longer, wider and carries hand claps.
    static std::vector<float> Cheer(double seconds, bool big, Random& random);
    // A crowd's groan: a falling "oh" of voices, formants sliding down.
    static std::vector<float> Groan(double seconds, Random& random);
    // The tense crowd: a bright, fluttering band of voices, looping seamlessly.
    static std::vector<float> Tension(double seconds, Random& random);

    // The share of a signal's energy above a frequency (an eighth-order high-pass at that frequency).
    static double ShareAbove(std::span<const float> samples, double hz);
    static double Rms(std::span<const float> samples);
};

} // namespace Dodgeball
