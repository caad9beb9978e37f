// Whole runs of the capture on a headless seeded game: the explicit opt-in path to a complete report, a normal
// launch that never starts a match, a failing screen capture, and one run read back from the GL renderer.
#include "capture/DevicePreviewCapture.h"
#include "control/MatchControllers.h"

#include "athlete/AthleteBody.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/device/Assets.h"
#include "platform/device/DataFolder.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"
#include "platform/device/ManualClock.h"
#include "platform/device/ScreenCapture.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/MatchDrawing.h"
#include "simulation/DodgeballGame.h"

#include "platform/backend/GlTestContext.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Dodgeball;
namespace fs = std::filesystem;

namespace {

// The manual clock and the scene both advance by this step, so timings in the report can be
// predicted exactly.
constexpr double FrameSeconds = 1.0 / 60.0;
// Portrait, and both sides are below 256, so KnownImage can store x and y in one byte each without
// two pixels looking alike.
constexpr int ScreenWidth = 72, ScreenHeight = 128;

// Binary mode keeps PNG bytes unchanged. A missing file gives an empty string and no error, which
// lets a test poll for a report before it exists.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The existence check only records a failure; parsing the empty text of a missing file then throws
// and ends the test.
nlohmann::json ReadJson(const fs::path& path) {
    EXPECT_TRUE(fs::exists(path)) << path;
    return nlohmann::json::parse(ReadText(path)); // throws on invalid JSON
}

// A picture whose every pixel says where it is, so a flipped or cropped copy shows.
ScreenImage KnownImage(int width, int height) {
    ScreenImage image;
    image.Width = width;
    image.Height = height;
    // Rows go top to bottom with four bytes per pixel. At width 72, pixel (5, 2) starts at byte (2
    // * 72 + 5) * 4 = 596 and holds 5, 2, 200, 255.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Rgba.insert(image.Rgba.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200, 255});
    return image;
}

// Rgba stays empty when decoding fails, so check it before indexing.
struct Png {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgba;
};

Png DecodePng(const fs::path& path) {
    const std::string bytes = ReadText(path);
    Png png;
    int channels = 0;
    // The last argument forces four channels whatever the file stores, so the size computed below
    // holds for RGB files too.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &png.Width, &png.Height, &channels, 4);
    if (data) {
        png.Rgba.assign(data, data + static_cast<std::size_t>(png.Width) * png.Height * 4);
        // The pixels are copied by now; the decoder's own buffer has to be released by its
        // matching call.
        stbi_image_free(data);
    }
    return png;
}

// Gives each test a seeded game in its own scene, a clock moved by hand and an empty data folder.
// A test installs a screen reader, calls Begin, steps frames with RunUntilEnded and then checks
// the files the capture left behind.
class CaptureRun : public ::testing::Test {
protected:
    static DevicePreviewCapture::Settings ShortSettings(const ManualClock& clock) {
        DevicePreviewCapture::Settings s;
        // 0.1 s is six frames at 60 per second; the failed-capture test relies on five frames
        // still being inside this wait.
        s.InitialWaitSeconds = 0.1;
        s.StartDelaySeconds = 0.1;
        // A run that waits for a match until this deadline needs more than 3600 frames to end.
        s.MatchDeadlineSeconds = 60.0;
        // About 90 frames, which is where the bounds on sampled frames come from.
        s.WindowSeconds = 1.5;
        // Only the address is kept here, so the clock must outlive the capture.
        s.RealTime = &clock;
        return s;
    }

