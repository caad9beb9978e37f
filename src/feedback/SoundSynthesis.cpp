// SoundSynthesis: filters, the small-speaker layer, the whistle, the crowd's cheers, groan and tension.
#include "feedback/SoundSynthesis.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A second-order section (the usual audio cookbook forms), run sample by sample.
struct Biquad {
    double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
    double Z1 = 0, Z2 = 0;

    double Run(double x) {
        const double y = B0 * x + Z1;
        Z1 = B1 * x - A1 * y + Z2;
        Z2 = B2 * x - A2 * y;
        return y;
    }
    static Biquad Make(double b0, double b1, double b2, double a0, double a1, double a2) {
        Biquad f;
        f.B0 = b0 / a0, f.B1 = b1 / a0, f.B2 = b2 / a0, f.A1 = a1 / a0, f.A2 = a2 / a0;
        return f;
    }
    // Unity gain at the centre frequency.
    static Biquad BandPass(double hz, double q) {
        const double w = 2 * Pi * hz / SoundSynthesis::RateHz, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return Make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad HighPass(double hz, double q) {
        const double w = 2 * Pi * hz / SoundSynthesis::RateHz, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return Make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad LowPass(double hz, double q) {
        const double w = 2 * Pi * hz / SoundSynthesis::RateHz, alpha = std::sin(w) / (2 * q), c = std::cos(w);
        return Make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

double Noise(Random& random) {
    return 2.0 * random.NextDouble() - 1.0;
}

// White noise of n samples.
std::vector<double> WhiteNoise(int n, Random& random) {
    std::vector<double> out(static_cast<size_t>(n));
    for (double& x : out)
        x = Noise(random);
    return out;
}

// Filters a signal in place. Circular: the filter runs over it once to settle and a second time for the output,
// so a looping signal's end flows into its start.
void Filter(std::vector<double>& signal, Biquad filter, bool circular) {
    if (circular)
        for (double x : signal)
            filter.Run(x);
    for (double& x : signal)
        x = filter.Run(x);
}

std::vector<double> Band(const std::vector<double>& source, double hz, double q, bool circular) {
    std::vector<double> out = source;
    Filter(out, Biquad::BandPass(hz, q), circular);
    Filter(out, Biquad::BandPass(hz, q), circular);
    return out;
}

double RmsOf(const std::vector<double>& s) {
    double sum = 0;
    for (double x : s)
        sum += x * x;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

void NormaliseRms(std::vector<double>& s) {
    const double rms = RmsOf(s);
    if (rms > 0)
        for (double& x : s)
            x /= rms;
}

// Scales to a peak of 0.7, the level the swept-tone clips reach at most.
std::vector<float> ToClip(const std::vector<double>& s) {
    double peak = 0;
    for (double x : s)
        peak = std::max(peak, std::fabs(x));
    const double scale = peak > 0 ? 0.7 / peak : 0.0;
    std::vector<float> out(s.size());
    for (size_t k = 0; k < s.size(); ++k)
        out[k] = static_cast<float>(s[k] * scale);
    return out;
}

// A phase kept within one turn, where the sine is quickest and exact.
double Wrap(double phase) {
    return phase >= 2 * Pi ? phase - 2 * Pi : phase;
}

double SmoothStep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// A slowly wandering level in [0, 1]: noise through a steep low-pass near hz, rescaled.
std::vector<double> Wander(int n, double hz, Random& random, bool circular) {
    std::vector<double> w = WhiteNoise(n, random);
    Filter(w, Biquad::LowPass(hz, 0.7), circular);
    Filter(w, Biquad::LowPass(hz, 0.7), circular);
    NormaliseRms(w);
    for (double& x : w)
        x = std::clamp(0.5 + 0.3 * x, 0.0, 1.0);
    return w;
}

int Samples(double seconds) {
    return std::max(1, static_cast<int>(std::ceil(seconds * SoundSynthesis::RateHz - 1e-6)));
}

} // namespace

// ---- Measures --------------------------------------------------------------------------------------------

double SoundSynthesis::Rms(std::span<const float> samples) {
    double sum = 0;
    for (float x : samples)
        sum += static_cast<double>(x) * x;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double SoundSynthesis::ShareAbove(std::span<const float> samples, double hz) {
    // Eighth-order Butterworth high-pass as four sections: steep enough that a sweep just under the
    // frequency does not count as above it.
    Biquad a = Biquad::HighPass(hz, 0.5098), b = Biquad::HighPass(hz, 0.6013), c = Biquad::HighPass(hz, 0.9000),
           d = Biquad::HighPass(hz, 2.5629);
    double total = 0, above = 0;
    for (float x : samples) {
        const double y = d.Run(c.Run(b.Run(a.Run(x))));
        total += static_cast<double>(x) * x;
        above += y * y;
    }
    return total > 0 ? above / total : 0.0;
}

// ---- The small-speaker layer -----------------------------------------------------------------------------

void SoundSynthesis::Brighten(std::vector<float>& samples, double startHz, double finishHz, bool loop,
                              Envelope envelope, const Layer& layer, Random& random) {
    const int n = static_cast<int>(samples.size());
    // The filter's slope still counts some of a sweep just under its corner, so the share is measured a
    // little higher up: what is counted above there truly lies above SmallSpeakerHz.
    const double measuredAt = 1.2 * SmallSpeakerHz;
    if (n == 0 || ShareAbove(samples, measuredAt) >= TargetShareAbove) return;
    std::vector<double> upper(static_cast<size_t>(n), 0.0);
    auto add = [&](std::vector<double> part, double weight) {
        NormaliseRms(part);
        for (int k = 0; k < n; ++k)
            upper[k] += weight * part[k];
    };
    if (layer.Harmonics > 0) {
        // The sweep's own overtones: the ear rebuilds the missing low fundamental from them.
        std::vector<double> h(static_cast<size_t>(n));
        double phase = 0;
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            phase += 2 * Pi * (startHz + (finishHz - startHz) * t) / RateHz;
            const double c = 2 * std::cos(phase);
            double previous = std::sin(phase), current = c * previous, sum = current / 2;
            for (int m = 3; m <= 5; ++m) {
                const double next = c * current - previous;
                previous = current, current = next;
                sum += current / m;
            }
            h[k] = sum * envelope(k, n, loop);
        }
        add(std::move(h), layer.Harmonics);
    }
    if (layer.Click > 0) {
        // The contact itself: a short band of noise over the clip's attack.
        std::vector<double> c = WhiteNoise(n, random);
        Filter(c, Biquad::HighPass(1000, 0.7), false);
        Filter(c, Biquad::LowPass(4000, 0.7), false);
        for (int k = 0; k < n; ++k) {
            const double seconds = static_cast<double>(k) / RateHz;
            c[k] *= std::min(1.0, 55.0 * k / n) * std::exp(-seconds / layer.ClickSeconds);
        }
        add(std::move(c), layer.Click);
    }
    if (layer.Voices > 0) {
        // Voices in the band a speaker carries, swelling a few times per loop (whole cycles, so it wraps).
        const std::vector<double> white = WhiteNoise(n, random);
        std::vector<double> v = Band(white, 600, 0.9, loop);
        const std::vector<double> high = Band(white, 1500, 1.1, loop);
        const double cycles = std::max(1.0, std::round(1.7 * n / RateHz));
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / n;
            v[k] = (v[k] + 0.5 * high[k]) * (0.8 + 0.2 * std::sin(2 * Pi * cycles * t)) * envelope(k, n, loop);
        }
        add(std::move(v), layer.Voices);
    }
    const double baseRms = Rms(samples);
    std::vector<float> mixed(samples.size());
    auto mixAt = [&](double gain) {
        for (int k = 0; k < n; ++k)
            mixed[k] = static_cast<float>(samples[k] + gain * baseRms * upper[k]);
        return ShareAbove(mixed, measuredAt);
    };
    // Just enough layer: the share grows with the layer's gain, so halve the interval until it is met.
    double low = 0.0, high = 8.0;
    if (mixAt(high) < TargetShareAbove) low = high;
    for (int i = 0; i < 14 && low < high; ++i) {
        const double middle = 0.5 * (low + high);
        (mixAt(middle) >= TargetShareAbove ? high : low) = middle;
    }
    mixAt(high);
    const double scale = Rms(mixed) > 0 ? baseRms / Rms(mixed) : 1.0;
    for (int k = 0; k < n; ++k)
        samples[k] = static_cast<float>(mixed[k] * scale);
}

// ---- Whistle ---------------------------------------------------------------------------------------------

std::vector<float> SoundSynthesis::Whistle(double seconds, Random& random) {
    const int n = Samples(seconds);
    const double trillHz = 28.0 + 6.0 * random.NextDouble();
    const double pitch = 1.0 + 0.03 * (random.NextDouble() - 0.5);
    std::vector<double> breath = WhiteNoise(n, random);
    Filter(breath, Biquad::BandPass(3000, 1.2), false);
    NormaliseRms(breath);
    const bool longBlast = seconds > 0.7;
    std::vector<double> s(static_cast<size_t>(n));
    double phaseLow = 0, phaseHigh = 0, trill = 0;
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / RateHz;
        const double left = seconds - t;
        // The pea rattles: the trill wobbles both pitch and level.
        trill = Wrap(trill + 2 * Pi * trillHz / RateHz);
        const double rattle = std::sin(trill) + 0.3 * std::sin(2 * trill + 0.7);
        const double rise = longBlast ? 0.985 + 0.015 * SmoothStep(t / 0.12) : 1.0;
        const double wobble = 1.0 + 0.022 * rattle;
        phaseLow = Wrap(phaseLow + 2 * Pi * 2700.0 * pitch * rise * wobble / RateHz);
        phaseHigh = Wrap(phaseHigh + 2 * Pi * 3220.0 * pitch * rise * wobble / RateHz);
        const double tone = 0.62 * std::sin(phaseLow) + 0.38 * std::sin(phaseHigh);
        const double level = 0.78 + 0.22 * rattle / 1.3;
        const double attack = SmoothStep(t / 0.018);
        const double release = SmoothStep(left / (longBlast ? 0.14 : 0.05));
        const double swell = longBlast ? 0.8 + 0.2 * SmoothStep(t / 0.35) : 1.0;
        // A breathy chiff at the start, then a little air under the tone.
        const double air = 0.12 + 0.5 * std::exp(-t / 0.02);
        s[k] = (tone * level + air * 0.35 * breath[k]) * attack * release * swell;
    }
    return ToClip(s);
}

// ---- Crowd -----------------------------------------------------------------------------------------------

std::vector<float> SoundSynthesis::Cheer(double seconds, bool big, Random& random) {
    const int n = Samples(seconds);
    const std::vector<double> white = WhiteNoise(n, random);
    // Three bands of voices, each rising and falling on its own.
    struct BandSpec {
        double Hz, Q, Weight;
    };
    const BandSpec bands[] = {{520, 1.1, 1.0}, {1150, 1.3, 0.85}, {2500, 1.6, 0.5}};
    std::vector<double> s(static_cast<size_t>(n), 0.0);
    for (const BandSpec& b : bands) {
        std::vector<double> band = Band(white, b.Hz, b.Q, false);
        NormaliseRms(band);
        const std::vector<double> level = Wander(n, 5.0, random, false);
        for (int k = 0; k < n; ++k)
            s[k] += b.Weight * band[k] * (0.45 + level[k]);
    }
    // Shouts: a few voices of their own, each a vowel-like tone with vibrato for part of the cheer.
    const int shouts = big ? 14 : 7;
    for (int v = 0; v < shouts; ++v) {
        const double f0 = 330 + 380 * random.NextDouble();
        const double from = 0.05 + 0.35 * random.NextDouble() * seconds;
        const double length = (0.3 + 0.4 * random.NextDouble()) * seconds;
        const double vibrato = 4.5 + 2 * random.NextDouble();
        const double slide = 1.0 + 0.12 * random.NextDouble();
        double phase = 0, f = f0, window = 0;
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / RateHz;
            const double u = (t - from) / length;
            if (u < 0 || u > 1) continue;
            if (k % 32 == 0 || window == 0) {
                // Pitch and level move slowly: renewed every 1.5 ms.
                f = f0 * (slide - (slide - 1) * u) * (1 + 0.015 * std::sin(2 * Pi * vibrato * t));
                window = std::max(std::sin(Pi * u), 1e-9);
            }
            phase = Wrap(phase + 2 * Pi * f / RateHz);
            // sin 2x = 2 sin x cos x, sin 3x = sin x (3 - 4 sin^2 x).
            const double sine = std::sin(phase), cosine = std::cos(phase);
            s[k] += 0.16 * window * (sine + sine * cosine + 0.25 * sine * (3 - 4 * sine * sine));
        }
    }
    if (big) {
        // Hand claps: short bright bursts scattered at random, about twenty-five a second.
        std::vector<double> claps(static_cast<size_t>(n), 0.0);
        double next = 0.08;
        while (next < seconds * 0.85) {
            const int start = static_cast<int>(next * RateHz);
            const double strength = 0.5 + 0.5 * random.NextDouble();
            for (int k = start; k < std::min(n, start + RateHz / 60); ++k)
                claps[k] += strength * Noise(random) * std::exp(-(k - start) / (0.004 * RateHz));
            next += 0.04 * (0.3 + 1.4 * random.NextDouble());
        }
        Filter(claps, Biquad::BandPass(1800, 0.8), false);
        NormaliseRms(claps);
        for (int k = 0; k < n; ++k)
            s[k] += 0.45 * claps[k];
    }
    // Quick to rise (a roar quicker still), a short hold, then a long fall.
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / RateHz;
        const double hold = 0.35 * seconds;
        const double fall = t < hold ? 1.0 : std::exp(-(t - hold) / (0.22 * seconds));
        s[k] *= SmoothStep(t / (big ? 0.1 : 0.16)) * fall * SmoothStep((seconds - t) / 0.05);
    }
    return ToClip(s);
}

