#pragma once
// MatchDrawing: the scene objects that show the match's balls and the target ring, created by the presentation and
// written from the match's values after every step and frame. The match keeps where each ball is and whether it
// shows; it creates and reads no scene object of its own.
#include <array>
#include <span>

namespace Dodgeball {

class DodgeballGame;
class Scene;
class SceneObject;

class MatchDrawing {
public:
    static constexpr int BallCount = 6;

    // Creates the balls' objects (with their meshes when withMeshes) and, with the meshes, the target ring, for an
    // initialized game.
    MatchDrawing(Scene& scene, const DodgeballGame& game, bool withMeshes);
    ~MatchDrawing();
    MatchDrawing(const MatchDrawing&) = delete;
    MatchDrawing& operator=(const MatchDrawing&) = delete;

    // Each ball's object, by ball id (the trails ride on them).
    std::span<SceneObject* const, BallCount> Balls() const { return balls; }
    SceneObject* TargetRing() const { return targetRing; }

    // The balls' centres and visibility into their objects.
    void Write() const;

private:
    Scene& scene;
    const DodgeballGame& game;
    std::array<SceneObject*, BallCount> balls{};
    SceneObject* targetRing = nullptr;
};

} // namespace Dodgeball
