// The window-system-free game shell shared by the desktop and web entry points: the game with its arena, camera
// and feedback, the phone HUD behind it, the renderer with the HUD drawn over the scene, and the sound mixer.
#include "GameShell.h"

#include "arena/ArenaView.h"
#include "arena/PortraitFocusFraming.h"
#include "capture/DevicePreviewCapture.h"
#include "device/AndroidPhonePerformance.h"
#include "hud/MobileHud.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/gles3/UiRenderer.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Log.h"
#include "platform/device/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "present/MobileGameHud.h"
#include "session/GameSession.h"
#include "session/MatchKeeper.h"
#include "session/ReplayPlayer.h"
#include "simulation/DodgeballGame.h"
#include "simulation/MatchState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Dodgeball {

GameShell::GameShell(const Options& options)
    : mixer(std::make_unique<AudioMixer>(options.MixerRateHz)), scene(std::make_unique<Scene>()),
      canvas(std::make_unique<UiCanvas>()),
      renderer(std::make_unique<GlRenderer>(GlRenderer::Options{.DrawWhileCompiling = options.DrawWhileShadersCompile,
                                                                .OpaqueTargets = options.ResolveOntoWindow,
                                                                .ResolveOnPresent = options.ResolveOntoWindow})),
      uiRenderer(std::make_unique<UiRenderer>()) {
    if (options.Seed) Random::Shared().Seed(*options.Seed);
    profileRenderSize = options.ProfileRenderSize;
    canvas->SetScreen(width, height);
    hud = &MobileHud::Create(*canvas);
    DodgeballGame::Setup setup;
    setup.Presentation = true;
    setup.Seed = options.Seed;
    setup.Mixer = mixer.get();
    setup.Haptics = options.Haptics;
    // The arena without its crowd: the session's presentation finds it built and the crowd follows behind the menu.
    if (options.MenuFirst) {
        ArenaView::Build(*scene, false);
        backdrop = std::make_unique<Scene>();
        startUp = StartUp::FirstFrame;
    }
    // Built now rather than on the first frame, so the camera exists before anything is drawn.
    session = std::make_unique<GameSession>(*scene, setup);
    if (options.KeepMatch) {
        MatchKeeper::Options keep;
        keep.Seed = options.Seed.value_or(0);
        keeper = std::make_unique<MatchKeeper>(session->Game(), *hud, keep);
    }
    gameHud = std::make_unique<MobileGameHud>(*hud, session->Game(), session->Presentation()->Feedback());
    if (keeper) {
        keeper->WrapHud();
        keeper->Start();
        hud->WatchReplayPressed.Subscribe([this] {
            if (keeper && keeper->LastReplay()) {
                watchedReplay = std::make_unique<Replay>(*keeper->LastReplay());
                beforeReplay = std::make_unique<MatchState>(Game().Capture());
                StartReplay(*watchedReplay);
            }
        });
    }
    // The replay viewer's buttons: a phone's P, F and Escape.
    hud->ReplayPausePressed.Subscribe([this] { ToggleReplayPause(); });
    hud->ReplaySpeedPressed.Subscribe([this] { SetReplaySpeed(replaySpeed > 1.0f ? 1.0f : FastReplaySpeed); });
    hud->ReplayLeavePressed.Subscribe([this] { StopReplay(); });
    camera = session->Game().GameCamera();
    renderer->SetOverlay([this](int w, int h) { uiRenderer->Draw(canvas->BuildDrawList(), w, h); });
    DeviceInfo::SetScreen(width, height);
    // The development capture runs only when asked for; it reads back the last frame Render drew, HUD included.
    if (DevicePreviewCapture::Requested(options.Capture, std::getenv(DevicePreviewCapture::StartMatchVariable))) {
        screenReader = std::make_unique<ScreenCapture::ScopedReader>([this](ScreenImage& out) {
            out.Width = renderer->Width();
            out.Height = renderer->Height();
            renderer->ReadPixels(out.Rgba);
            return out.Width > 0 && out.Height > 0;
        });
        DevicePreviewCapture::Begin(*scene);
    }
}

GameShell::~GameShell() {
    // The playback and the keeper stand in the game's HUD seam: out before the HUD binding goes.
    replayPlayer.reset();
    keeper.reset();
}

DodgeballGame& GameShell::Game() {
    return session->Game();
}