std::vector<float> SoundSynthesis::Groan(double seconds, Random& random) {
    const int n = Samples(seconds);
    // Six voices, each a buzz of harmonics on a falling pitch, shaped by an "oh" whose formants slide down.
    std::vector<double> buzz(static_cast<size_t>(n), 0.0);
    for (int v = 0; v < 6; ++v) {
        const double f0 = 150 + 90 * random.NextDouble();
        const double delay = 0.08 * random.NextDouble() * seconds;
        double phase = 0;
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / RateHz;
            if (t < delay) continue;
            phase = Wrap(phase + 2 * Pi * f0 * (1.0 - 0.16 * t / seconds) / RateHz);
            // Ten harmonics falling as 1/m, each from the two before it: sin(m x) = 2 cos x sin((m-1) x) - ...
            const double c = 2 * std::cos(phase);
            double previous = 0, current = std::sin(phase), sum = current;
            for (int m = 2; m <= 10; ++m) {
                const double next = c * current - previous;
                previous = current, current = next;
                sum += current / m;
            }
            buzz[k] += sum * SmoothStep((t - delay) / 0.12);
        }
    }
    const std::vector<double> breath = WhiteNoise(n, random);
    std::vector<double> s(static_cast<size_t>(n), 0.0);
    Biquad f1 = Biquad::BandPass(560, 2.0), f2 = Biquad::BandPass(950, 2.5);
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        if (k % 64 == 0) {
            // Slide the formants, keeping the filters' state.
            const Biquad a = Biquad::BandPass(560 - 150 * t, 2.0), b = Biquad::BandPass(950 - 180 * t, 2.5);
            f1.B0 = a.B0, f1.B1 = a.B1, f1.B2 = a.B2, f1.A1 = a.A1, f1.A2 = a.A2;
            f2.B0 = b.B0, f2.B1 = b.B1, f2.B2 = b.B2, f2.A1 = b.A1, f2.A2 = b.A2;
        }
        const double x = buzz[k] + 0.6 * breath[k];
        s[k] = f1.Run(x) + 0.7 * f2.Run(x);
    }
    Filter(s, Biquad::HighPass(260, 0.7), false);
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / RateHz;
        s[k] *= SmoothStep(t / 0.15) * std::pow(1.0 - static_cast<double>(k) / n, 1.3);
    }
    return ToClip(s);
}

std::vector<float> SoundSynthesis::Tension(double seconds, Random& random) {
    const int n = Samples(seconds);
    const std::vector<double> white = WhiteNoise(n, random);
    std::vector<double> low = Band(white, 2000, 1.0, true);
    std::vector<double> high = Band(white, 3400, 1.4, true);
    NormaliseRms(low);
    NormaliseRms(high);
    // A nervous flutter and a slower heave, both whole cycles over the loop.
    const double flutter = std::max(1.0, std::round(6.0 * seconds));
    const double heave = std::max(1.0, std::round(0.75 * seconds));
    std::vector<double> s(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / n;
        s[k] = (low[k] + 0.6 * high[k]) * (0.78 + 0.22 * std::sin(2 * Pi * flutter * t)) *
               (0.85 + 0.15 * std::sin(2 * Pi * heave * t));
    }
    return ToClip(s);
}

} // namespace Dodgeball
