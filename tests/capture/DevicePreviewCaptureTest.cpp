// The capture's pure parts: percentiles, the opt-in value, timestamps, the frame-time window's bookkeeping and
// the records' JSON (keys, order, no NaN).
#include "capture/DevicePreviewCapture.h"
#include "capture/PerformanceWindow.h"

#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Dodgeball;

namespace {

// Clears the process-wide DeviceInfo both before and after a test. Clearing first gives a known
// start whatever ran earlier; clearing afterwards keeps a fake screen, refresh rate or
// frame-timing source from reaching the next test.
struct DeviceInfoReset {
    DeviceInfoReset() { DeviceInfo::Reset(); }
    ~DeviceInfoReset() { DeviceInfo::Reset(); }
};

// The expected values follow from index = fraction * (count - 1), rounded half to even and kept
// inside the list. With five values, 0.95 gives 0.95 * 4 = 3.8, so index 4, the value 5. A NaN
// fraction yields the first value.
TEST(Percentile, IndexRoundsHalvesToEvenAndClamps) {
    const std::vector<float> two{10.0f, 20.0f};
    const std::vector<float> five{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    const std::vector<float> four{1.0f, 2.0f, 3.0f, 4.0f};
    struct Case {
        // A pointer, so several rows share one list; the lists must be declared before the table
        // and outlive it.
        const std::vector<float>* Values;
        double Fraction;
        float Expected;
    };
    const Case cases[] = {
        {&two, 0.5, 10.0f},   // index 0.5 rounds to even 0
        {&four, 0.5, 3.0f},   // index 1.5 rounds to even 2
        {&five, 0.5, 3.0f},   // index 2
        {&five, 0.95, 5.0f},  // index 3.8 rounds to 4
        {&five, 0.625, 3.0f}, // index 2.5 rounds to even 2
        {&five, 0.0, 1.0f},
        {&five, 1.0, 5.0f},
        {&five, -1.0, 1.0f}, // clamped
        {&five, 7.0, 5.0f},  // clamped
        {&five, std::numeric_limits<double>::quiet_NaN(), 1.0f},
    };
    // Exact equality is right here because the result is one of the stored samples, never a blend
    // of two neighbours.
    for (const Case& c : cases)
        EXPECT_EQ(DevicePreviewCapture::Percentile(*c.Values, c.Fraction), c.Expected) << c.Fraction;
    // An empty list has no index to clamp to, so the answer is 0.
    EXPECT_EQ(DevicePreviewCapture::Percentile({}, 0.5), 0.0f);
}

// The text must match character for character: a surrounding space, a leading zero or another word
// for yes leaves the match unrequested. Null counts as not requested too.
TEST(DevicePreviewCaptureSetting, OnlyExactlyOneRequestsTheMatch) {
    EXPECT_TRUE(DevicePreviewCapture::IsExplicitStartValue("1"));
    for (const char* value : {"true", " 1", "1 ", "01", "", "yes", "2"})
        EXPECT_FALSE(DevicePreviewCapture::IsExplicitStartValue(value)) << '"' << value << '"';
    EXPECT_FALSE(DevicePreviewCapture::IsExplicitStartValue(nullptr));
}

TEST(DevicePreviewCaptureSetting, TimestampsAreUtcWithSevenFractionalDigits) {
    using namespace std::chrono;
    // 2026-01-01T12:00:00Z plus 1234567 ticks of 100 ns.
    const system_clock::time_point t = system_clock::time_point(seconds(1767268800)) + microseconds(123456) +
                                       duration_cast<system_clock::duration>(nanoseconds(700));
    // 123456 microseconds are 1234560 ticks of 100 ns and the 700 ns add 7 more, which gives the
    // seven digits 1234567.
    EXPECT_EQ(DevicePreviewCapture::UtcTimestamp(t), "2026-01-01T12:00:00.1234567Z");
    // A whole second still prints all seven digits, so every timestamp checked here has the same
    // width.
    EXPECT_EQ(DevicePreviewCapture::UtcTimestamp(system_clock::time_point(seconds(0))), "1970-01-01T00:00:00.0000000Z");
}

// ---- Frame-time window ------------------------------------------------------------------------------------

struct Window : ::testing::Test {
    // Declared first, so it is built before the window and destroyed after it. Its destructor also
    // drops a frame-timing source whose lambda refers to a test's local variables, before the next
    // test can call it.
    DeviceInfoReset reset;
    // One second of sampled play fills this window; 4.5 seconds of real time after Begin end it
    // regardless of how much was sampled.
    PerformanceWindow window{1.0, 4.5};
    // Handed to the window by reference. A test sets it to announce an interruption, and the
    // window clears it when it excludes the frame that carries it.
    bool interrupted = false;
    // The clock starts at 10 rather than 0, so a window that measured its deadline from zero
    // instead of from Begin would already be over.
    double now = 10.0;

    // Moves the clock on first and then reports the new absolute time. The window works out the
    // interval itself from successive times, so a test that skips this helper must pass growing
    // times of its own.
    void Frame(double interval, bool active = true, int live = 12) {
        now += interval;
        window.Frame(now, active, interrupted, live);
    }
};

// Follows one window through each reason for leaving a frame out. Inactive frames and excluded
// frames have separate counters, and neither kind adds to the samples or to the active seconds.
TEST_F(Window, FirstLiveFrameAfterABreakOrNotificationIsExcludedNotSampled) {
    window.Begin(now, "Normal");
    Frame(0.016); // the very first live frame: excluded
    EXPECT_EQ(window.ExcludedFrames(), 1);
    Frame(0.016);
    Frame(0.016);
    EXPECT_EQ(window.SampledFrames(), 2);
    Frame(0.5, false); // pause, reset, another phase
    EXPECT_EQ(window.InactiveFrames(), 1);
    // The 0.4 seconds span the return from the break. As a sample they would show up as the
    // longest frame of the run, although no frame took that long to draw.
    Frame(0.4); // carries the break: excluded
    EXPECT_EQ(window.ExcludedFrames(), 2);
    interrupted = true; // a focus or pause notification
    Frame(0.016);
    EXPECT_EQ(window.ExcludedFrames(), 3);
    EXPECT_FALSE(interrupted) << "consumed by the excluded frame";
    // Only this frame is dropped: the 0.020 that follows is sampled at once, so a frame without
    // elapsed time does not count as a break.
    Frame(0.0); // no time passed: excluded
    EXPECT_EQ(window.ExcludedFrames(), 4);
    Frame(0.020);
    EXPECT_EQ(window.SampledFrames(), 3);
    // Three samples remain: 0.016 + 0.016 + 0.020 = 0.052. The 0.5 and 0.4 second gaps are not in
    // the sum.
    EXPECT_NEAR(window.ActiveSeconds(), 0.052, 1e-9);
    // Sorting puts the samples in ascending order, which makes the last one the longest frame.
    window.SortSamples();
    EXPECT_NEAR(window.SamplesMilliseconds().back(), 20.0f, 1e-3f);
}

// The index of a bucket is the number of live players itself. The frame's interval goes to the
// same bucket as its count, so both arrays must add up to the window's totals.
TEST_F(Window, BucketsByLivePlayersSumToTheSamplesAndClampAboveTwelve) {
    window.Begin(now, "Hard");
    // Excluded as the first live frame, so bucket 12 later holds 0.010 + 0.030 = 0.040 seconds in
    // two frames, and bucket 7 holds 0.020 + 0.040 = 0.060.
    Frame(0.016, true, 12);
    Frame(0.010, true, 12);
    Frame(0.020, true, 7);
    Frame(0.030, true, 15); // above 12: bucket 12
    Frame(0.040, true, 7);
    const auto& frames = window.FramesByLivePlayers();
    const auto& seconds = window.SecondsByLivePlayers();
    EXPECT_EQ(frames[12], 2);
    EXPECT_EQ(frames[7], 2);
    EXPECT_NEAR(seconds[12], 0.040, 1e-9);
    EXPECT_NEAR(seconds[7], 0.060, 1e-9);
    int sum = 0;
    double secondSum = 0.0;
    for (int i = 0; i < PerformanceWindow::LivePlayerBuckets; ++i) {
        sum += frames[i];
        secondSum += seconds[i];
    }
    EXPECT_EQ(sum, window.SampledFrames());
    EXPECT_NEAR(secondSum, window.ActiveSeconds(), 1e-9);
    // The bounds keep the count as it was reported: the maximum is 15 even though that frame was
    // filed under bucket 12.
    EXPECT_EQ(window.MinimumLivePlayers(), 7);
    EXPECT_EQ(window.MaximumLivePlayers(), 15);
}

// One inactive frame and one excluded frame, both with 12 live players. Neither may touch the
// bounds, which follow sampled frames only and read 0 when there are none.
TEST_F(Window, WithoutSamplesBothLivePlayerBoundsAreZero) {
    window.Begin(now, "Normal");
    Frame(0.016, false);
    Frame(0.016);
    EXPECT_EQ(window.SampledFrames(), 0);
    EXPECT_EQ(window.MinimumLivePlayers(), 0);
    EXPECT_EQ(window.MaximumLivePlayers(), 0);
}

// A window can end in two ways, and CompletedWindow tells them apart: it is true when enough play
// was sampled and false when only the deadline passed.
TEST_F(Window, EndsWhenFullOrAtItsRealTimeDeadline) {
    window.Begin(now, "Normal");
    Frame(0.1);
    // The frame before the loop is excluded, so these nine make 0.9 active seconds, short of the
    // one second needed.
    for (int i = 0; i < 9; ++i)
        Frame(0.1);
    EXPECT_FALSE(window.Finished(now));
    // The extra 0.0001 lifts the sum clearly past 1.0, so the result does not hang on how ten
    // additions of 0.1 round. Only about 1.1 real seconds have passed, so the deadline plays no
    // part.
    Frame(0.1001);
    EXPECT_TRUE(window.CompletedWindow());
    EXPECT_TRUE(window.Finished(now));

    PerformanceWindow idle(1.0, 4.5);
    idle.Begin(0.0, "Normal");
    bool flag = false;
    // No frame is active, so nothing is sampled and only real time counts. 4.4 is still inside the
    // limit; 4.5 is exactly on it and ends the window.
    idle.Frame(4.4, false, flag, 12);
    EXPECT_FALSE(idle.Finished(4.4));
    idle.Frame(4.5, false, flag, 12);
    EXPECT_TRUE(idle.Finished(4.5));
    EXPECT_FALSE(idle.CompletedWindow());
}

// A stub source scripts four readings. The first is new, the second repeats its timestamp, the
// third is new but has a GPU time of 0, and the fourth is new and complete.
TEST_F(Window, FrameTimingIsReadEveryTwentySamplesAndRepeatsAreRejected) {
    int reads = 0;
    std::uint64_t stamp = 100;
    DeviceInfo::SetFrameTimingSource([&](DeviceInfo::FrameTiming& t) {
        ++reads;
        // The stamps come out as 110, 110, 120 and 130. Only the branch for readings other than
        // the second advances the stamp.
        t.FrameStartTimestamp = reads == 2 ? stamp : stamp += 10; // the second reading repeats the first
        t.CpuFrameMilliseconds = 8.0;
        t.GpuFrameMilliseconds = reads == 3 ? 0.0 : 4.0;
        return true;
    });
    // The limit of 100 seconds cannot be reached by the 0.8 seconds sampled below, so the window
    // stays open for all four readings.
    window = PerformanceWindow(100.0, 4.5);
    window.Begin(now, "Normal");
    Frame(0.01); // excluded
    for (int i = 0; i < 80; ++i)
        Frame(0.01);
    // One excluded frame and 80 samples give a reading at samples 20, 40, 60 and 80.
    EXPECT_EQ(reads, 4);
    // Four readings less the repeated one.
    EXPECT_EQ(window.TimingSamples(), 3);
    EXPECT_TRUE(window.FrameTimingAvailable());
    EXPECT_TRUE(window.GpuTimingAvailable());
    EXPECT_DOUBLE_EQ(window.AverageCpuMilliseconds(), 8.0);
    // The reading with a GPU time of 0 is left out of this average: (4 + 4) / 2 = 4, where
    // counting it would give about 2.67. It still counts as a CPU sample.
    EXPECT_DOUBLE_EQ(window.AverageGpuMilliseconds(), 4.0);
}

// A source that is absent and one that throws must both switch timing off for the rest of the
// window, while frame sampling itself goes on without an exception reaching the caller.
TEST_F(Window, FrameTimingOffOrFailingStopsAsking) {
    window = PerformanceWindow(100.0, 4.5);
    window.Begin(now, "Normal");
    // 25 frames give 24 samples, enough to pass the twentieth, where the first reading falls due.
    for (int i = 0; i < 25; ++i)
        Frame(0.01);
    EXPECT_FALSE(window.TimingEnabled()) << "no frame-timing source on this platform";
    EXPECT_FALSE(window.FrameTimingAvailable());

    int reads = 0;
    // The return type is spelled out because the body only throws; without it the lambda would be
    // deduced to return void.
    DeviceInfo::SetFrameTimingSource([&](DeviceInfo::FrameTiming&) -> bool {
        ++reads;
        throw std::runtime_error("driver refused");
    });
    // Must exist before the frames run, since it can only collect warnings logged while it is
    // alive.
    Log::Capture log;
    PerformanceWindow failing(100.0, 4.5);
    failing.Begin(0.0, "Normal");
    bool flag = false;
    // 70 frames give 69 samples, so readings would fall due at 20, 40 and 60. The single read and
    // single warning below show that the first failure stopped the later attempts.
    for (int i = 1; i <= 70; ++i)
        failing.Frame(0.01 * i, true, flag, 12);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(failing.TimingEnabled());
    // An assertion rather than an expectation, because the next line indexes the first warning.
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(log.Warnings()[0], "Optional native frame timing unavailable: driver refused");
}

// ---- Records -----------------------------------------------------------------------------------------------

std::vector<std::string> Keys(const nlohmann::ordered_json& j) {
    // The parameter is an ordered_json, which keeps insertion order. The plain json type sorts its
    // keys, so the order of a record could not be checked through it.
    std::vector<std::string> keys;
    for (const auto& item : j.items())
        keys.push_back(item.key());
    return keys;
}

// Comparing the whole key list catches a missing, added, renamed or moved field in one step.
TEST(DevicePreviewCaptureRecords, QaRecordHasItsThirteenFieldsInOrder) {
    DevicePreviewCapture::QaStatus qa;
    qa.Stage = "initializing";
    const auto keys = Keys(DevicePreviewCapture::QaRecord(qa));
    const std::vector<std::string> expected{
        "applicationVersion",     "launchAtUtc",      "updatedAtUtc",         "stage",  "session",
        "menuCaptured",           "gameplayCaptured", "performanceCompleted", "detail", "explicitQaStartRequested",
        "explicitQaStartApplied", "startTrigger",     "controlScheme"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(DevicePreviewCapture::QaRecord(qa)["controlScheme"], DevicePreviewCapture::ControlScheme);
}

TEST(DevicePreviewCaptureRecords, StateRecordWithoutAGameSaysUninitialized) {
    DeviceInfoReset reset;
    // Higher than wide, hence portrait. No safe area is set, so the record reports the full height
    // of 1280.
    DeviceInfo::SetScreen(720, 1280);
    const auto j = DevicePreviewCapture::StateRecord(nullptr, DevicePreviewCapture::QaStatus{});
    // The count is fixed even without a game: the fields are present with placeholder values
    // instead of being dropped, so a reader can rely on every key.
    EXPECT_EQ(j.size(), 33u);
    EXPECT_EQ(j["session"], "uninitialized");
    EXPECT_EQ(j["matchPhase"], "uninitialized");
    EXPECT_EQ(j["initialized"], false);
    EXPECT_EQ(j["portrait"], true);
    EXPECT_EQ(j["safeArea"]["height"], 1280.0);
    EXPECT_EQ(Keys(j).front(), "platform");
    EXPECT_EQ(Keys(j).back(), "characterIdentities");
}

// Everything that could divide by zero or carry a NaN comes together: no samples, a refresh rate
// of 0/0 and an end time that is NaN. The numbers checked must come out as 0.
TEST(DevicePreviewCaptureRecords, PerformanceRecordOfAnEmptyWindowWithNoRefreshRateIsValidJson) {
    DeviceInfoReset reset;
    DeviceInfo::SetRefreshRate(0, 0);
    Scene scene;
    PerformanceWindow window(20.0, 4.5);
    window.Begin(0.0, "Normal");
    const auto j = DevicePreviewCapture::PerformanceRecord(window, nullptr, scene, DevicePreviewCapture::QaStatus{},
                                                           std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(j.size(), 53u);
    const std::string text = j.dump(2);
    // nlohmann's dump writes a NaN or an infinity as null without an error, so the text has to be
    // searched. The search covers the whole text, so no field of this record may be null for
    // another reason either.
    EXPECT_EQ(text.find("null"), std::string::npos) << "a NaN would have become null";
    // Parsed into the plain json type, which sorts its keys; that is why the order is checked on
    // the original record at the end.
    const auto parsed = nlohmann::json::parse(text); // throws on invalid JSON
    EXPECT_EQ(parsed["displayRefreshHz"], 0.0);
    EXPECT_EQ(parsed["wallSeconds"], 0.0);
    EXPECT_EQ(parsed["minimumLivePlayers"], 0);
    EXPECT_EQ(parsed["maximumLivePlayers"], 0);
    EXPECT_EQ(parsed["averageFramesPerSecond"], 0.0);
    EXPECT_EQ(parsed["longestFrameMilliseconds"], 0.0);
    EXPECT_EQ(parsed["sufficientSamples"], false);
    // Thirteen entries, one for each count from 0 to 12 live players.
    EXPECT_EQ(parsed["framesByLivePlayerCount"].size(), 13u);
    EXPECT_EQ(parsed["secondsByLivePlayerCount"].size(), 13u);
    // Calling rfind with position 0 tests for a prefix. The leading 20 matches the length given to
    // the window, written without decimals.
    EXPECT_EQ(parsed["measurementScope"].get<std::string>().rfind("20 active Playing seconds in an explicitly", 0), 0u);
    EXPECT_EQ(parsed["frameTimingDelayFrames"], 4);
    EXPECT_EQ(Keys(j).back(), "secondsByLivePlayerCount");
}

// 60000 / 1001 is about 59.94 Hz. A denominator of 0 reads as an unknown rate, 0, instead of
// dividing.
TEST(DevicePreviewCaptureRecords, RefreshRateIsTheModesFraction) {
    DeviceInfoReset reset;
    DeviceInfo::SetRefreshRate(60000, 1001);
    EXPECT_NEAR(DeviceInfo::RefreshRateHz(), 59.94, 1e-3);
    DeviceInfo::SetRefreshRate(90, 0);
    EXPECT_EQ(DeviceInfo::RefreshRateHz(), 0.0);
}

// Both limits must hold. 300 frames of 0.04 s make 12 s and pass; 299 of 0.05 s make 14.95 s but
// are one frame short; 400 of 0.02 s make only 8 s.
TEST(DevicePreviewCaptureRecords, SufficientSamplesNeedsThreeHundredAndTenSeconds) {
    DeviceInfoReset reset;
    Scene scene;
    struct Case {
        int Frames;
        double Interval;
        bool Sufficient;
    };
    for (const Case c : {Case{300, 0.04, true}, Case{299, 0.05, false}, Case{400, 0.02, false}}) {
        // Far longer than any case runs, so completedWindow stays false and sufficientSamples is
        // seen to be independent of it.
        PerformanceWindow window(1000.0, 4.5);
        window.Begin(0.0, "Normal");
        bool flag = false;
        double t = 0.0;
        for (int i = 0; i <= c.Frames; ++i) // the first is excluded
            window.Frame(t += c.Interval, true, flag, 12);
        window.SortSamples();
        const auto j = DevicePreviewCapture::PerformanceRecord(window, nullptr, scene, {}, t);
        EXPECT_EQ(j["sampledFrames"], c.Frames);
        EXPECT_EQ(j["sufficientSamples"], c.Sufficient) << c.Frames << " x " << c.Interval;
        EXPECT_EQ(j["completedWindow"], false);
    }
}

} // namespace
