// The capture's routine: start-up, waiting for the menu and a live match, the explicit opt-in start, the gameplay
// capture and the measuring window, one step per frame.
#include "capture/DevicePreviewCapture.h"

#include "common/EnumNames.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"
#include "platform/device/SteadyClock.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "simulation/DodgeballGame.h"

#include <cstdlib>
#include <exception>
#include <limits>

namespace Dodgeball {

namespace {

constexpr const char* InitializingDetail =
    "Development QA captures only this app's own frames. Normal launches never auto-start; only exact "
    "DODGEBALL_QA_START_MATCH=1 requests the dedicated test path.";
constexpr const char* MenuCapturedDetail =
    "Menu captured. Waiting for an explicitly started actual match and activated opening balls.";
constexpr const char* MenuUnavailableDetail =
    "Menu capture unavailable. Waiting for an explicitly started actual match and activated opening balls.";
constexpr const char* StartedDetail =
    "The dedicated opt-in launch started a match through StartMatch after capturing the real menu.";
constexpr const char* StartedWithoutMenuDetail =
    "The dedicated opt-in launch started a match through StartMatch after the menu capture was unavailable.";
// The 180 is written out here and repeats the default of MatchDeadlineSeconds, so a changed
// default needs this text changed too.
constexpr const char* TimeoutDetail = "No active post-rush match was available in the 180-second window. No "
                                      "gameplay or performance completion is claimed.";
constexpr const char* GameplayUnavailableDetail =
    "The active own-game frame could not be captured. No performance completion is claimed.";
constexpr const char* MeasuringDetail = "Gameplay captured. Measuring active Playing seconds; menu, tutorial, "
                                        "pauses and nonplaying phases are excluded.";
// Written when the start variable is exactly "1"; AfterMenuAttempt replaces it with AppliedTrigger
// once StartMatch has been called. A record still holding the pending text therefore means this
// routine started no match.
constexpr const char* PendingTrigger = "explicit-development-environment-opt-in-pending";
constexpr const char* AppliedTrigger = "explicit-development-environment-DODGEBALL_QA_START_MATCH=1";

} // namespace

// The choice also sets how long measuring may last in real time: with the default factor of 4.5,
// 60 seconds give up after 270 and 20 seconds after 90.
double DevicePreviewCapture::DefaultWindowSeconds() {
#if defined(__ANDROID__)
    return 60.0;
#else
    return 20.0;
#endif
}

DevicePreviewCapture* DevicePreviewCapture::Begin(Scene& scene) {
    return Begin(scene, Settings{});
}

// The object pointer lives outside the try so that the handler can destroy an object whose
// component failed to be added; otherwise an empty object would stay in the scene.
DevicePreviewCapture* DevicePreviewCapture::Begin(Scene& scene, const Settings& settings) {
    SceneObject* object = nullptr;
    try {
        object = &scene.CreateObject(ObjectName);
        return &object->AddComponent<DevicePreviewCapture>(settings);
    } catch (const std::exception& e) {
        Log::Warning(std::string("Dodgeball device preview could not start: ") + e.what());
        if (object) scene.Destroy(*object);
        return nullptr;
    }
}

DevicePreviewCapture::DevicePreviewCapture() : DevicePreviewCapture(Settings{}) {}

// A clock passed in is only borrowed, while the fallback is owned by ownClock; realTime points at
// whichever applies, so the rest of the code reads time one way.
DevicePreviewCapture::DevicePreviewCapture(const Settings& s)
    : settings(s), window(s.WindowSeconds, s.WindowDeadlineFactor) {
    if (settings.RealTime) {
        realTime = settings.RealTime;
    } else {
        ownClock = std::make_unique<SteadyClock>();
        realTime = ownClock.get();
    }
}

DevicePreviewCapture::~DevicePreviewCapture() = default;

double DevicePreviewCapture::Now() const {
    return realTime->Now();
}

// Takes the first game met in the walk that is not on a destroyed object, or nullptr when there is
// none.
DodgeballGame* DevicePreviewCapture::FindGame() const {
    DodgeballGame* found = nullptr;
    Owner().OwnerScene().Walk([&](const SceneObject& object) {
        if (!found && !object.IsDestroyed()) found = object.GetComponent<DodgeballGame>();
    });
    return found;
}

// A match in open play after the rush, with nobody paused and the application in front.
bool DevicePreviewCapture::LivePlay(const DodgeballGame* g) const {
    // The order matters: the null test and Initialized() come before the first use of Rules().
    return g && g->Session == SessionPhase::Match && g->Initialized() && g->Rules().Phase() == MatchPhase::Playing &&
           !g->Rules().OpeningRush() && !g->Paused && focused && !applicationPaused;
}

// Unlike LivePlay this does not exclude the opening rush, but it does exclude frames with a ball
// reset pending. LivePlay decides when to capture, this decides which frames count.
bool DevicePreviewCapture::MeasurableFrame(const DodgeballGame* g) const {
    return g && !g->Paused && !applicationPaused && focused && g->Session == SessionPhase::Match && g->Initialized() &&
           g->Rules().Phase() == MatchPhase::Playing && !g->Rules().BallResetPending();
}

void DevicePreviewCapture::Start() {
    qa.ApplicationVersion = DeviceInfo::ApplicationVersion();
    qa.LaunchAtUtc = NowUtc();
    qa.ExplicitQaStartRequested = IsExplicitStartValue(std::getenv(StartMatchVariable));
    qa.StartTrigger = qa.ExplicitQaStartRequested ? PendingTrigger : "user-session-controls";
    // Written before any waiting, so a status record is attempted even for a run that never
    // reaches a match.
    WriteQa("initializing", InitializingDetail, nullptr);
    waitUntil = Now() + settings.InitialWaitSeconds;
    step = Step::InitialWait;
}

void DevicePreviewCapture::Update(float) {
    switch (step) {
    case Step::NotStarted:
    case Step::Done:
        return;
    case Step::InitialWait:
        if (Now() < waitUntil) return;
        game = FindGame();
        // Infinity keeps the time test in AfterMenuAttempt false until the menu step sets a real
        // start time.
        startAfter = std::numeric_limits<double>::infinity();
        deadline = Now() + settings.MatchDeadlineSeconds;
        step = Step::AwaitingMatch;
        AwaitMatch();
        return;
    case Step::AwaitingMatch:
        AwaitMatch();
        return;
    case Step::MenuCapture:
        // The frame asked for has been rendered since the last step: it is the one read back.
        qa.MenuCaptured = Capture("menu", true);
        // Set whether or not the capture worked, so AwaitMatch does not return to this step and an
        // opted-in start can still go ahead.
        menuAttempted = true;
        // The delay counts from the end of the capture: if that ends at 10.0 s, the default delay
        // allows StartMatch from 12.0 s.
        startAfter = Now() + settings.StartDelaySeconds;
        WriteQa("awaiting-match", qa.MenuCaptured ? MenuCapturedDetail : MenuUnavailableDetail, game);
        step = Step::AwaitingMatch;
        AfterMenuAttempt();
        return;
    case Step::GameplayCapture:
        CaptureGameplay();
        return;
    case Step::MeasureStart:
        // Beginning one step after the gameplay capture keeps the time spent on reading, encoding
        // and writing the screenshot out of the window.
        window.Begin(Now(), std::string(game ? ToString(game->Difficulty) : Uninitialized));
        step = Step::Measuring;
        return;
    case Step::Measuring:
        Measure();
        return;
    }
}

void DevicePreviewCapture::AwaitMatch() {
    // At the deadline a match that is already live still gets its capture; otherwise the timeout
    // is recorded and the routine ends.
    if (Now() >= deadline) {
        if (LivePlay(game)) {
            step = Step::GameplayCapture;
            return;
        }
        WriteQa("awaiting-match-timeout", TimeoutDetail, game);
        End();
        return;
    }
    // The game may not have existed when the initial wait ended, so the search repeats each frame
    // until it succeeds.
    if (!game) game = FindGame();
    if (game && game->Session == SessionPhase::MainMenu && !menuAttempted && focused && !applicationPaused) {
        // Wait for this frame to be rendered; the capture runs on the next step.
        step = Step::MenuCapture;
        return;
    }
    AfterMenuAttempt();
}

void DevicePreviewCapture::AfterMenuAttempt() {
    // ExplicitQaStartApplied makes this a single start: a later return to the main menu does not
    // start another match.
    if (qa.ExplicitQaStartRequested && !qa.ExplicitQaStartApplied && menuAttempted && Now() >= startAfter && game &&
        game->Session == SessionPhase::MainMenu && focused && !applicationPaused) {
        game->StartMatch();
        qa.StartTrigger = AppliedTrigger;
        // Set before WriteQa so that the record of this stage already shows the start as applied.
        qa.ExplicitQaStartApplied = true;
        WriteQa("explicit-qa-match-started", qa.MenuCaptured ? StartedDetail : StartedWithoutMenuDetail, game);
    }
    if (LivePlay(game)) step = Step::GameplayCapture; // captured once the frame has rendered
}

void DevicePreviewCapture::CaptureGameplay() {
    qa.GameplayCaptured = Capture("device", false);
    // There is no second try for the gameplay frame: a failure is recorded and the routine ends
    // without measuring.
    if (!qa.GameplayCaptured) {
        WriteQa("gameplay-capture-unavailable", GameplayUnavailableDetail, game);
        End();
        return;
    }
    WriteQa("measuring-match", MeasuringDetail, game);
    step = Step::MeasureStart;
}

void DevicePreviewCapture::Measure() {
    const double now = Now();
    const bool active = MeasurableFrame(game);
    // Rules() is read only for an active frame, since otherwise the game may be null or not
    // initialized.
    const int live =
        active ? game->Rules().ActiveCount(TeamSide::Blue) + game->Rules().ActiveCount(TeamSide::Coral) : 0;
    // Inactive frames are passed on too, marked as such, with a live count of 0.
    window.Frame(now, active, lifecycleInterrupted, live);
    if (!window.Finished(now)) return;
    Report();
    End();
}

void DevicePreviewCapture::End() {
    // Done is set before the object is destroyed, so a further Update returns at once and
    // Finished() is already true.
    step = Step::Done;
    if (!Owner().IsDestroyed()) Owner().OwnerScene().Destroy(Owner());
}

void DevicePreviewCapture::OnApplicationPause(bool paused) {
    applicationPaused = paused;
    // Raised on leaving the pause as well as on entering it, so the return to the application also
    // counts as an interruption.
    lifecycleInterrupted = true;
}

void DevicePreviewCapture::OnApplicationFocus(bool isFocused) {
    focused = isFocused;
    lifecycleInterrupted = true;
}

} // namespace Dodgeball
