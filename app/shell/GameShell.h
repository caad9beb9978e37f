#pragma once
#include "common/MatchPhase.h"
#include "common/SessionPhase.h"
#include "platform/device/ScreenCapture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Dodgeball {

class AudioMixer;
class Camera;
class DodgeballGame;
class GameSession;
class GlRenderer;
class MobileGameHud;
class MobileHud;
class MatchKeeper;
class Platform;
class ReplayPlayer;
struct MatchState;
struct Replay;
class Scene;
class UiCanvas;
class UiRenderer;

// Everything one running game is, independent of the window system: the scene, the HUD canvas, the renderer and
// the sound mixer. The desktop and web entry points own one each and feed it frames, sizes and pointers; nothing
// here includes SDL or emscripten, so both back ends drive exactly the same game.
class GameShell {
public:
    struct Options {
        std::optional<std::uint64_t> Seed;
        int MixerRateHz = 22050;
        // Render at the phone profile's resolution (short edge at most 720 pixels) and scale it onto the window;
        // off where the picture must have exactly the window's size (screenshots).
        bool ProfileRenderSize = true;
        // Run the development capture (also on when its environment variable is set); off in normal use.
        bool Capture = false;
        // Keep the match in the data folder: save it every few seconds and on leaving, offer to resume it on the
        // next start, and keep each finished match's replay. Off for pictures and tests that want a fresh game.
        bool KeepMatch = false;
        // Draw frames while a custom shader still compiles in the background, leaving out what uses it for a few
        // frames (a browser: the first frame comes sooner). Off where every frame must be complete (screenshots).
        bool DrawWhileShadersCompile = false;
        // The window's framebuffer has no alpha channel and the window is as big as the picture drawn (a browser
        // canvas sized to the render size): the multisampled frame is resolved straight onto it, one full-screen
        // copy fewer a frame.
        bool ResolveOntoWindow = false;
        // The menu first: the first frames draw the HUD over the camera's clear colour, then the rest of the scene
        // (the seated crowd) is built behind it, a piece a frame, and the arena shows once it is whole. Leaving the
        // menu before then (a fast player) finishes it at once. Off: the constructor builds everything and the
        // first frame shows it.
        bool MenuFirst = false;
        // Where the feedback's haptic pulses go (the back end the shell runs on); none: no pulses.
        Platform* Haptics = nullptr;
    };

    // What tests and the web test hook read of the running game.
    struct ShellState {
        SessionPhase Session = SessionPhase::MainMenu;
        MatchPhase Phase = MatchPhase::Ready;
        bool Paused = false;
        int TutorialStep = -1;
        int ThrowsMade = 0;
        int BlueScore = 0;
        int CoralScore = 0;
    };

    // Needs a current OpenGL ES 3.0 (or WebGL2) context.
    explicit GameShell(const Options& options);
    ~GameShell();
    GameShell(const GameShell&) = delete;
    GameShell& operator=(const GameShell&) = delete;

    // The drawable size in pixels; the safe area in the same pixels, origin bottom-left.
    void Resize(int width, int height);
    void Resize(int width, int height, float safeLeft, float safeBottom, float safeWidth, float safeHeight);

    // Advances one rendered frame by the real elapsed time (the game cuts it into simulation steps itself).
    void Frame(float deltaSeconds);
    // Draws the 3D scene and the HUD into the renderer's target, then scales it onto the default framebuffer.
    void Render();
    void Present(int windowWidth, int windowHeight);
    void ReadPixels(std::vector<std::uint8_t>& rgba) const;

    // Pointers in window pixels with the origin at the top-left (as window systems report them).
    void PointerDown(std::int32_t id, float x, float y);
    void PointerMove(std::int32_t id, float x, float y);
    void PointerUp(std::int32_t id, float x, float y);
    void PointerCancel(std::int32_t id);

    // The application was sent to the background (true) or came back (false). Going to the background pauses
    // the game; coming back leaves it paused until the player resumes.
    void ApplicationPause(bool paused);
    void ApplicationFocus(bool focused);
    // The window closes or the page goes away: the match in play is saved.
    void ApplicationClosing();

