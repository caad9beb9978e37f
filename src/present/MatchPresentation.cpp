#include "present/MatchPresentation.h"

#include "arena/ArenaView.h"
#include "arena/MatchCamera.h"
#include "feedback/MatchFeedback.h"
#include "platform/device/Preferences.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/MatchEventPresenter.h"
#include "simulation/DodgeballGame.h"

#include <array>

namespace Dodgeball {

MatchPresentation::MatchPresentation(Scene& sceneValue, DodgeballGame& gameValue, const Options& options)
    : scene(sceneValue), game(gameValue), arena(options.Arena) {
    if (arena) ArenaView::Build(scene);
    if (arena || options.Camera) {
        camera = std::make_unique<MatchCamera>(scene);
        game.SetCamera(&camera->View());
    }
    if (arena || options.Mixer) {
        Preferences* store = options.Store ? options.Store : &Preferences::Shared();
        feedback = &MatchFeedback::Create(
            scene, GameCamera(),
            MatchFeedback::Services{options.Mixer, options.RealTime, store, options.Seed, options.Haptics});
    }
    // The camera first: it frames the ends before the feedback places anything by them.
    if (camera) game.AddEventListener(camera.get());
    game.AddEventListener(this);
}

MatchPresentation::~MatchPresentation() {
    game.RemoveEventListener(this);
    if (camera) {
        game.RemoveEventListener(camera.get());
        if (game.GameCamera() == &camera->View()) game.SetCamera(nullptr);
    }
}

void MatchPresentation::Attach() {
    if (presenter || !game.Initialized()) return;
    std::array<SceneObject*, MatchEventPresenter::BallCount> views{};
    for (const DodgeballGame::Ball& b : game.Balls()) {
        views[static_cast<std::size_t>(b.Id)] = b.View;
        if (arena && !b.View->GetComponent<MeshRenderer>())
            b.View->AddComponent<MeshRenderer>(Primitives::SphereMesh(),
                                               ArenaView::Material({1.0f, 0.76f, 0.06f, 1.0f}));
    }
    // Trails and sound only where there is something to see or hear.
    if (arena || feedback) presenter = std::make_unique<MatchEventPresenter>(feedback, views);
}

Camera* MatchPresentation::GameCamera() const {
    return camera ? &camera->View() : nullptr;
}

void MatchPresentation::OnEvents(std::span<const MatchEvent> events, float) {
    if (presenter) presenter->Present(events);
}

void MatchPresentation::OnFrameEnded(float) {}

} // namespace Dodgeball
