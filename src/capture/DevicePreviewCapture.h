#pragma once
#include "capture/PerformanceWindow.h"
#include "platform/scene/Behaviour.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Dodgeball {

class Clock;
class DodgeballGame;
class Scene;

// The development capture: records what a test device shows and how fast it runs, touching the game only when
// asked to. It writes a QA status file after every stage, a screenshot and state file of the main menu and of
// live match play, and a frame-time report over a window of active play, all in the persistent data folder. It
// starts a match itself only when DODGEBALL_QA_START_MATCH is exactly "1". Its routine advances once per frame
// (in Update) and ends by destroying its own scene object.
class DevicePreviewCapture : public Behaviour {
public:
    static constexpr const char* ControlScheme = "Swipe throw and directional dodge; joystick/catch";
    static constexpr const char* CharacterRevision = "Ten distinct reference identities v0.4.3";
    static constexpr const char* ObjectName = "Dodgeball device preview QA";
    static constexpr const char* StartMatchVariable = "DODGEBALL_QA_START_MATCH";
    static constexpr const char* QaFileName = "dodgeball-device-qa.json";
    static constexpr const char* PerformanceFileName = "dodgeball-device-performance.json";
    static constexpr const char* Uninitialized = "uninitialized";
    static constexpr int FrameTimingDelayFrames = 4;

    // The routine's waits. The defaults are the ones a device run uses; tests shorten them.
    struct Settings {
        double InitialWaitSeconds = 1.5;
        double StartDelaySeconds = 2.0;
        double MatchDeadlineSeconds = 180.0;
        // Active Playing seconds to measure: 60 on Android, 20 elsewhere.
        double WindowSeconds = DefaultWindowSeconds();
        // Measuring gives up this many windows of real time after it began.
        double WindowDeadlineFactor = 4.5;
        // Real time; absent: the monotonic system clock. Must outlive the component.
        const Clock* RealTime = nullptr;
    };
    static double DefaultWindowSeconds();

    // The QA status record, as written to the QA file.
    struct QaStatus {
        std::string ApplicationVersion;
        std::string LaunchAtUtc;
        std::string UpdatedAtUtc;
        std::string Stage;
        std::string Session = Uninitialized;
        bool MenuCaptured = false;
        bool GameplayCaptured = false;
        bool PerformanceCompleted = false;
        std::string Detail;
        bool ExplicitQaStartRequested = false;
        bool ExplicitQaStartApplied = false;
        std::string StartTrigger = "user-session-controls";
        std::string ControlScheme = DevicePreviewCapture::ControlScheme;
    };

    // Creates the object "Dodgeball device preview QA" with the component; the entry point calls it once, after
    // the first scene has loaded. A failure is logged as one warning line and gives nullptr.
    static DevicePreviewCapture* Begin(Scene& scene);
    static DevicePreviewCapture* Begin(Scene& scene, const Settings& settings);

    DevicePreviewCapture();
    explicit DevicePreviewCapture(const Settings& settings);
    ~DevicePreviewCapture() override;

    void Start() override;
    void Update(float deltaSeconds) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Sets the stage, its detail, the time and the game's session, and writes the QA file; a failure is logged.
    void WriteQa(std::string_view stage, std::string_view detail, const DodgeballGame* game);
    // A screenshot and state file for the prefix "menu" (main menu) or "device" (live play after the rush).
    bool Capture(std::string_view prefix, bool allowMenuPause);

    const QaStatus& Qa() const { return qa; }
    bool Finished() const { return step == Step::Done; }

    // ---- Pure helpers, public for tests ------------------------------------------------------------------
    // The element at (count - 1) x fraction rounded half to even, clamped; 0 for no values.
    static float Percentile(std::span<const float> sorted, double fraction);
    // Exactly "1" (no blanks, no other spelling).
    static bool IsExplicitStartValue(const char* value);
    // ISO 8601 UTC with seven fractional digits: 2026-01-01T12:00:00.0000000Z.
    static std::string UtcTimestamp(std::chrono::system_clock::time_point time);
    static std::string NowUtc();
    // JSON never holds NaN or infinity: those become 0.
    static double Finite(double value);

    static nlohmann::ordered_json QaRecord(const QaStatus& qa);
    // The device state record of the game (nullptr: no game) as the capture reports it.
    static nlohmann::ordered_json StateRecord(const DodgeballGame* game, const QaStatus& qa);
    // The performance record of a finished window; the samples must be sorted.
    static nlohmann::ordered_json PerformanceRecord(const PerformanceWindow& window, const DodgeballGame* game,
                                                    const Scene& scene, const QaStatus& qa, double wallSeconds);

    static constexpr const char* MeasurementScopeText =
        " active Playing seconds in an explicitly started Match. Start trigger records user session controls or "
        "exact development environment opt-in. Menu/tutorial, local pause, focus loss, reset and other nonplaying "
        "phases excluded; positive active stalls retained. Per-live-player frame/seconds buckets record changing "
        "load. This is not a constant full-roster or sustained thermal test.";

private:
    enum class Step {
        NotStarted,
        InitialWait,
        AwaitingMatch,
        MenuCapture,
        GameplayCapture,
        MeasureStart,
        Measuring,
        Done
    };

    double Now() const;
    DodgeballGame* FindGame() const;
    bool LivePlay(const DodgeballGame* game) const;
    bool MeasurableFrame(const DodgeballGame* game) const;
    void AwaitMatch();
    void AfterMenuAttempt();
    void CaptureGameplay();
    void Measure();
    void Report();
    void End();

    Settings settings;
    std::unique_ptr<Clock> ownClock;
    const Clock* realTime = nullptr;
    QaStatus qa;
    bool applicationPaused = false;
    bool lifecycleInterrupted = true;
    bool focused = true;
    Step step = Step::NotStarted;
    DodgeballGame* game = nullptr;
    double waitUntil = 0.0;
    double startAfter = 0.0;
    double deadline = 0.0;
    // A menu capture is tried once: a failure is recorded and the routine moves on.
    bool menuAttempted = false;
    PerformanceWindow window;
};

} // namespace Dodgeball
