#pragma once
// Measures for sound tests: RMS and peak in dBFS, and band energies from a plain radix-2 FFT.
#include <algorithm>
#include <cmath>
#include <complex>
#include <span>
#include <vector>

namespace Dodgeball::Spectrum {

constexpr double Pi = 3.14159265358979323846;

inline double Db(double linear) {
    return 20.0 * std::log10(std::max(linear, 1e-12));
}

inline double Rms(std::span<const float> s) {
    double sum = 0;
    for (float x : s)
        sum += static_cast<double>(x) * x;
    return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

inline double Peak(std::span<const float> s) {
    double peak = 0;
    for (float x : s)
        peak = std::max(peak, static_cast<double>(std::fabs(x)));
    return peak;
}

// In-place iterative FFT; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * Pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
                u *= w;
            }
        }
    }
}

// The power spectrum of a signal zero-padded to a power of two (optionally Hann-windowed), bin k at
// k * rate / size Hz.
struct Power {
    std::vector<double> Bins;
    double BinHz = 0;

    double Between(double lowHz, double highHz) const {
        double sum = 0;
        for (size_t k = 0; k < Bins.size(); ++k) {
            const double hz = static_cast<double>(k) * BinHz;
            if (hz >= lowHz && hz < highHz) sum += Bins[k];
        }
        return sum;
    }
    double Total() const { return Between(0, 1e12); }
};

inline Power PowerOf(std::span<const float> s, int rateHz, bool hann = false) {
    size_t n = 1;
    while (n < s.size())
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < s.size(); ++i) {
        const double w = hann ? 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(i) / (s.size() - 1)) : 1.0;
        a[i] = s[i] * w;
    }
    Fft(a);
    Power p;
    p.BinHz = static_cast<double>(rateHz) / static_cast<double>(n);
    p.Bins.resize(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k)
        p.Bins[k] = std::norm(a[k]) * (k == 0 || k == n / 2 ? 1.0 : 2.0);
    return p;
}

// The share of a signal's energy at or above hz.
inline double ShareAbove(std::span<const float> s, int rateHz, double hz) {
    const Power p = PowerOf(s, rateHz);
    const double total = p.Total();
    return total > 0 ? p.Between(hz, 1e12) / total : 0.0;
}

} // namespace Dodgeball::Spectrum
