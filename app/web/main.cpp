// The browser entry point: the game shell on the page's canvas, driven by requestAnimationFrame through
// emscripten_set_main_loop, fed by html5.h touch, mouse, keyboard and visibility events, heard through Web Audio,
// with the preferences file mirrored into local storage. The page (index.html, shell.js) shows the loading bar and
// reports a missing WebGL2 before this ever runs.
//
// For the browser test and for people debugging on a phone, Module.dodgeballState() returns the game's state as
// JSON (the replay viewer's too) and Module.dodgeballElement(name) the on-screen rectangle of a HUD element in CSS
// pixels.
#include "GameShell.h"
#include "common/EnumNames.h"
#include "device/AndroidPhonePerformance.h"
#include "hud/MobileHud.h"
#include "platform/backend/web/WebPlatform.h"
#include "platform/backend/web/WebStorage.h"
#include "platform/device/DataFolder.h"
#include "platform/device/Log.h"
#include "platform/device/Preferences.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Shader.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "session/MatchSave.h"
#include "session/Replay.h"
#include "simulation/DodgeballGame.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <type_traits>

using namespace Dodgeball;

namespace {

constexpr const char* CanvasSelector = "#canvas";
constexpr const char* AssetFolder = "/assets";
constexpr const char* DataFolderPath = "/data";
constexpr const char* PreferencesStorageKey = "dodgeball.preferences";
constexpr const char* SavedMatchStorageKey = "dodgeball.saved-match";
constexpr const char* LastReplayStorageKey = "dodgeball.last-replay";

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_page_first_frame, (), {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
});
// clang-format on

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_page_graphics_restored, (), {
    if (Module['onGraphicsRestored']) Module['onGraphicsRestored']();
});
// clang-format on

// "?reference-render" on the page's address: draw without the shadow cache, levels of detail and culling.
EM_JS(int, dodgeball_page_reference_render, (),
      { return new URLSearchParams(location.search).has('reference-render') ? 1 : 0; });

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_page_fatal, (const char* text), {
    if (Module['onFatal']) Module['onFatal'](UTF8ToString(text));
});
// clang-format on

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", std::isfinite(value) ? value : 0.0);
    out += text;
}

// The game component, once the shell owns one: detected at compile time, so this entry point builds against the
// shell before and after the game is plugged into it.
template <class Shell> const DodgeballGame* FindGame(Shell& shell) {
    if constexpr (requires { shell.Game(); }) {
        auto&& game = shell.Game();
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(game)>>)
            return game;
        else
            return &game;
    } else {
        return nullptr;
    }
}

// The game on the web platform: the platform's events go to the shell (counted for the test hook), and each frame
// the platform asks for is the shell's.
class WebApp final : public PlatformInput {
public:
    WebApp() : platform(CanvasSelector), canvas(platform.Canvas()), audio(platform.Audio()) {
        // The canvas holds exactly the picture the game draws (the phone profile's size); the browser scales it
        // onto the page.
        canvas.SetPictureSize([](int width, int height) {
            const AndroidPhonePerformance::Size size = AndroidPhonePerformance::RenderSize(width, height);
            return WebCanvas::Size{size.Width, size.Height};
        });
        // The preferences file in the data folder is kept in local storage between visits.
        platform.PersistFile(std::string(DataFolderPath) + "/" + Preferences::FileName, PreferencesStorageKey);
        GameShell::Options options;
        options.MixerRateHz = platform.AudioRateHz();
        options.Haptics = &platform;
        options.Capture = false; // no device QA files in a visitor's browser
        // The match survives the tab: saved when the page hides (and every few seconds), offered on the next visit.
        options.KeepMatch = true;
        // The jersey numbers and light pools may show a few frames late rather than hold back the first frame.
        options.DrawWhileShadersCompile = true;
        // The canvas has no alpha and the picture's size: the frame is resolved straight onto it.
        options.ResolveOntoWindow = true;
        // The menu comes first and the crowd is seated behind it.
        options.MenuFirst = true;
        shell = std::make_unique<GameShell>(options);
        platform.StartAudio(shell->Mixer());
        platform.SetInput(this);
        ApplySize();
    }
    ~WebApp() override {
        platform.SetInput(nullptr);
        platform.StopAudio();
    }

    void Run(const Platform::FrameFunction& frame) { platform.Run(frame); }

