// The frame-time window of the device capture: frame classification, samples, live-player buckets, native timing.
#include "capture/PerformanceWindow.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace Dodgeball {

PerformanceWindow::PerformanceWindow(double windowSeconds, double deadlineFactor)
    : windowSeconds(windowSeconds), deadlineFactor(deadlineFactor) {}

void PerformanceWindow::Begin(double now, std::string difficultyName) {
    difficulty = std::move(difficultyName);
    // Room for the whole window at up to 120 frames per second, so the frames being measured do not allocate.
    samples.clear();
    // The default 20 s window reserves 2400 slots; the 1800 floor takes over below 15 s, and a
    // negative length counts as 0.
    samples.reserve(
        std::max<std::size_t>(SampleCapacity, static_cast<std::size_t>(std::max(windowSeconds, 0.0) * 120.0)));
    wallStart = now;
    previousFrame = now;
}

void PerformanceWindow::Frame(double now, bool active, bool& lifecycleInterrupted, int livePlayers) {
    const double interval = now - previousFrame;
    // Moves on even for frames that are not sampled, so an interval reaches back one call at most,
    // not over a whole pause.
    previousFrame = now;
    if (!active) {
        ++inactive;
        continuousActive = 0;
        // This flag also starts out true, so the very first active frame is excluded like one
        // after a break.
        skipNextActiveFrame = true;
        return;
    }
    // The first live frame after a break carries the break in its interval.
    if (skipNextActiveFrame || lifecycleInterrupted) {
        ++excluded;
        continuousActive = 0;
        skipNextActiveFrame = false;
        lifecycleInterrupted = false;
        return;
    }
    // The negated comparison also catches NaN, besides a clock that stood still or ran backwards;
    // isfinite rejects infinity.
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        ++excluded;
        continuousActive = 0;
        return;
    }
    elapsed += interval;
    minimumLive = std::min(minimumLive, livePlayers);
    maximumLive = std::max(maximumLive, livePlayers);
    samples.push_back(static_cast<float>(interval * 1000.0));
    // Counts above 12 share the last bucket, while the minimum and maximum keep the raw value.
    const int bucket = std::clamp(livePlayers, 0, LivePlayerBuckets - 1);
    ++framesByLive[bucket];
    secondsByLive[bucket] += interval;
    ++continuousActive;
    // With a break after sample 18, sample 20 is only the second in a row, so the next reading
    // waits for sample 40.
    if (timingEnabled && samples.size() % TimingEverySamples == 0 && continuousActive >= TimingMinimumContinuousFrames)
        ReadFrameTiming();
}

void PerformanceWindow::ReadFrameTiming() {
    try {
        if (!DeviceInfo::FrameTimingEnabled()) {
            timingEnabled = false;
            return;
        }
        DeviceInfo::FrameTiming timing;
        if (!DeviceInfo::LatestFrameTiming(timing)) return;
        // A repeated or older timestamp is a reading already counted; a timestamp of 0 cannot be
        // compared and is accepted.
        if (timing.FrameStartTimestamp != 0 && anyTimingAccepted && timing.FrameStartTimestamp <= lastTimingTimestamp)
            return;
        lastTimingTimestamp = timing.FrameStartTimestamp;
        anyTimingAccepted = true;
        ++timingSamples;
        // A reading without a positive time still counts in timingSamples but stays out of the
        // average.
        if (timing.CpuFrameMilliseconds > 0.0) {
            cpuSum += timing.CpuFrameMilliseconds;
            ++cpuSamples;
        }
        if (timing.GpuFrameMilliseconds > 0.0) {
            gpuSum += timing.GpuFrameMilliseconds;
            ++gpuSamples;
        }
    } catch (const std::exception& e) {
        // Frame sampling goes on without native timing, and the warning is logged once because no
        // further reading is tried.
        timingEnabled = false;
        Log::Warning(std::string(TimingWarning) + e.what());
    }
}

bool PerformanceWindow::Finished(double now) const {
    // With the defaults, 20 active seconds or 90 real seconds end the window, so a long pause
    // cannot hold it open.
    return elapsed >= windowSeconds || now - wallStart >= windowSeconds * deadlineFactor;
}

void PerformanceWindow::SortSamples() {
    std::sort(samples.begin(), samples.end());
}

} // namespace Dodgeball