    void SetUp() override {
        Assets::SetRoot(DODGEBALL_BINARY_DIR "/assets");
        Shader::SetAssetRoot(DODGEBALL_BINARY_DIR "/assets");
        // The instantiator is static, so an empty one replaces whatever rig another test may have
        // installed.
        AthleteBody::SetModelInstantiator({});
        DeviceInfo::Reset();
        DeviceInfo::SetScreen(ScreenWidth, ScreenHeight);
        DeviceInfo::SetRefreshRate(60, 1);
        // Named after the running test, so tests do not read each other's reports.
        folder = fs::path(DODGEBALL_BINARY_DIR) / "test-data" /
                 ("capture-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Files from an earlier run would otherwise satisfy the existence checks, or break the
        // checks that a file is absent.
        fs::remove_all(folder);
        fs::create_directories(folder);
        dataFolder = std::make_unique<DataFolder::ScopedOverride>(folder);
        scene = std::make_unique<Scene>();
        // The fixed seed makes the match play out the same way on every run.
        game = &DodgeballGame::Create(*scene, DodgeballGame::Setup{false, 4321});
        controllers.InstallOn(*game);
    }

    void TearDown() override {
        // The scene goes first, so that whatever it destroys still sees the test's data folder and
        // not the real one.
        scene.reset();
        dataFolder.reset();
        // The environment belongs to the whole process; left set, the variable would opt later
        // tests in to starting a match.
        unsetenv(DevicePreviewCapture::StartMatchVariable);
        DeviceInfo::Reset();
    }

    // A null startValue means the variable is absent, which differs from present with another
    // value. It is set before the capture begins, so the capture cannot read a stale one.
    void Begin(const char* startValue) {
        if (startValue)
            setenv(DevicePreviewCapture::StartMatchVariable, startValue, 1);
        else
            unsetenv(DevicePreviewCapture::StartMatchVariable);
        ASSERT_NE(DevicePreviewCapture::Begin(*scene, ShortSettings(clock)), nullptr);
    }

    // The capture lives as a named scene object and destroys it at the end, so its presence tells
    // whether the run is still going.
    bool CaptureRunning() const { return scene->FindObject(DevicePreviewCapture::ObjectName) != nullptr; }

    // Frames at 60 per second until the capture has ended, at most maxFrames; afterFrame stands for the render.
    int RunUntilEnded(int maxFrames, const std::function<void()>& afterFrame = {}) {
        int frames = 0;
        while (CaptureRunning() && frames < maxFrames) {
            // The clock moves before the update, so code reading real time inside the frame sees
            // the same step as the scene's delta.
            clock.Advance(FrameSeconds);
            scene->Update(static_cast<float>(FrameSeconds));
            if (afterFrame) afterFrame();
            ++frames;
        }
        // Reaching maxFrames is not reported as a failure, so callers have to check the stage or
        // CaptureRunning afterwards.
        return frames;
    }

    // Reads the file again on each call, so it shows the stage most recently written, also in the
    // middle of a run.
    nlohmann::json Qa() const { return ReadJson(folder / DevicePreviewCapture::QaFileName); }

    // The prefix, "menu" or "device", picks a picture and the state file written with it.
    void ExpectPreview(const std::string& prefix, int width, int height) {
        const Png png = DecodePng(folder / ("dodgeball-" + prefix + "-preview.png"));
        EXPECT_EQ(png.Width, width) << prefix;
        EXPECT_EQ(png.Height, height) << prefix;
        const auto state = ReadJson(folder / ("dodgeball-" + prefix + "-state.json"));
        // An exact count, so a field added to or dropped from the state report fails here until
        // the number is updated.
        EXPECT_EQ(state.size(), 34u);
        EXPECT_EQ(state["matchLength"], "regulation");
        EXPECT_EQ(state["screenWidth"], ScreenWidth);
        EXPECT_EQ(state["screenHeight"], ScreenHeight);
        EXPECT_EQ(state["portrait"], true);
        EXPECT_EQ(state["initialized"], true);
        EXPECT_EQ(state["ballCount"], 6);
        EXPECT_EQ(state["rosterPlayers"], 12);
        EXPECT_EQ(state["characterIdentities"].size(), 12u);
    }

    // Starts at 100 and not at zero, so durations come out right only as differences between two
    // readings.
    ManualClock clock{100.0};
    fs::path folder;
    std::unique_ptr<DataFolder::ScopedOverride> dataFolder;
    std::unique_ptr<Scene> scene;
    MatchControllers controllers;
    // Not owned: the game is created in the scene and must not be used after TearDown resets it.
    DodgeballGame* game = nullptr;
};

TEST_F(CaptureRun, ExplicitOptInCapturesMenuAndPlayThenMeasuresTheWindow) {
    int reads = 0;
    // Replaces the screen capture while it is in scope and counts the calls; a full run reads once
    // for the menu and once for gameplay.
    ScreenCapture::ScopedReader reader([&](ScreenImage& out) {
        ++reads;
        out = KnownImage(ScreenWidth, ScreenHeight);
        return true;
    });
    Log::Capture log;
    Begin("1");
    // 3600 frames are one simulated minute, far more than the short waits and the 1.5 s window
    // need.
    RunUntilEnded(60 * 60);
    EXPECT_FALSE(CaptureRunning()) << "the capture ends by destroying its object";
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(game->Session, SessionPhase::Match);

    const auto qa = Qa();
    EXPECT_EQ(qa.size(), 13u);
    EXPECT_EQ(qa["stage"], "complete");
    // The 1.5 comes from WindowSeconds in ShortSettings, so changing that setting changes this
    // text.
    EXPECT_EQ(qa["detail"], "Own gameplay frame and 1.5 active Match seconds captured. Initial menu captured: True.");
    EXPECT_EQ(qa["menuCaptured"], true);
    EXPECT_EQ(qa["gameplayCaptured"], true);
    EXPECT_EQ(qa["performanceCompleted"], true);
    EXPECT_EQ(qa["explicitQaStartRequested"], true);
    EXPECT_EQ(qa["explicitQaStartApplied"], true);
    EXPECT_EQ(qa["startTrigger"], "explicit-development-environment-DODGEBALL_QA_START_MATCH=1");
    EXPECT_EQ(qa["session"], "Match");

    ExpectPreview("menu", ScreenWidth, ScreenHeight);
    ExpectPreview("device", ScreenWidth, ScreenHeight);
    const Png png = DecodePng(folder / "dodgeball-device-preview.png");
    ASSERT_EQ(png.Rgba.size(), static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 4);
    EXPECT_EQ(png.Rgba, KnownImage(ScreenWidth, ScreenHeight).Rgba) << "the frame is written as read, top row first";
    const auto menu = ReadJson(folder / "dodgeball-menu-state.json");
    EXPECT_EQ(menu["session"], "MainMenu");
    // The menu state is written before the match starts, so the trigger is still pending here,
    // although the final report shows it applied.
    EXPECT_EQ(menu["startTrigger"], "explicit-development-environment-opt-in-pending");
    const auto device = ReadJson(folder / "dodgeball-device-state.json");
    EXPECT_EQ(device["session"], "Match");
    EXPECT_EQ(device["matchPhase"], "Playing");
    EXPECT_EQ(device["activatedBalls"], 6) << "captured after the opening rush";

    const auto perf = ReadJson(folder / DevicePreviewCapture::PerformanceFileName);
    EXPECT_EQ(perf.size(), 53u);
    const int sampled = perf["sampledFrames"];
    // 1.5 s at 60 frames per second is about 90 frames; 80 leaves room for frames not counted at
    // the edges of the window.
    EXPECT_GT(sampled, 80);
    int bucketFrames = 0;
    double bucketSeconds = 0.0;
    // Thirteen buckets cover 0 to 12 live players. Each sampled frame falls in one of them, so
    // frames and seconds must add up to the totals.
    for (int i = 0; i < 13; ++i) {
        bucketFrames += perf["framesByLivePlayerCount"][i].get<int>();
        bucketSeconds += perf["secondsByLivePlayerCount"][i].get<double>();
    }
    EXPECT_EQ(bucketFrames, sampled);
    EXPECT_NEAR(bucketSeconds, perf["activeSeconds"].get<double>(), 1e-6);
    EXPECT_GE(perf["activeSeconds"].get<double>(), 1.5);
    const double median = perf["medianFrameMilliseconds"], p95 = perf["p95FrameMilliseconds"],
                 p99 = perf["p99FrameMilliseconds"], longest = perf["longestFrameMilliseconds"];
    EXPECT_GT(median, 0.0);
    EXPECT_LE(median, p95);
    EXPECT_LE(p95, p99);
    EXPECT_LE(p99, longest);
    // 1000 / 60 = 16.67 ms, since the manual clock gives every frame the same length.
    EXPECT_NEAR(median, 1000.0 * FrameSeconds, 0.01);
    EXPECT_NEAR(perf["averageFramesPerSecond"].get<double>(), 60.0, 0.1);
    EXPECT_LE(perf["minimumLivePlayers"].get<int>(), perf["maximumLivePlayers"].get<int>());
    EXPECT_LE(perf["maximumLivePlayers"].get<int>(), 12);
    EXPECT_GT(perf["minimumLivePlayers"].get<int>(), 0);
    EXPECT_EQ(perf["completedWindow"], true);
    EXPECT_EQ(perf["sufficientSamples"], false) << "a 1.5 s window is too short to count";
    EXPECT_EQ(perf["displayRefreshHz"], 60.0);
    EXPECT_EQ(perf["session"], "Match");
    EXPECT_GT(perf["allocatedMemoryMiB"].get<double>(), 0.0);
    EXPECT_EQ(perf["riggedAthletes"], 12);

    // Log lines: two device-ready lines and one performance line.
    std::vector<std::string> ready, performance;
    for (const auto& line : log.Infos()) {
        if (line.rfind("DODGEBALL_DEVICE_READY", 0) == 0) ready.push_back(line);
        if (line.rfind("DODGEBALL_PERFORMANCE", 0) == 0) performance.push_back(line);
    }
    // Stops before ready[0] and ready[1] are read if a line is missing.
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0], "DODGEBALL_DEVICE_READY initialized=True portrait=True screen=72x128 blue=6 coral=6 balls=6 "
                        "session=MainMenu");
    // Only the start is compared, because the player counts after it depend on how the match has
    // gone by then.
    EXPECT_EQ(ready[1].rfind("DODGEBALL_DEVICE_READY initialized=True portrait=True screen=72x128 blue=", 0), 0u);
    ASSERT_EQ(performance.size(), 1u);
    EXPECT_EQ(performance[0], "DODGEBALL_PERFORMANCE fps=60.0 p95=16.67ms rigged=12");
    EXPECT_TRUE(log.Warnings().empty());
    // Every file went through a temporary name and a rename: none is left behind.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST_F(CaptureRun, NormalLaunchCapturesTheMenuButNeverStartsAMatch) {
    ScreenCapture::ScopedReader reader([&](ScreenImage& out) {
        out = KnownImage(ScreenWidth, ScreenHeight);
        return true;
    });
    // The leading space shows that the value is compared exactly, without trimming or number
    // parsing.
    Begin(" 1"); // not exactly 1
    // 62 s of frames, to get past the initial wait and the 60 s match deadline; the 3600 used
    // elsewhere would stop short of the timeout.
    RunUntilEnded(62 * 60);
    EXPECT_FALSE(CaptureRunning());
    EXPECT_EQ(game->Session, SessionPhase::MainMenu);
    const auto qa = Qa();
    EXPECT_EQ(qa["stage"], "awaiting-match-timeout");
    EXPECT_EQ(qa["menuCaptured"], true);
    EXPECT_EQ(qa["explicitQaStartRequested"], false);
    EXPECT_EQ(qa["explicitQaStartApplied"], false);
    EXPECT_EQ(qa["startTrigger"], "user-session-controls");
    EXPECT_TRUE(fs::exists(folder / "dodgeball-menu-preview.png"));
    // No match was started, so there must be no gameplay picture.
    EXPECT_FALSE(fs::exists(folder / "dodgeball-device-preview.png"));
}

