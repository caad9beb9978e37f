#include "present/MatchDrawing.h"

#include "arena/ArenaView.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "simulation/DodgeballGame.h"

#include <string>

namespace Dodgeball {

MatchDrawing::MatchDrawing(Scene& sceneValue, const DodgeballGame& gameValue, bool withMeshes)
    : scene(sceneValue), game(gameValue) {
    for (const DodgeballGame::Ball& b : game.Balls()) {
        SceneObject& sphere = scene.CreateObject("Foam ball " + std::to_string(b.Id + 1));
        sphere.SetLocalScale(0.34f);
        if (withMeshes)
            sphere.AddComponent<MeshRenderer>(Primitives::SphereMesh(),
                                              ArenaView::Material({1.0f, 0.76f, 0.06f, 1.0f}));
        balls[static_cast<std::size_t>(b.Id)] = &sphere;
    }
    if (withMeshes) {
        // The match hides the ring at the end of every step and never shows it again: it stays hidden.
        SceneObject& ring = scene.CreateObject("Target ring");
        LineLoop& loop = ring.AddComponent<LineLoop>();
        loop.SetCircle(0.68f, 48);
        loop.Width = 0.035f;
        loop.StartColor = loop.EndColor = {1.0f, 0.4f, 0.28f, 0.9f};
        ring.SetActive(false);
        targetRing = &ring;
    }
    Write();
}

MatchDrawing::~MatchDrawing() {
    for (SceneObject* ball : balls)
        if (ball && !ball->IsDestroyed()) scene.Destroy(*ball);
    if (targetRing && !targetRing->IsDestroyed()) scene.Destroy(*targetRing);
}

void MatchDrawing::Write() const {
    for (const DodgeballGame::Ball& b : game.Balls()) {
        SceneObject& sphere = *balls[static_cast<std::size_t>(b.Id)];
        if (sphere.LocalPosition() != b.Centre) sphere.SetPosition(b.Centre);
        if (sphere.ActiveSelf() != b.Shown) sphere.SetActive(b.Shown);
    }
}

} // namespace Dodgeball
