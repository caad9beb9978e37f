// The window-system-free game shell shared by the desktop and web entry points.
#include "GameShell.h"

#include "arena/ArenaView.h"
#include "hud/MobileHud.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/gles3/GlRenderer.h"
#include "platform/backend/gles3/UiRenderer.h"
#include "platform/device/Random.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiCanvas.h"

#include <algorithm>

namespace Dodgeball {

GameShell::GameShell(const Options& options)
    : mixer(std::make_unique<AudioMixer>(options.MixerRateHz)), scene(std::make_unique<Scene>()),
      canvas(std::make_unique<UiCanvas>()), renderer(std::make_unique<GlRenderer>()),
      uiRenderer(std::make_unique<UiRenderer>()) {
    if (options.Seed) Random::Shared().Seed(*options.Seed);
    ArenaView::Build(*scene);
    camera = &ArenaView::CreateCamera(*scene);
    canvas->SetScreen(width, height);
    hud = &MobileHud::Create(*canvas);
    renderer->SetOverlay([this](int w, int h) { uiRenderer->Draw(canvas->BuildDrawList(), w, h); });
}

GameShell::~GameShell() = default;

void GameShell::Resize(int w, int h) {
    Resize(w, h, 0.0f, 0.0f, static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1)));
}

void GameShell::Resize(int w, int h, float safeLeft, float safeBottom, float safeWidth, float safeHeight) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    canvas->SetScreen(width, height, UiRectangle{safeLeft, safeBottom, safeWidth, safeHeight});
}

void GameShell::Frame(float deltaSeconds) {
    const float delta = std::clamp(deltaSeconds, 0.0f, 0.25f);
    canvas->Update(delta);
    scene->Update(delta);
}

void GameShell::Render() { renderer->Render(*scene, *camera, width, height); }

void GameShell::Present(int windowWidth, int windowHeight) { renderer->PresentToWindow(windowWidth, windowHeight); }

void GameShell::ReadPixels(std::vector<std::uint8_t>& rgba) const { renderer->ReadPixels(rgba); }

// The canvas works in pixels with y upward; window systems report y downward.
void GameShell::PointerDown(std::int32_t id, float x, float y) {
    canvas->PointerDown(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerMove(std::int32_t id, float x, float y) {
    canvas->PointerMove(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerUp(std::int32_t id, float x, float y) {
    canvas->PointerUp(id, {x, static_cast<float>(height) - y});
}
void GameShell::PointerCancel(std::int32_t id) { canvas->PointerCancel(id); }

void GameShell::ApplicationPause(bool paused) { scene->Pause(paused); }
void GameShell::ApplicationFocus(bool focused) { scene->Focus(focused); }

} // namespace Dodgeball