void GameShell::Resize(int w, int h) {
    Resize(w, h, 0.0f, 0.0f, static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
}

void GameShell::Resize(int w, int h, float safeLeft, float safeBottom, float safeWidth, float safeHeight) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    canvas->SetScreen(width, height, UiRectangle{safeLeft, safeBottom, safeWidth, safeHeight});
    DeviceInfo::SetScreen(width, height, DeviceInfo::Rect{safeLeft, safeBottom, safeWidth, safeHeight});
    // The display profile wants the real screen, so it is applied with the first size the window reports.
    if (!profileApplied && camera) {
        AndroidPhonePerformance::Configure(*scene, camera, width, height);
        profileApplied = true;
    }
    // The swipe aim and the threat warning project through the camera at the picture's own size.
    if (camera) {
        camera->SetPixelSize(width, height);
        // Tall phones widen the view to the 9:16 width, in the menu too.
        PortraitFocusFraming::Adjust(camera, nullptr, camera->FieldOfView, 0.0f);
    }
}

void GameShell::AdvanceStartUp() {
    // A player who left the menu (a match, the tutorial, a replay) waits for the whole scene now.
    const bool hurry = replayPlayer || session->Phase() != SessionPhase::MainMenu;
    do {
        switch (startUp) {
        case StartUp::FirstFrame:
            // The menu answers touches for a few frames of its own before each piece holds up a frame.
            if (!hurry && ++menuFrames <= MenuFramesBeforeBuilding) return;
            startUp = StartUp::Crowd;
            [[fallthrough]];
        case StartUp::Crowd:
            ArenaView::AddCrowd(*scene);
            startUp = StartUp::Reveal;
            if (!hurry) return;
            break;
        case StartUp::Reveal:
            // A frame of its own: the scene's first picture sends every mesh and texture to the GPU.
            startUp = StartUp::Done;
            backdrop.reset();
            break;
        case StartUp::Done:
            break;
        }
    } while (hurry && startUp != StartUp::Done);
}

void GameShell::Frame(float deltaSeconds) {
    if (startUp != StartUp::Done) AdvanceStartUp();
    // A broken clock (NaN or infinity) must not reach the canvas and scene, where clamping would let NaN through.
    const float delta = std::isfinite(deltaSeconds) ? std::clamp(deltaSeconds, 0.0f, 0.25f) : 0.0f;
    canvas->Update(delta);
    // Whole fixed steps, the rest carried to the next frame; a long frame still moves the game 0.1 s at most.
    const float speed = replayPlayer ? (replayPaused ? 0.0f : replaySpeed) : 1.0f;
    stepCarry = std::min(stepCarry + delta * speed, DodgeballGame::MaxFrameSeconds * std::max(speed, 1.0f));
    bool stepped = false;
    while (stepCarry >= DodgeballGame::StepSeconds) {
        stepCarry -= DodgeballGame::StepSeconds;
        if (replayPlayer) {
            if (!replayPlayer->BeforeTick()) {
                replayPlayer.reset();
                beforeReplay.reset();
                stepCarry = 0.0f;
                break;
            }
        } else if (keeper) {
            keeper->BeforeTick();
        }
        scene->Update(DodgeballGame::StepSeconds);
        stepped = true;
        if (!replayPlayer && keeper) keeper->AfterTick();
    }
    // No step this frame (a fast screen): the HUD and the camera still get their frame.
    if (!stepped) scene->Update(0.0f);
    if (keeper && !replayPlayer) keeper->AfterFrame(delta);
    ShowReplayControls();
}

void GameShell::ShowReplayControls() {
    hud->ShowReplayControls(replayPlayer != nullptr, replayPaused, replaySpeed > 1.0f);
    if (!replayPlayer) replayPointers.clear();
}

bool GameShell::OnReplayControls(float x, float y) {
    canvas->Layout();
    const UiElement* bar = canvas->Root().FindDescendant("Replay controls");
    if (!bar || !bar->ActiveInHierarchy()) return false;
    const UiRectangle r = bar->ScreenRect();
    const float cy = static_cast<float>(height) - y;
    return x >= r.X && x <= r.X + r.Width && cy >= r.Y && cy <= r.Y + r.Height;
}

bool GameShell::ReplayPointer(std::int32_t id) const {
    return std::find(replayPointers.begin(), replayPointers.end(), id) != replayPointers.end();
}

