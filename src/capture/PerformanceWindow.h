#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// The bookkeeping of the capture's frame-time window: which frames count, the samples in milliseconds, the
// frames and seconds per live-player count, and the native frame-timing readings. Plain state fed once per frame,
// so it can be driven without a scene.
class PerformanceWindow {
public:
    static constexpr int SampleCapacity = 1800;
    static constexpr int LivePlayerBuckets = 13; // 0..12 live players
    static constexpr int TimingEverySamples = 20;
    static constexpr int TimingMinimumContinuousFrames = 5;
    static constexpr const char* TimingWarning = "Optional native frame timing unavailable: ";

    // A window of windowSeconds active seconds, given up windowSeconds x deadlineFactor real seconds after Begin.
    explicit PerformanceWindow(double windowSeconds = 20.0, double deadlineFactor = 4.5);

    // Starts measuring at real time now (seconds).
    void Begin(double now, std::string difficulty);

    // One frame at real time now. active: the game is in live play (a match session, rules present, phase
    // Playing, no ball reset pending, neither the game nor the application paused, the application focused).
    // lifecycleInterrupted is the component's pause/focus flag; a sampled-or-excluded frame consumes it.
    void Frame(double now, bool active, bool& lifecycleInterrupted, int livePlayers);

    // True once the window is full or its deadline has passed.
    bool Finished(double now) const;

    // The samples sorted ascending (done once, for the report).
    void SortSamples();

    double WindowSeconds() const { return windowSeconds; }
    double WallStart() const { return wallStart; }
    const std::string& Difficulty() const { return difficulty; }
    const std::vector<float>& SamplesMilliseconds() const { return samples; }
    int SampledFrames() const { return static_cast<int>(samples.size()); }
    double ActiveSeconds() const { return elapsed; }
    int ExcludedFrames() const { return excluded; }
    int InactiveFrames() const { return inactive; }
    bool CompletedWindow() const { return elapsed >= windowSeconds; }
    // Over the sampled frames; both 0 when nothing was sampled.
    int MinimumLivePlayers() const { return samples.empty() ? 0 : minimumLive; }
    int MaximumLivePlayers() const { return samples.empty() ? 0 : maximumLive; }
    const std::array<int, LivePlayerBuckets>& FramesByLivePlayers() const { return framesByLive; }
    const std::array<double, LivePlayerBuckets>& SecondsByLivePlayers() const { return secondsByLive; }

    bool FrameTimingAvailable() const { return cpuSamples > 0; }
    bool GpuTimingAvailable() const { return gpuSamples > 0; }
    double AverageCpuMilliseconds() const { return cpuSamples > 0 ? cpuSum / cpuSamples : 0.0; }
    double AverageGpuMilliseconds() const { return gpuSamples > 0 ? gpuSum / gpuSamples : 0.0; }
    int TimingSamples() const { return timingSamples; }
    bool TimingEnabled() const { return timingEnabled; }

private:
    void ReadFrameTiming();

    double windowSeconds;
    double deadlineFactor;
    std::string difficulty;
    std::array<int, LivePlayerBuckets> framesByLive{};
    std::array<double, LivePlayerBuckets> secondsByLive{};
    std::vector<float> samples;
    double wallStart = 0.0;
    double previousFrame = 0.0;
    std::uint64_t lastTimingTimestamp = 0;
    bool anyTimingAccepted = false; // the last accepted timestamp starts below every reading
    double elapsed = 0.0;
    double cpuSum = 0.0, gpuSum = 0.0;
    int cpuSamples = 0, gpuSamples = 0, timingSamples = 0;
    int excluded = 0, inactive = 0, continuousActive = 0;
    int minimumLive = 12, maximumLive = 0;
    bool skipNextActiveFrame = true;
    bool timingEnabled = true;
};

} // namespace Dodgeball
