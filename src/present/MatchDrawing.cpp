/*
 * Keeps the scene's objects in step with the match's values, in one direction only. The
 * constructor makes the balls and, with meshes, the athletes' figures and the target ring, then
 * finishes through Write. Write copies each ball's place and visibility, replaces the retrievers'
 * figures when the game's retriever generation has changed, and has each figure copy its body.
 * Without meshes the balls are bare nodes and nothing else is drawn.
 */
#include "present/MatchDrawing.h"

#include "arena/ArenaView.h"
#include "athlete/AthleteBody.h"
#include "platform/render/LineLoop.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "present/AthleteFigure.h"
#include "simulation/BallRetrieverAgent.h"
#include "simulation/DodgeballGame.h"

#include <string>

namespace Dodgeball {

MatchDrawing::MatchDrawing(Scene& sceneValue, const DodgeballGame& gameValue, bool withMeshes)
    : scene(sceneValue), game(gameValue), meshes(withMeshes) {
    if (meshes)
        for (const DodgeballGame::Athlete& a : game.Players())
            athletes.push_back(std::make_unique<AthleteFigure>(scene, game.Figure(a)));
    for (const DodgeballGame::Ball& b : game.Balls()) {
        SceneObject& sphere = scene.CreateObject("Foam ball " + std::to_string(b.Id + 1));
        sphere.SetLocalScale(0.34f);
        if (withMeshes)
            sphere.AddComponent<MeshRenderer>(Primitives::SphereMesh(),
                                              ArenaView::Material({1.0f, 0.76f, 0.06f, 1.0f}));
        // Ids are used as indices, so they must lie from 0 to BallCount - 1; only the object's
        // name counts from 1.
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

// Clearing the list destroys the old figures before new ones are made. Recording the generation
// keeps Write from rebuilding until it changes again.
void MatchDrawing::BuildRetrievers() {
    retrievers.clear();
    retrieverGeneration = game.RetrieverGeneration();
    for (const BallRetrieverAgent* r : game.Retrievers()) {
        const std::string name = std::string(r->Team == TeamSide::Blue ? "Blue" : "Coral") + " ball retriever " +
                                 (r->LaneSide() < 0 ? "left" : "right");
        // The figure's own Write does not reset the ball's scale, the materials or the text, so
        // the changes below are needed only once per figure. The held ball goes from 0.34 to about
        // 0.148.
        auto figure = std::make_unique<AthleteFigure>(scene, *r->Avatar, name);
        // Smaller than the athletes, so is the ball in its hand; a plain colour per lane and an "R" on the back.
        if (SceneObject* held = figure->HeldBall()) held->SetLocalScale(held->LocalScale() * 0.43589747f);
        const glm::vec4 colour =
            r->LaneSide() < 0 ? glm::vec4(191, 157, 76, 255) / 255.0f : glm::vec4(126, 141, 156, 255) / 255.0f;
        std::vector<SkinnedMeshRenderer*> skins;
        figure->Root().GetComponentsInChildren(skins, true);
        for (SkinnedMeshRenderer* skin : skins)
            if (!skin->Materials.empty()) skin->Materials[0] = ArenaView::Material(colour);
        std::vector<Text3D*> texts;
        figure->Root().GetComponentsInChildren(texts, true);
        for (Text3D* t : texts)
            t->Text = "R";
        retrievers.push_back(std::move(figure));
    }
}

MatchDrawing::~MatchDrawing() {
    athletes.clear();
    retrievers.clear();
    for (SceneObject* ball : balls)
        if (ball && !ball->IsDestroyed()) scene.Destroy(*ball);
    if (targetRing && !targetRing->IsDestroyed()) scene.Destroy(*targetRing);
}

void MatchDrawing::Write() {
    for (const DodgeballGame::Ball& b : game.Balls()) {
        SceneObject& sphere = *balls[static_cast<std::size_t>(b.Id)];
        // The balls have no parent, so the local position compared and the world position set are
        // the same.
        if (sphere.LocalPosition() != b.Centre) sphere.SetPosition(b.Centre);
        if (sphere.ActiveSelf() != b.Shown) sphere.SetActive(b.Shown);
    }
    if (!meshes) return;
    // Must come before the figures are written: each figure keeps a reference to its retriever's
    // body, and a new generation means those bodies may have been replaced.
    if (retrieverGeneration != game.RetrieverGeneration()) BuildRetrievers();
    for (const auto& figure : athletes)
        figure->Write();
    for (const auto& figure : retrievers)
        figure->Write();
}

} // namespace Dodgeball
