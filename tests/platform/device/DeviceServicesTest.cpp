/*
 * Tests the clocks, the random generator, the log and the data folder through their public calls.
 * Random sequences are pinned by fixed seeds, so even the statistical checks give the same result
 * on each run. The log and folder tests change state shared by the whole process: the log sink,
 * environment variables and the folder override. They do so through scope-bound objects whose
 * destructors put the old state back, so the braces inside a test mark how long each setting
 * lasts.
 */
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/Random.h"
#include "platform/device/SteadyClock.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace Dodgeball {
namespace {

namespace fs = std::filesystem;

// Exact comparison of doubles works here because 2.0, 0.25 and their sum 2.25 have exact binary
// forms. A zero step is accepted.
TEST(ClockTest, ManualClockMovesOnlyWhenTold) {
    ManualClock clock(2.0);
    const Clock& asClock = clock;
    EXPECT_EQ(2.0, asClock.Now());
    clock.Advance(0.25);
    clock.Advance(0.0);
    EXPECT_EQ(2.25, asClock.Now());
    clock.Set(10.0);
    EXPECT_EQ(10.0, clock.Now());
    // Refused steps must leave the time untouched, as the last check shows. NaN gets its own case
    // because a plain "less than zero" test is false for it.
    EXPECT_THROW(clock.Advance(-0.1), ArgumentOutOfRange);
    EXPECT_THROW(clock.Advance(std::numeric_limits<double>::quiet_NaN()), ArgumentOutOfRange);
    EXPECT_THROW(clock.Advance(std::numeric_limits<double>::infinity()), ArgumentOutOfRange);
    EXPECT_EQ(10.0, clock.Now());
}

TEST(ClockTest, SteadyClockStartsNearZeroAndNeverGoesBack) {
    // Near zero means no more than the time that really passed since it was made, however slow the machine.
    const auto before = std::chrono::steady_clock::now();
    SteadyClock clock;
    const double a = clock.Now();
    const double b = clock.Now();
    // Taken after both readings, while the starting point was taken before the clock was made, so
    // this span encloses a and b. Measured any earlier, b could exceed it on a slow machine.
    const double passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_GE(a, 0.0);
    EXPECT_LE(a, passed);
    EXPECT_GE(b, a);
    EXPECT_LE(b, passed);
}

TEST(RandomTest, ASeedReproducesTheSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float va = a.Value();
        EXPECT_EQ(va, b.Value());
        // One difference in 100 draws is enough; demanding that each pair differ could fail on a
        // chance match.
        differs |= va != c.Value();
    }
    EXPECT_TRUE(differs);
    // This generator has already given 100 values, so reseeding must also discard its position to
    // match a fresh one.
    a.Seed(42);
    Random fresh(42);
    EXPECT_EQ(fresh.NextUInt64(), a.NextUInt64());
    // The same numbers on every platform: the generator is ours, not the library's.
    Random zero(0);
    // Zero is worth its own check because some generator designs stay at zero forever when their
    // state starts there.
    EXPECT_NE(0u, zero.NextUInt64());
}

TEST(RandomTest, ValuesStayInTheirRanges) {
    Random r(7);
    std::vector<int> hits(5, 0);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        sum += v;
        const double d = r.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const float f = r.Range(0.8f, 2.0f);
        ASSERT_GE(f, 0.8f);
        ASSERT_LT(f, 2.0f);
        const int k = r.Range(-2, 3); // max exclusive
        ASSERT_GE(k, -2);
        ASSERT_LT(k, 3);
        // The range -2 to 2 maps to indices 0 to 4; the two assertions above keep the index inside
        // the vector.
        ++hits[static_cast<std::size_t>(k) + 2];
    }
    // The mean of 20000 uniform draws has a standard error near 0.002, so 0.01 leaves about five
    // of them.
    EXPECT_NEAR(0.5, sum / n, 0.01);
    // Each of the five values is expected 4000 times, give or take 400.
    for (int h : hits)
        EXPECT_NEAR(n / 5.0, h, n / 50.0); // every value turns up, about equally often
    // An empty or reversed range gives back its lower bound instead of failing.
    EXPECT_EQ(4, r.Range(4, 4));
    EXPECT_EQ(4, r.Range(4, 1));
    EXPECT_EQ(1.5f, r.Range(1.5f, 1.5f));
    // The width of this range, 2^32 - 1, does not fit in an int, so subtracting the bounds as ints
    // would overflow.
    const int wide = r.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(RandomTest, SharedSourceCanBeSeeded) {
    Random::Shared().Seed(99);
    const float first = Random::Shared().Value();
    Random::Shared().Seed(99);
    EXPECT_EQ(first, Random::Shared().Value());
    EXPECT_EQ(first, Random(99).Value());
}