TEST_F(CaptureRun, FailedMenuCaptureIsRecordedOnceAndTheRoutineMovesOn) {
    int reads = 0;
    ScreenCapture::ScopedReader reader([&](ScreenImage&) {
        ++reads;
        return false; // no frame, as a headless run without a renderer
    });
    Log::Capture log;
    Begin("1");
    // Through the menu attempt and the start delay, with the menu still up for many frames after the attempt.
    for (int i = 0; i < 5; ++i) {
        clock.Advance(FrameSeconds);
        scene->Update(static_cast<float>(FrameSeconds));
    }
    // Five frames are 0.083 s, below the 0.1 s initial wait, so no read may have happened yet.
    ASSERT_EQ(reads, 0) << "still in the initial wait";
    // Steps one frame at a time for up to half a second and leaves as soon as the match starts, to
    // look at the report between the failed attempt and the start.
    for (int i = 0; i < 30 && game->Session == SessionPhase::MainMenu; ++i) {
        clock.Advance(FrameSeconds);
        scene->Update(static_cast<float>(FrameSeconds));
        // Holds only in the frames after the menu attempt and before the match, where the report
        // must already have moved on without claiming a menu picture.
        if (reads == 1 && game->Session == SessionPhase::MainMenu) {
            const auto qa = Qa();
            EXPECT_EQ(qa["stage"], "awaiting-match");
            EXPECT_EQ(qa["menuCaptured"], false);
            EXPECT_EQ(qa["detail"].get<std::string>().find("Menu captured"), std::string::npos) << qa["detail"];
        }
    }
    EXPECT_EQ(reads, 1) << "one attempt, not one per frame";
    EXPECT_EQ(game->Session, SessionPhase::Match) << "the explicit start goes ahead after the failed attempt";
    RunUntilEnded(60 * 60);
    EXPECT_EQ(reads, 2) << "the gameplay capture is tried once too";
    const auto qa = Qa();
    EXPECT_EQ(qa["stage"], "gameplay-capture-unavailable");
    EXPECT_EQ(qa["menuCaptured"], false);
    EXPECT_EQ(qa["gameplayCaptured"], false);
    EXPECT_EQ(qa["explicitQaStartApplied"], true);
    EXPECT_FALSE(fs::exists(folder / "dodgeball-menu-preview.png"));
    // Without a gameplay frame the run ends before any measuring, so no performance report is
    // written.
    EXPECT_FALSE(fs::exists(folder / DevicePreviewCapture::PerformanceFileName));
    const auto warnings = log.Warnings();
    // One warning for the menu attempt and one for gameplay, with the same text.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Dodgeball device preview was skipped: The game frame was unavailable.");
    EXPECT_EQ(warnings[1], warnings[0]);
}

