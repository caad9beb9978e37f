#pragma once
// AthleteFigure: the drawing of one AthleteBody — a root node with an instance of the body's character model, the
// game's materials on its slots and the program-made decorations (held ball, selection rings, contact shadow,
// glasses, the back jersey number). Write copies the body's root frame, bone locals and decoration flags into
// the nodes; the body never reads them back.
//
// Operations are spread over sources by concern: AthleteFigure.cpp (build, write, visibility),
// AthleteFigureDecorations.cpp (materials and decorations).
#include "common/TeamSide.h"

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Dodgeball {

class AthleteBody;
class LineLoop;
class Material;
class Scene;
class SceneObject;

class AthleteFigure {
public:
    // Builds the drawing of a built body under a new root object named name (empty: "<Team> Athlete <number>"),
    // at the frame the body was built at (so the decorations sit as on the body's own build), then writes the
    // body's current state into it. Throws InvalidOperation when the character model or the jersey-number shader
    // is missing or the model's node tree differs from the body's rig.
    AthleteFigure(Scene& scene, const AthleteBody& body, const std::string& name = {});
    // Destroys the figure's objects.
    ~AthleteFigure();
    AthleteFigure(const AthleteFigure&) = delete;
    AthleteFigure& operator=(const AthleteFigure&) = delete;

    // The body's root frame, pose, held ball and visibility into the nodes.
    void Write();

    const AthleteBody& Body() const { return body; }
    SceneObject& Root() const { return *root; }
    // The model's top node (the skinned art).
    SceneObject* Model() const { return nodes.empty() ? nullptr : nodes.front(); }
    // The node of a named bone; throws std::out_of_range for a name the body's bone map lacks.
    SceneObject& Bone(const std::string& name) const;
    // The node that draws rig node index (std::out_of_range past the rig).
    SceneObject& Node(int index) const { return *nodes.at(static_cast<std::size_t>(index)); }
    SceneObject* BallSocket() const { return ballSocket; }
    SceneObject* HeldBall() const { return heldBall; }
    SceneObject* ContactShadow() const { return contactShadow; }
    SceneObject* SelectionGlow() const { return selection; }
    SceneObject* SelectionCore() const { return selectionCore; }
    // The mesh of the glasses, in the head bone's space.
    SceneObject* Glasses() const { return glasses; }
    SceneObject* JerseyNumber() const { return jerseyNumber; }

    // --- Materials and decorations ----------------------------------------------------------------------------
    static std::shared_ptr<Material> CharacterMaterial(const std::string& slotName, TeamSide team, int jerseyNumber);
    static std::shared_ptr<Material> JerseyNumberMaterial();

private:
    void AddHeldBall();
    LineLoop& SelectionRing(const std::string& nodeName, float radius, float width, glm::vec4 colour);
    SceneObject& CreateContactShadow();
    void AddGlasses();
    void AddNumber(const std::string& text);
    void RefreshVisibility();

    Scene& scene;
    const AthleteBody& body;
    SceneObject* root = nullptr;
    // The model's nodes in the body's rig order.
    std::vector<SceneObject*> nodes;
    SceneObject* ballSocket = nullptr;
    SceneObject* heldBall = nullptr;
    SceneObject* contactShadow = nullptr;
    SceneObject* selection = nullptr;
    SceneObject* selectionCore = nullptr;
    SceneObject* glasses = nullptr;
    SceneObject* jerseyNumber = nullptr;
};

} // namespace Dodgeball