    void Frame(float delta) {
        const double now = emscripten_get_now();
        shell->Frame(delta);
        const double simulated = emscripten_get_now();
        shell->Render();
        shell->Present(canvas.Width(), canvas.Height());
        const double drawn = emscripten_get_now();
        // Smoothed costs on the page's thread: the game's frame, and issuing its draw calls.
        updateMs += (simulated - now - updateMs) * 0.1;
        renderMs += (drawn - simulated - renderMs) * 0.1;
        if (++frames == 1) dodgeball_page_first_frame();
    }

    std::string State() const {
        std::string out = "{";
        out += "\"frames\":" + std::to_string(frames);
        out += ",\"width\":" + std::to_string(canvas.Width()) + ",\"height\":" + std::to_string(canvas.Height());
        out += ",\"cssWidth\":";
        AppendNumber(out, canvas.CssWidth());
        out += ",\"cssHeight\":";
        AppendNumber(out, canvas.CssHeight());
        out += ",\"devicePixelRatio\":";
        AppendNumber(out, canvas.DevicePixelRatio());
        const auto& safe = canvas.Safe();
        out += ",\"safeArea\":[";
        AppendNumber(out, safe.Left);
        out += ',';
        AppendNumber(out, safe.Bottom);
        out += ',';
        AppendNumber(out, safe.Width);
        out += ',';
        AppendNumber(out, safe.Height);
        out += "],\"pointerDowns\":" + std::to_string(pointerDowns);
        out += ",\"pointerMoves\":" + std::to_string(pointerMoves);
        out += ",\"pointerUps\":" + std::to_string(pointerUps);
        out += ",\"lastPointer\":[";
        AppendNumber(out, lastPointerX);
        out += ',';
        AppendNumber(out, lastPointerY);
        out += "],\"graphics\":";
        out += shell->GraphicsAvailable() ? "true" : "false";
        // The menu comes first; the whole arena behind it a few frames later.
        out += ",\"sceneShown\":";
        out += shell->SceneShown() ? "true" : "false";
        out += ",\"contextLosses\":" + std::to_string(contextLosses);
        out += ",\"contextRestores\":" + std::to_string(contextRestores);
        out += ",\"hidden\":";
        out += pageHidden ? "true" : "false";
        out += ",\"sideways\":";
        out += sideways ? "true" : "false";
        out += ",\"audio\":";
        AppendJsonString(out, audio.State());
        out += ",\"audioRate\":" + std::to_string(audio.SampleRate());
        out += ",\"updateMs\":";
        AppendNumber(out, updateMs);
        out += ",\"renderMs\":";
        AppendNumber(out, renderMs);
        out += ",\"presentedDirectly\":";
        out += shell->PresentedDirectly() ? "true" : "false";
        const Preferences& preferences = Preferences::Shared();
        out += ",\"preferences\":{\"difficulty\":" + std::to_string(preferences.GetInt("Dodgeball.Difficulty", 1));
        out += ",\"sound\":" + std::to_string(preferences.GetInt("dodgeball.sound", 1));
        out += ",\"haptics\":" + std::to_string(preferences.GetInt("dodgeball.haptics", 1)) + "}";
        out += ",\"uiVertices\":" + std::to_string(shell->Canvas().DrawList().Vertices.size());
        out += ",\"replay\":{\"playing\":";
        out += shell->ReplayPlaying() ? "true" : "false";
        out += ",\"paused\":";
        out += shell->ReplayPaused() ? "true" : "false";
        out += ",\"speed\":";
        AppendNumber(out, shell->ReplaySpeed());
        out += ",\"offered\":";
        out += shell->Hud().ReplayOffered() ? "true" : "false";
        out += '}';
        const DodgeballGame* game = FindGame(*shell);
        out += ",\"game\":";
        out += game ? "true" : "false";
        if (game) {
            out += ",\"session\":";
            AppendJsonString(out, ToString(game->Session));
            out += ",\"phase\":";
            AppendJsonString(out, ToString(game->Rules().Phase()));
            out += ",\"paused\":";
            out += game->Paused ? "true" : "false";
            out += ",\"throwsMade\":" + std::to_string(game->ThrowsMade);
            out += ",\"simulationTime\":";
            AppendNumber(out, game->SimulationTime());
            out += ",\"difficulty\":" + std::to_string(static_cast<int>(game->Difficulty));
            const auto* controlled = game->ControlledAthlete();
            out += ",\"controlledHasBall\":";
            out += controlled && controlled->Held ? "true" : "false";
            out += ",\"controlledIndex\":" + std::to_string(controlled ? controlled->Index : -1);
            // A held ball counts for a throw once activated behind the attack line.
            out += ",\"controlledBallActive\":";
            out +=
                controlled && controlled->Held && game->Rules().GetBallActivation(controlled->Held) ? "true" : "false";
            // Blue athletes holding a ball, and those whose ball is activated: a bit per player index.
            int holders = 0, readyHolders = 0;
            for (const auto& athlete : game->Players()) {
                if (athlete.Team != TeamSide::Blue || !athlete.Held) continue;
                holders |= 1 << athlete.Index;
                if (game->Rules().GetBallActivation(athlete.Held)) readyHolders |= 1 << athlete.Index;
            }
            out += ",\"blueHolders\":" + std::to_string(holders);
            out += ",\"blueReadyHolders\":" + std::to_string(readyHolders);
            out += ",\"blueScore\":" + std::to_string(game->Rules().Score(TeamSide::Blue));
            out += ",\"coralScore\":" + std::to_string(game->Rules().Score(TeamSide::Coral));
        }
        out += '}';
        return out;
    }