void GameShell::StartReplay(const Replay& replay) {
    hud->ResetInput();
    replayPlayer = std::make_unique<ReplayPlayer>(Game(), replay);
    replayPaused = false;
    replaySpeed = 1.0f;
    stepCarry = 0.0f;
    ShowReplayControls();
}

void GameShell::StopReplay() {
    if (!replayPlayer) return;
    replayPlayer.reset();
    stepCarry = 0.0f;
    if (beforeReplay) Game().Restore(*beforeReplay);
    beforeReplay.reset();
    ShowReplayControls();
}

void GameShell::ApplicationClosing() {
    if (keeper && !replayPlayer) keeper->SaveNow();
}

void GameShell::Render() {
    if (!graphicsAvailable) return;
    const Scene& shown = backdrop ? *backdrop : *scene;
    if (!profileRenderSize) {
        renderer->Render(shown, *camera, width, height);
        return;
    }
    const AndroidPhonePerformance::Size size = AndroidPhonePerformance::RenderSize(width, height);
    renderer->Render(shown, *camera, size.Width, size.Height);
    // Render sets the camera to the render target's size; aim and warnings work in window pixels.
    camera->SetPixelSize(width, height);
}

void GameShell::Present(int windowWidth, int windowHeight) {
    renderer->PresentToWindow(windowWidth, windowHeight);
}

bool GameShell::PresentedDirectly() const {
    return renderer->PresentedDirectly();
}

void GameShell::ReadPixels(std::vector<std::uint8_t>& rgba) const {
    renderer->ReadPixels(rgba);
}

// The canvas works in pixels with y upward; window systems report y downward.
// Watching a replay, only the replay's own buttons take a touch (and keep the finger that pressed them); a tap
// anywhere else pauses the replay or goes on, and never reaches the match's controls.
void GameShell::PointerDown(std::int32_t id, float x, float y) {
    if (replayPlayer) {
        if (!OnReplayControls(x, y)) {
            ToggleReplayPause();
            ShowReplayControls();
            return;
        }
        replayPointers.push_back(id);
    }
    canvas->PointerDown(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerMove(std::int32_t id, float x, float y) {
    if (replayPlayer && !ReplayPointer(id)) return;
    canvas->PointerMove(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerUp(std::int32_t id, float x, float y) {
    const bool held = ReplayPointer(id);
    std::erase(replayPointers, id);
    if (replayPlayer && !held) return;
    canvas->PointerUp(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerCancel(std::int32_t id) {
    std::erase(replayPointers, id);
    canvas->PointerCancel(id);
}

void GameShell::ApplicationPause(bool paused) {
    canvas->ApplicationPause(paused);
    scene->Pause(paused);
    // Saved after the game paused, so the match resumed from it opens on the pause card as it was left.
    if (paused && keeper && !replayPlayer) keeper->SaveNow();
}

void GameShell::ApplicationFocus(bool focused) {
    canvas->ApplicationFocus(focused);
    scene->Focus(focused);
}

void GameShell::GraphicsLost() {
    if (!graphicsAvailable) return;
    graphicsAvailable = false;
    renderer->ForgetContext();
    uiRenderer->ForgetContext();
    ApplicationPause(true);
    Log::Warning("The graphics context was lost; the game is paused until it comes back");
}

void GameShell::GraphicsRestored() {
    if (graphicsAvailable) return;
    renderer->RebuildContext();
    uiRenderer->RebuildContext();
    graphicsAvailable = true;
    Log::Info("The graphics context is back; the scene is drawn again from the pause card");
}

GameShell::ShellState GameShell::State() const {
    ShellState s;
    const GameSession::Counters counters = session->SessionCounters();
    s.Session = session->Phase();
    s.Phase = session->PlayPhase();
    s.Paused = session->Paused();
    s.TutorialStep = session->TutorialStep();
    s.ThrowsMade = session->ThrowsMade();
    s.BlueScore = counters.BlueScore;
    s.CoralScore = counters.CoralScore;
    return s;
}

bool GameShell::Tap(std::string_view elementName) {
    canvas->Layout();
    UiElement* e = canvas->Root().FindDescendant(elementName);
    if (!e || !e->ActiveInHierarchy()) return false;
    const glm::vec2 centre = e->ScreenRect().Centre();
    constexpr std::int32_t TapPointer = 9001;
    canvas->PointerDown(TapPointer, centre);
    canvas->PointerUp(TapPointer, centre);
    return true;
}

} // namespace Dodgeball