TEST_F(CaptureRun, WithoutAScreenReaderTheRunEndsWithoutClaimingGameplay) {
    // An empty reader stands for no reader at all, unlike the test above, where one exists and
    // returns false. Both must end at the same stage.
    ScreenCapture::ScopedReader none({});
    Begin("1");
    RunUntilEnded(60 * 60);
    EXPECT_FALSE(CaptureRunning());
    EXPECT_EQ(Qa()["stage"], "gameplay-capture-unavailable");
}

TEST_F(CaptureRun, UnwritableDataFolderIsLoggedNotThrown) {
    // A plain file where the folder should be.
    const fs::path blocked = folder / "blocked";
    // The temporary stream closes at the end of the statement, so the file exists before the
    // folder is redirected to it.
    std::ofstream(blocked) << "x";
    // Nests over the fixture's override until the test ends. No file can be created beneath a
    // plain file, whatever permissions the test runs with.
    DataFolder::ScopedOverride override(blocked);
    ScreenCapture::ScopedReader reader([&](ScreenImage& out) {
        out = KnownImage(ScreenWidth, ScreenHeight);
        return true;
    });
    Log::Capture log;
    Begin("1");
    RunUntilEnded(60 * 60);
    EXPECT_FALSE(CaptureRunning());
    // The status report and the preview pictures are written separately, so each has to log its
    // own warning.
    bool qaWarning = false, previewWarning = false;
    for (const auto& w : log.Warnings()) {
        qaWarning |= w.rfind("Device QA status unavailable: ", 0) == 0;
        previewWarning |= w.rfind("Dodgeball device preview was skipped: ", 0) == 0;
    }
    EXPECT_TRUE(qaWarning);
    EXPECT_TRUE(previewWarning);
}