    // The element's bounds in CSS pixels with the origin at the top-left, as a page script taps them.
    std::string Element(std::string_view name) const {
        UiCanvas& ui = shell->Canvas();
        ui.Layout();
        const UiElement* element = ui.Root().Name == name ? &ui.Root() : ui.Root().FindDescendant(name);
        if (!element) return "{\"found\":false}";
        const UiRectangle r = element->ScreenRect();
        const double sx = canvas.ScaleX(), sy = canvas.ScaleY();
        std::string out = "{\"found\":true,\"active\":";
        out += element->ActiveInHierarchy() ? "true" : "false";
        out += ",\"x\":";
        AppendNumber(out, r.X / sx);
        out += ",\"y\":";
        AppendNumber(out, (canvas.Height() - r.Y - r.Height) / sy);
        out += ",\"width\":";
        AppendNumber(out, r.Width / sx);
        out += ",\"height\":";
        AppendNumber(out, r.Height / sy);
        out += ",\"text\":";
        std::string text;
        CollectText(*element, text);
        AppendJsonString(out, text);
        out += '}';
        return out;
    }

    // --- PlatformInput ------------------------------------------------------------------------------------------
    void PointerDown(std::int32_t id, float x, float y) override {
        ++pointerDowns;
        Remember(x, y);
        shell->PointerDown(id, x, y);
    }
    void PointerMove(std::int32_t id, float x, float y) override {
        ++pointerMoves;
        Remember(x, y);
        shell->PointerMove(id, x, y);
    }
    void PointerUp(std::int32_t id, float x, float y) override {
        ++pointerUps;
        Remember(x, y);
        shell->PointerUp(id, x, y);
    }
    void PointerCancel(std::int32_t id) override { shell->PointerCancel(id); }
    bool KeyDown(std::string_view code) override {
        // Watching a replay: the desktop's keys (its bar is there for fingers).
        if (shell->ReplayPlaying()) {
            if (code == "KeyP" || code == "Space")
                shell->ToggleReplayPause();
            else if (code == "KeyF")
                shell->SetReplaySpeed(shell->ReplaySpeed() > 1.0f ? 1.0f : GameShell::FastReplaySpeed);
            else if (code == "Escape" || code == "BrowserBack")
                shell->StopReplay();
            else
                return false;
            return true;
        }
        // Escape first closes a question the pause card asks; Escape and P work the pause button while it is on
        // screen (during play).
        if (code == "Escape" && shell->Hud().CloseQuestion()) return true;
        if (code != "Escape" && code != "KeyP") return false;
        const UiElement* pause = shell->Canvas().Root().FindDescendant("Pause");
        if (!pause || !pause->ActiveInHierarchy()) return false;
        shell->Hud().PausePressed.Invoke();
        return true;
    }
    void ApplicationPause(bool hidden) override {
        pageHidden = hidden;
        audio.SetPageHidden(hidden || sideways);
        shell->ApplicationPause(hidden);
    }
    // The page covers the game while a phone is held sideways: a match in play pauses, and resumes when the
    // phone is upright again unless the player had paused it already.
    void Sideways(bool turned) {
        if (turned == sideways) return;
        sideways = turned;
        audio.SetPageHidden(pageHidden || sideways);
        if (turned) {
            const bool wasPaused = shell->State().Paused;
            if (!wasPaused && shell->State().Session == SessionPhase::Match) shell->Hud().PausePressed.Invoke();
            pausedWhileSideways = !wasPaused && shell->State().Paused;
        } else if (pausedWhileSideways) {
            pausedWhileSideways = false;
            if (shell->State().Paused) shell->Hud().PausePressed.Invoke();
        }
    }

