#pragma once
// MatchDrawing: the scene objects that show the match — a figure for each athlete's and retriever's body, the
// balls and the target ring — created by the presentation and written from the match's values after every step
// and frame. The match keeps its bodies and where each ball is and whether it shows; it creates and reads no scene
// object of its own.
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace Dodgeball {

class AthleteFigure;
class DodgeballGame;
class Scene;
class SceneObject;

class MatchDrawing {
public:
    static constexpr int BallCount = 6;

    // Creates the balls' objects (with their meshes when withMeshes) and, with the meshes, the athletes' and
    // retrievers' figures and the target ring, for an initialized game.
    MatchDrawing(Scene& scene, const DodgeballGame& game, bool withMeshes);
    ~MatchDrawing();
    MatchDrawing(const MatchDrawing&) = delete;
    MatchDrawing& operator=(const MatchDrawing&) = delete;

    // Each ball's object, by ball id (the trails ride on them).
    std::span<SceneObject* const, BallCount> Balls() const { return balls; }
    SceneObject* TargetRing() const { return targetRing; }
    // The athletes' figures by roster slot, and the retrievers' by their index in the game (empty without meshes).
    const std::vector<std::unique_ptr<AthleteFigure>>& Athletes() const { return athletes; }
    const std::vector<std::unique_ptr<AthleteFigure>>& Retrievers() const { return retrievers; }

    // The balls' centres and visibility into their objects, and the bodies into their figures (retrievers made
    // anew get new figures).
    void Write();

private:
    void BuildRetrievers();

    Scene& scene;
    const DodgeballGame& game;
    bool meshes;
    std::vector<std::unique_ptr<AthleteFigure>> athletes;
    std::vector<std::unique_ptr<AthleteFigure>> retrievers;
    int retrieverGeneration = -1;
    std::array<SceneObject*, BallCount> balls{};
    SceneObject* targetRing = nullptr;
};

} // namespace Dodgeball