// The line break inside the warning comes out as a space, which keeps one event on one line.
// Warnings and Infos return the texts of their own level.
TEST(LogTest, EachEventIsOneLineAtItsLevel) {
    Log::Capture log;
    Log::Info("DODGEBALL_DEVICE_READY ok");
    Log::Warning("first\nsecond");
    const auto lines = log.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(LogLevel::Info, lines[0].Level);
    EXPECT_EQ("DODGEBALL_DEVICE_READY ok", lines[0].Text);
    EXPECT_EQ(LogLevel::Warning, lines[1].Level);
    EXPECT_EQ("first second", lines[1].Text);
    EXPECT_EQ((std::vector<std::string>{"first second"}), log.Warnings());
    EXPECT_EQ((std::vector<std::string>{"DODGEBALL_DEVICE_READY ok"}), log.Infos());
}

// The inner capture takes messages away from the outer one instead of copying them: the outer ends
// with a single line, written after the inner was destroyed.
TEST(LogTest, CapturesNestAndRestoreThePreviousSink) {
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::Info("inner");
        EXPECT_EQ(1u, inner.Lines().size());
    }
    Log::Info("outer");
    ASSERT_EQ(1u, outer.Lines().size());
    EXPECT_EQ("outer", outer.Lines()[0].Text);
}

// Sets or clears an environment variable for the test's duration.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(std::string n, const char* value) : name(std::move(n)) {
        // Copied into a string because the pointer from getenv may stop being valid once the
        // variable changes. An empty optional records that the variable did not exist, so the
        // destructor removes it again.
        if (const char* v = std::getenv(name.c_str())) old = v;
        if (value)
            ::setenv(name.c_str(), value, 1);
        else
            ::unsetenv(name.c_str());
    }
    ~EnvVar() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

TEST(DataFolderTest, EnvironmentChoosesTheFolderAndItIsCreatedOnDemand) {
    const fs::path base = fs::temp_directory_path() / ("dodgeball-data-" + std::to_string(::getpid()));
    fs::remove_all(base);
    {
        // With both variables set, DODGEBALL_DATA_DIR wins and is used as it stands, whereas the
        // XDG folder below gets "dodgeball" appended. The temporary path may die after this line,
        // since setenv copies the string.
        EnvVar data("DODGEBALL_DATA_DIR", (base / "explicit").c_str());
        EnvVar xdg("XDG_DATA_HOME", (base / "xdg").c_str());
        EXPECT_EQ(base / "explicit", DataFolder::Path());
        EXPECT_TRUE(fs::is_directory(base / "explicit"));
    }
    {
        EnvVar data("DODGEBALL_DATA_DIR", nullptr);
        EnvVar xdg("XDG_DATA_HOME", (base / "xdg").c_str());
        EXPECT_EQ(base / "xdg" / "dodgeball", DataFolder::Path());
    }
    {
        EnvVar data("DODGEBALL_DATA_DIR", "");
        EnvVar xdg("XDG_DATA_HOME", nullptr);
        EnvVar home("HOME", (base / "home").c_str());
        EXPECT_EQ(base / "home" / ".local" / "share" / "dodgeball", DataFolder::Path());
        // The override beats the environment, which still points at the home folder here.
        DataFolder::ScopedOverride scoped(base / "override");
        EXPECT_EQ(base / "override", DataFolder::Path());
    }
    // The override has ended, but the folder made for it stays on disk.
    EXPECT_TRUE(fs::is_directory(base / "override"));
    fs::remove_all(base);
}

// A path below a regular file cannot be created even by root, so this fails more dependably than a
// folder without write permission would. The capture starts before the override so that it sees a
// warning from either step.
TEST(DataFolderTest, AFolderThatCannotBeMadeWarnsAndStillAnswers) {
    const fs::path blocker = fs::temp_directory_path() / ("dodgeball-blocker-" + std::to_string(::getpid()));
    { std::ofstream(blocker) << "a file, not a folder"; }
    Log::Capture log;
    DataFolder::ScopedOverride scoped(blocker / "sub");
    EXPECT_EQ(blocker / "sub", DataFolder::Path());
    EXPECT_EQ(1u, log.Warnings().size());
    fs::remove(blocker);
}

} // namespace
} // namespace Dodgeball