    void ApplicationFocus(bool focused) override { shell->ApplicationFocus(focused); }
    // A page is never told it ends (it hides first, and the match is saved then); kept for the contract.
    void ApplicationTerminating() override { shell->ApplicationClosing(); }
    void Resize(const DrawableSize&) override { ApplySize(); }
    // A lost context draws nothing and touches none of its objects; the page says so meanwhile. It comes back by
    // itself (the browser's restore), and the match waits on the pause card.
    void GraphicsLost() override {
        if (!shell->GraphicsAvailable()) return;
        ++contextLosses;
        shell->GraphicsLost();
    }
    void GraphicsRestored() override {
        shell->GraphicsRestored();
        ++contextRestores;
        dodgeball_page_graphics_restored();
    }

private:
    void ApplySize() {
        const auto& safe = canvas.Safe();
        shell->Resize(canvas.Width(), canvas.Height(), safe.Left, safe.Bottom, safe.Width, safe.Height);
    }
    void Remember(float x, float y) {
        lastPointerX = x;
        lastPointerY = y;
    }
    static void CollectText(const UiElement& element, std::string& out) {
        if (const UiText* text = element.Text(); text && !text->Text().empty()) {
            if (!out.empty()) out += ' ';
            out += text->Text();
        }
        for (std::size_t i = 0; i < element.ChildCount(); ++i)
            CollectText(element.Child(i), out);
    }

    WebPlatform platform; // before the shell: the shell needs a current WebGL2 context and the audio rate
    WebCanvas& canvas;
    WebAudioOutput& audio;
    std::unique_ptr<GameShell> shell;
    double updateMs = 0, renderMs = 0;
    long frames = 0;
    long pointerDowns = 0, pointerMoves = 0, pointerUps = 0;
    long contextLosses = 0, contextRestores = 0;
    float lastPointerX = 0, lastPointerY = 0;
    bool pageHidden = false;
    bool sideways = false, pausedWhileSideways = false;
};

WebApp* app = nullptr;
std::string reply; // keeps the last answer alive for the page to read

void RunFrame(float delta) {
    try {
        app->Frame(delta);
    } catch (const std::exception& error) {
        emscripten_cancel_main_loop();
        Log::Warning(std::string("The game stopped: ") + error.what());
        dodgeball_page_fatal(error.what());
    }
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* dodgeball_state_json() {
    reply = app ? app->State() : std::string("{\"frames\":0}");
    return reply.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* dodgeball_element_json(const char* name) {
    reply = app && name ? app->Element(name) : std::string("{\"found\":false}");
    return reply.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void dodgeball_set_sideways(int sideways) {
    if (app) app->Sideways(sideways != 0);
}

int main() {
    // Information goes to the console's log level, warnings to its warning level.
    Log::SetSink([](LogLevel level, std::string_view text) {
        emscripten_log(level == LogLevel::Warning ? EM_LOG_WARN : EM_LOG_CONSOLE, "%.*s", static_cast<int>(text.size()),
                       text.data());
    });
    // The packaged assets and the data folder live in the in-memory file system.
    setenv("DODGEBALL_ASSET_DIR", AssetFolder, 1);
    setenv("DODGEBALL_DATA_DIR", DataFolderPath, 1);
    Shader::SetAssetRoot(AssetFolder);
    RenderSettings::Active().ReferenceRender = dodgeball_page_reference_render() != 0;
    WebStorage::MirrorBinaryFile(std::string(DataFolderPath) + "/" + MatchSave::FileName, SavedMatchStorageKey);
    // The last finished match's replay too, so "watch the replay" outlives a reload as it outlives a restart.
    WebStorage::MirrorBinaryFile(std::string(DataFolderPath) + "/" + Replay::FileName, LastReplayStorageKey);
    try {
        app = new WebApp();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dodgeball: %s\n", error.what());
        dodgeball_page_fatal(error.what());
        return 1;
    }
    app->Run(RunFrame);
    return 0;
}