TEST_F(CaptureRun, PauseDuringLivePlayIsExcludedFromTheWindow) {
    ScreenCapture::ScopedReader reader([&](ScreenImage& out) {
        out = KnownImage(ScreenWidth, ScreenHeight);
        return true;
    });
    Begin("1");
    // Thirty frames into the measuring window the application goes to the background for thirty frames.
    int measuringFrames = -1;
    // Finds the start of the window by polling the status file after each frame; while
    // measuringFrames is -1, nothing is counted.
    RunUntilEnded(60 * 60, [&] {
        if (measuringFrames < 0 &&
            ReadText(folder / DevicePreviewCapture::QaFileName).find("measuring-match") != std::string::npos)
            measuringFrames = 0;
        if (measuringFrames < 0) return;
        // The frame in which measuring is first seen counts as 1, so the pause falls after frame
        // 30 and the resume after frame 60.
        ++measuringFrames;
        if (measuringFrames == 30) scene->Pause(true);
        if (measuringFrames == 60) {
            // Returning to the foreground does not resume the match by itself, hence the separate
            // TogglePause.
            scene->Pause(false);
            game->TogglePause(); // the player presses resume
        }
    });
    const bool paused = measuringFrames >= 60;
    // If the run had ended before frame 60, the pause would not have been completed and the counts
    // below would prove nothing.
    ASSERT_TRUE(paused);
    const auto perf = ReadJson(folder / DevicePreviewCapture::PerformanceFileName);
    // Thirty frames pass between pause and resume; 29 allows for one at the edge being counted
    // differently.
    EXPECT_GE(perf["inactiveFrameCount"].get<int>(), 29);
    EXPECT_GE(perf["excludedFrameCount"].get<int>(), 2) << "the first frame, and the first after the pause";
    EXPECT_EQ(Qa()["stage"], "complete");
}

