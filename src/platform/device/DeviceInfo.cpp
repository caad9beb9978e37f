/*
 * Keeps one process-wide record of device facts that setters fill and getters read back. Two
 * answers bypass it: the platform name is fixed at build time, and the memory figure is read from
 * the system on each call. Reset replaces the whole record, so tests can start from known values.
 */
#include "platform/device/DeviceInfo.h"

#include <cmath>
#include <fstream>
#include <utility>

#if defined(__linux__) || defined(__ANDROID__)
#include <unistd.h>
#endif

namespace Dodgeball {

namespace {

// These initialisers are the defaults that Reset brings back, so a new field needs its default
// here.
struct State {
    std::string EngineVersion = DeviceInfo::DefaultEngineVersion;
    std::string ApplicationVersion = DeviceInfo::DefaultApplicationVersion;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    DeviceInfo::Rect SafeArea;
    std::uint32_t RefreshNumerator = 0;
    std::uint32_t RefreshDenominator = 0;
    int TargetFrameRate = DeviceInfo::DefaultTargetFrameRate;
    bool ComputeShaders = false;
    DeviceInfo::FrameTimingSource FrameTiming;
};

// The record is built on the first call, so it also works from another file's static initialiser.
State& Current() {
    static State state;
    return state;
}

} // namespace

// Android must be tested before Linux, because Android compilers define __linux__ as well.
const char* DeviceInfo::PlatformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__EMSCRIPTEN__)
    return "Web";
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}

// Returns a reference to the live string, so a later SetEngineVersion or Reset changes what the
// caller sees.
const std::string& DeviceInfo::EngineVersion() {
    return Current().EngineVersion;
}
void DeviceInfo::SetEngineVersion(std::string version) {
    Current().EngineVersion = std::move(version);
}
const std::string& DeviceInfo::ApplicationVersion() {
    return Current().ApplicationVersion;
}

void DeviceInfo::SetScreen(int width, int height) {
    SetScreen(width, height, Rect{});
}

// Negative sizes are stored as 0. SetScreen(1080, 1920) passes an empty Rect and so ends with the
// safe area {0, 0, 1080, 1920}.
void DeviceInfo::SetScreen(int width, int height, Rect safeArea) {
    State& s = Current();
    s.ScreenWidth = width > 0 ? width : 0;
    s.ScreenHeight = height > 0 ? height : 0;
    // Written as negated comparisons so that a NaN width or height also falls back to the whole
    // screen.
    if (!(safeArea.Width > 0.0f) || !(safeArea.Height > 0.0f))
        safeArea = Rect{0.0f, 0.0f, static_cast<float>(s.ScreenWidth), static_cast<float>(s.ScreenHeight)};
    s.SafeArea = safeArea;
}

int DeviceInfo::ScreenWidth() {
    return Current().ScreenWidth;
}
int DeviceInfo::ScreenHeight() {
    return Current().ScreenHeight;
}
DeviceInfo::Rect DeviceInfo::SafeArea() {
    return Current().SafeArea;
}

void DeviceInfo::SetRefreshRate(std::uint32_t numerator, std::uint32_t denominator) {
    Current().RefreshNumerator = numerator;
    Current().RefreshDenominator = denominator;
}

double DeviceInfo::RefreshRateHz() {
    const State& s = Current();
    if (s.RefreshDenominator == 0) return 0.0;
    // Dividing as doubles keeps fractional rates: 60000 over 1001 gives about 59.94, where integer
    // division would give 59.
    const double hz = static_cast<double>(s.RefreshNumerator) / static_cast<double>(s.RefreshDenominator);
    return std::isfinite(hz) ? hz : 0.0;
}

int DeviceInfo::TargetFrameRate() {
    return Current().TargetFrameRate;
}
void DeviceInfo::SetTargetFrameRate(int framesPerSecond) {
    Current().TargetFrameRate = framesPerSecond;
}

std::uint64_t DeviceInfo::AllocatedMemoryBytes() {
#if defined(__linux__) || defined(__ANDROID__)
    // statm: total program size, then resident pages.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    // The kernel counts pages, not bytes: 2560 resident pages of 4096 bytes make 10485760.
    return page > 0 ? resident * static_cast<std::uint64_t>(page) : 0;
#else
    return 0;
#endif
}

bool DeviceInfo::SupportsComputeShaders() {
    return Current().ComputeShaders;
}
void DeviceInfo::SetSupportsComputeShaders(bool value) {
    Current().ComputeShaders = value;
}

void DeviceInfo::SetFrameTimingSource(FrameTimingSource source) {
    Current().FrameTiming = std::move(source);
}
bool DeviceInfo::FrameTimingEnabled() {
    return static_cast<bool>(Current().FrameTiming);
}

bool DeviceInfo::LatestFrameTiming(FrameTiming& out) {
    const auto& source = Current().FrameTiming;
    // The first test matters because calling an empty std::function throws; without a source, out
    // is left untouched.
    return source && source(out);
}

// This also uninstalls the frame timing source and sets the screen size back to 0 x 0.
void DeviceInfo::Reset() {
    Current() = State{};
}

} // namespace Dodgeball
