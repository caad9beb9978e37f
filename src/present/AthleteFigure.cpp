// AthleteFigure: the build of the drawing from a body (the same model instance and corrections, nodes matched to
// the rig), the write of the body's state and the decorations' visibility.
#include "present/AthleteFigure.h"

#include "athlete/AthleteBody.h"
#include "common/Errors.h"
#include "platform/render/LineLoop.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <string>

namespace Dodgeball {

namespace {

// Walks depth first, each parent before its children. The result's positions are used as rig
// indices, so this order has to agree with the order in which the body's rig numbers its nodes.
void Collect(SceneObject& object, std::vector<SceneObject*>& out) {
    out.push_back(&object);
    for (SceneObject* child : object.Children())
        Collect(*child, out);
}

// A null object is skipped, and one already in the wanted state is not touched.
void Show(SceneObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

} // namespace

AthleteFigure::AthleteFigure(Scene& sceneValue, const AthleteBody& bodyValue, const std::string& name)
    : scene(sceneValue), body(bodyValue) {
    const std::string team = body.Team() == TeamSide::Blue ? "Blue" : "Coral";
    root = &scene.CreateObject(name.empty() ? team + " Athlete " + std::to_string(body.JerseyNumber()) : name);
    const AthleteBody::BuildFrame& built = body.BuiltAt();
    // The root stands at the build frame until the last line of the constructor. The glasses and
    // the jersey number are placed through the root's and the bones' transforms, so they have to
    // be added before Write moves either.
    root->SetLocalPositionAndRotation(built.Position, built.Rotation);
    root->SetLocalScale(built.Scale);

    // The body's model, corrected as the body's build corrected it at the same root frame, so its node tree and
    // bind locals are the rig's; the rig also carries the sizes the build gave the nodes.
    const AthleteBody::ModelInstance model =
        AthleteBody::InstantiateModel(body.CharacterResource(), body.ModelVariant(), body.AppearanceId(), *root);
    Collect(*model.Top, nodes);
    const AthleteRig& rig = body.Rig();
    // Bone, Node and the socket lookup below index nodes with rig indices, so the two counts must
    // be equal before any of them is used.
    if (static_cast<int>(nodes.size()) != rig.Count())
        throw InvalidOperation(body.ModelVariant() + " drawing has " + std::to_string(nodes.size()) +
                               " nodes where its body's rig has " + std::to_string(rig.Count()) + ".");
    for (int i = 0; i < rig.Count(); ++i)
        if (nodes[static_cast<std::size_t>(i)]->LocalScale() != rig.LocalScale(i))
            nodes[static_cast<std::size_t>(i)]->SetLocalScale(rig.LocalScale(i));
    // A negative socket index means the rig has no node for the socket; the model instance's own
    // socket is taken instead.
    ballSocket = body.SocketIndex() >= 0 ? nodes[static_cast<std::size_t>(body.SocketIndex())] : model.Socket;

    // Materials by slot name.
    std::vector<SkinnedMeshRenderer*> parts;
    model.Top->GetComponentsInChildren<SkinnedMeshRenderer>(parts, false);
    for (SkinnedMeshRenderer* part : parts) {
        // The old material serves only for its name. An empty slot passes an empty name, which
        // gets CharacterMaterial's fallback colour.
        for (auto& slot : part->Materials)
            slot = CharacterMaterial(slot ? slot->Name : std::string(), body.Team(), body.JerseyNumber());
        part->CastShadows = true;
        part->ReceiveShadows = true;
    }

    // Decorations.
    AddHeldBall();
    selection = &SelectionRing("Cyan selection glow", 0.66f, 0.1f, {0.04f, 0.85f, 1.0f, 0.23f}).Owner();
    selectionCore = &SelectionRing("Cyan selection core", 0.65f, 0.035f, {0.3f, 1.0f, 1.0f, 1.0f}).Owner();
    contactShadow = &CreateContactShadow();
    if (body.JerseyNumber() <= 30 && body.Appearance().Glasses) AddGlasses();
    AddNumber(std::to_string(body.JerseyNumber()));

    Write();
}

AthleteFigure::~AthleteFigure() {
    if (root && !root->IsDestroyed()) scene.Destroy(*root);
}

// Works only once the constructor has filled nodes; AddGlasses and AddNumber depend on that.
SceneObject& AthleteFigure::Bone(const std::string& name) const {
    return *nodes[static_cast<std::size_t>(body.BoneIndex(name))];
}

// Root values are compared first and set only when they differ. The held ball is a child of the
// root, not of the hand, so it takes the socket's position in root space; its scale is left as it
// is.
void AthleteFigure::Write() {
    const glm::vec3 position = body.RootPosition();
    const glm::quat rotation = body.RootRotation();
    if (root->LocalPosition() != position || root->LocalRotation() != rotation)
        root->SetLocalPositionAndRotation(position, rotation);
    if (root->LocalScale() != body.RootLocalScale()) root->SetLocalScale(body.RootLocalScale());
    body.Rig().WriteTo(nodes);
    if (heldBall && body.SocketIndex() >= 0 && heldBall->LocalPosition() != body.SocketRootPosition())
        heldBall->SetLocalPosition(body.SocketRootPosition());
    RefreshVisibility();
}

// Being out of play overrides the other flags: a body that is not alive shows no ball or rings
// even if it still holds or is selected. The glasses and number hang from bones, under the model.
void AthleteFigure::RefreshVisibility() {
    const bool alive = body.Alive();
    Show(Model(), alive);
    Show(contactShadow, alive);
    Show(heldBall, alive && body.Holding());
    Show(selection, alive && body.Selected());
    Show(selectionCore, alive && body.Selected());
}

} // namespace Dodgeball