// The real thing: the offscreen GL renderer draws the scene after every frame and the capture reads it back.
TEST_F(CaptureRun, ReadsBackTheRenderersFrame) {
    // The GL context has to exist before the renderer is constructed.
    Testing::GlContext();
    // The active settings are global, so they are reset first to drop what another test may have
    // changed.
    RenderSettings::Active() = RenderSettings{};
    RenderSettings::Active().Quality.ShadowsEnabled = false;
    RenderSettings::Active().Quality.MsaaSamples = 1;
    GlRenderer renderer;
    SceneObject& cameraObject = scene->CreateObject("Test camera");
    cameraObject.SetPosition({0.0f, 9.0f, -17.0f});
    cameraObject.LookAt({0.0f, 0.0f, 0.0f});
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.ClearColor = {0.1f, 0.3f, 0.6f, 1.0f};
    // The athletes and balls as the presentation draws them (a headless game has no scene objects of its own).
    game->Initialize();
    MatchDrawing match(*scene, *game, true);
    // Returns the renderer's current picture. The capture runs inside the scene update, before
    // afterFrame draws, so it reads the frame rendered one step earlier.
    ScreenCapture::ScopedReader reader([&](ScreenImage& out) {
        out.Width = renderer.Width();
        out.Height = renderer.Height();
        renderer.ReadPixels(out.Rgba);
        return true;
    });
    Begin("1");
    // Drawn only while a capture may read the frame (the menu, live play until captured), to keep the run short.
    bool drawing = true;
    RunUntilEnded(60 * 60, [&] {
        // Live play counts only after the opening rush, as the capture waits for that before
        // taking the gameplay picture.
        const bool capturable = game->Session == SessionPhase::MainMenu ||
                                (game->Rules().Phase() == MatchPhase::Playing && !game->Rules().OpeningRush());
        // Runs on every frame, drawn or not, so the athletes and balls are up to date whenever
        // rendering takes place.
        match.Write();
        if (drawing && capturable) renderer.Render(*scene, camera, ScreenWidth, ScreenHeight);
        // Once the gameplay picture is on disk nothing reads the screen again, so drawing stays
        // off while the window is measured.
        drawing = drawing && !fs::exists(folder / "dodgeball-device-preview.png");
    });
    EXPECT_EQ(Qa()["stage"], "complete");
    ExpectPreview("menu", ScreenWidth, ScreenHeight);
    ExpectPreview("device", ScreenWidth, ScreenHeight);
    const Png png = DecodePng(folder / "dodgeball-device-preview.png");
    // An empty picture would make the pixel reads below run out of bounds.
    ASSERT_FALSE(png.Rgba.empty());
    // The clear colour fills the top corner (sky above the court); the athletes and balls are drawn somewhere.
    EXPECT_NEAR(png.Rgba[2], 153, 40) << "blue channel of the top-left pixel";
    std::size_t differing = 0;
    // Steps one pixel of four bytes at a time and compares its blue with the corner's; a scene
    // that drew nothing would leave the count at 0 of 9216 pixels.
    for (std::size_t i = 0; i < png.Rgba.size(); i += 4)
        differing += png.Rgba[i + 2] != png.Rgba[2] ? 1 : 0;
    EXPECT_GT(differing, 20u);
}

} // namespace