    // ---- Replays ---------------------------------------------------------------------------------------------
    // Plays a replay in the game, drawn like a match: the touches no longer reach the game (a tap pauses or goes
    // on), the ticks come from the replay at real time (times the speed) until it ends, then the shell is the
    // player's again. The replay must outlive the playback.
    void StartReplay(const Replay& replay);
    // Ends the playback before its end (Escape or back); a replay watched from the results card goes back to them.
    void StopReplay();
    bool ReplayPlaying() const { return replayPlayer != nullptr; }
    static constexpr float FastReplaySpeed = 4.0f;
    void ToggleReplayPause() { replayPaused = !replayPaused; }
    bool ReplayPaused() const { return replayPaused; }
    void SetReplaySpeed(float speed) { replaySpeed = speed; }
    float ReplaySpeed() const { return replaySpeed; }
    MatchKeeper* Keeper() { return keeper.get(); }

    // The GL context is gone (a browser dropped WebGL, a driver reset): the game pauses as if sent to the
    // background, and nothing draws or makes a GL call until GraphicsRestored, called with a new context current,
    // which makes every GPU resource again from the CPU side. The match itself is untouched: it waits on the pause
    // card. Throws like the constructor when the new context cannot take the renderer.
    void GraphicsLost();
    void GraphicsRestored();
    bool GraphicsAvailable() const { return graphicsAvailable; }
    // Whether the last Present resolved the frame straight onto the window (ResolveOntoWindow).
    bool PresentedDirectly() const;

    // Whether the whole scene is built and drawn (always without MenuFirst).
    bool SceneShown() const { return startUp == StartUp::Done; }
    // How many frames the menu-first start shows the menu alone before it builds the rest, a piece a frame.
    static constexpr int MenuFramesBeforeBuilding = 10;

    ShellState State() const;
    // Presses the HUD control of that name with a pointer, as a finger would (down and up at its centre); false
    // when no such control is shown.
    bool Tap(std::string_view elementName);
    // Drives the game headless into one of the states worth a screenshot: "menu", "match" (a match in play),
    // "pause", "results", "tutorial" (the first lesson) or "second-half" (play after the switch of ends). False for an
    // unknown name.
    bool DriveTo(std::string_view state);

    AudioMixer& Mixer() { return *mixer; }
    Scene& World() { return *scene; }
    UiCanvas& Canvas() { return *canvas; }
    MobileHud& Hud() { return *hud; }
    Camera& GameCamera() { return *camera; }
    // The session the shell drives, and the game it runs (for what reads the match: the HUD, the web page).
    GameSession& Session() { return *session; }
    DodgeballGame& Game();
    GlRenderer& Renderer() { return *renderer; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    // What the menu-first start has still to do, in order.
    enum class StartUp { FirstFrame, Crowd, Reveal, Done };
    // One piece a frame while the menu is up; everything at once when it is not.
    void AdvanceStartUp();
    // The HUD's replay bar follows the playback: shown while one plays, its captions as it goes.
    void ShowReplayControls();
    // Whether a pointer at window pixels (origin top-left) lands on the replay bar.
    bool OnReplayControls(float x, float y);
    bool ReplayPointer(std::int32_t id) const;

    std::unique_ptr<AudioMixer> mixer;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<UiCanvas> canvas;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<UiRenderer> uiRenderer;
    MobileHud* hud = nullptr;
    std::unique_ptr<GameSession> session;
    Camera* camera = nullptr;
    // Last: it unbinds from the HUD and unplugs from the game before either goes.
    std::unique_ptr<MobileGameHud> gameHud;
    // Made before the HUD binding (it sees each command before the game does), gone before it.
    std::unique_ptr<MatchKeeper> keeper;
    std::unique_ptr<ReplayPlayer> replayPlayer;
    // The replay the results card offers, kept while it plays, and the match it interrupted.
    std::unique_ptr<Replay> watchedReplay;
    std::unique_ptr<MatchState> beforeReplay;
    // Frame time not yet stepped: the game moves in whole fixed steps, so a match is a sequence of equal ticks
    // that its replay can repeat exactly.
    float stepCarry = 0.0f;
    bool replayPaused = false;
    float replaySpeed = 1.0f;
    // Fingers that went down on the replay bar: the canvas follows them to their release.
    std::vector<std::int32_t> replayPointers;
    // The capture's read-back of the last rendered frame; uninstalled first, before the renderer goes.
    std::unique_ptr<ScreenCapture::ScopedReader> screenReader;
    int width = 1;
    int height = 1;
    bool profileRenderSize = true;
    bool profileApplied = false;
    bool graphicsAvailable = true;
    StartUp startUp = StartUp::Done;
    int menuFrames = 0;
    // Drawn instead of the scene until the scene is whole: nothing, so the HUD stands on the clear colour.
    std::unique_ptr<Scene> backdrop;
};

} // namespace Dodgeball
