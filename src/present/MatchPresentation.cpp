#include "present/MatchPresentation.h"

#include "arena/ArenaView.h"
#include "arena/MatchCamera.h"
#include "feedback/MatchFeedback.h"
#include "platform/device/Preferences.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/MatchDrawing.h"
#include "present/MatchEventPresenter.h"
#include "simulation/DodgeballGame.h"

#include <array>

namespace Dodgeball {

namespace {

// Writes the figures' poses into their scene nodes after every scene update, in every phase (the menu and the
// results show the court too, and a reset there changes the poses without a match frame to end).
class FigureDrawing final : public Behaviour {
public:
    explicit FigureDrawing(MatchPresentation& presentationValue) : Presentation(&presentationValue) {}
    void LateUpdate(float) override {
        if (Presentation) Presentation->WriteScene();
    }
    // Cleared by the presentation before it goes, so a deferred destruction never reaches a gone presentation.
    MatchPresentation* Presentation;
};

} // namespace

MatchPresentation::MatchPresentation(Scene& sceneValue, DodgeballGame& gameValue, const Options& options)
    : scene(sceneValue), game(gameValue), arena(options.Arena) {
    if (arena) {
        ArenaView::Build(scene);
        drawing = &scene.CreateObject("Figure drawing").AddComponent<FigureDrawing>(*this);
    }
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
    if (drawing) {
        static_cast<FigureDrawing*>(drawing)->Presentation = nullptr;
        if (!drawing->IsDestroyed()) scene.Destroy(drawing->Owner());
    }
    game.RemoveEventListener(this);
    if (camera) {
        game.RemoveEventListener(camera.get());
        if (game.GameCamera() == &camera->View()) game.SetCamera(nullptr);
    }
}

void MatchPresentation::Attach() {
    if (presenter || !game.Initialized()) return;
    // Figures, trails and sound only where there is something to see or hear; the balls' objects carry the trails.
    if (!arena && !feedback) return;
    objects = std::make_unique<MatchDrawing>(scene, game, arena);
    presenter = std::make_unique<MatchEventPresenter>(feedback, objects->Balls());
}

void MatchPresentation::WriteScene() {
    if (!game.Initialized()) return;
    if (objects) objects->Write();
}

Camera* MatchPresentation::GameCamera() const {
    return camera ? &camera->View() : nullptr;
}

void MatchPresentation::OnEvents(std::span<const MatchEvent> events, float) {
    // The trails start and stop where the balls are after the step that said so.
    if (objects) objects->Write();
    if (presenter) presenter->Present(events);
}

void MatchPresentation::OnFrameEnded(float) {
    // The figures are drawn only with the arena: they take the frame's last pose (also for frames run without
    // a scene update), the balls their last places.
    WriteScene();
}

} // namespace Dodgeball
