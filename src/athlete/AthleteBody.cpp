// AthleteBody: the model instance with its corrections, the rig build with its measurements, the bone map, the
// root frame and the decorations' flags. Posing, gait, geometry and solvers live in the other AthleteBody*.cpp
// sources.
#include "athlete/AthleteBody.h"

#include "common/Errors.h"
#include "common/Math.h"
#include "platform/assets/ModelLoader.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/device/Assets.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dodgeball {

const std::array<const char*, 4> AthleteBody::FingerNames = {"Index", "Middle", "Ring", "Pinky"};

namespace {

// The game's models: glTF files through the asset loader, which keeps one template per path.
SceneObject* InstantiateAsset(const std::string& path, SceneObject& parent) {
    const auto model = ModelLoader::Load(path);
    return model ? &model->Instantiate(parent.OwnerScene(), &parent) : nullptr;
}

AthleteBody::ModelInstantiator& Instantiator() {
    static AthleteBody::ModelInstantiator instance = InstantiateAsset;
    return instance;
}

std::string KeyOf(const std::string& nodeName) {
    const auto colon = nodeName.rfind(':');
    return colon == std::string::npos ? nodeName : nodeName.substr(colon + 1);
}

SceneObject& BoneIn(const std::unordered_map<std::string, SceneObject*>& bones, const std::string& name) {
    const auto it = bones.find(name);
    if (it == bones.end()) throw std::out_of_range("The bone '" + name + "' was not present in the bone map.");
    return *it->second;
}

// The sign of a side's palm normal against the root's forward, measured on the straightened instance.
float PalmSignOf(const std::unordered_map<std::string, SceneObject*>& bones, const SceneObject& root,
                 std::string_view side) {
    const std::string s(side);
    auto at = [&](const std::string& name) { return BoneIn(bones, name).Position(); };
    const glm::vec3 a = at(s + "Index") - at(s + "Pinky");
    const glm::vec3 b = at(s + "Middle") - at(s + "Hand");
    const float product = glm::dot(glm::cross(b, a), root.Forward());
    // A palm facing straight down or up in the bind pose leaves the sign to rounding; a human hand's layout then
    // decides: with index ahead of pinky the right palm normal is B x A and the left one its opposite.
    const float scale = glm::length(a) * glm::length(b);
    if (!(std::abs(product) > 0.02f * scale)) return side == "Left" ? -1.0f : 1.0f;
    return product < 0.0f ? -1.0f : 1.0f;
}

} // namespace

void AthleteBody::SetModelInstantiator(ModelInstantiator instantiator) {
    Instantiator() = instantiator ? std::move(instantiator) : ModelInstantiator(InstantiateAsset);
}

AthleteBody::ModelInstance AthleteBody::InstantiateModel(const std::string& resource, const std::string& variant,
                                                         const std::string& appearanceId, SceneObject& root) {
    // 3-4: the model instance.
    SceneObject* instance = Instantiator() ? Instantiator()(resource, root) : nullptr;
    if (!instance)
        throw InvalidOperation("Athlete model is missing: no glTF file " + resource + ".glb (or .gltf) in " +
                               Assets::Root());
    ModelInstance model;
    model.Top = instance;
    instance->SetName(appearanceId + " skinned art");

    // 5: bone map, first node of a name wins, prefixes up to a colon dropped.
    auto& bones = model.Bones;
    instance->Walk([&](SceneObject& node) { bones.emplace(KeyOf(node.Name()), &node); });
    auto require = [&](const std::string& name) {
        if (!bones.count(name)) throw InvalidOperation(variant + " has no required rig bone: " + name);
    };
    auto bone = [&](const std::string& name) -> SceneObject& { return BoneIn(bones, name); };

    // 6-9: straighten the model so its head is up the root's +y and its toes along +z.
    for (const char* name : {"Head", "Hips", "RightHand", "LeftUpperArm", "RightUpperArm"})
        require(name);
    const glm::vec3 headRoot = root.InverseTransformPoint(bone("Head").Position());
    const glm::vec3 hipsRoot0 = root.InverseTransformPoint(bone("Hips").Position());
    const float bodyLength = glm::length(headRoot - hipsRoot0);
    const glm::vec3 up = bodyLength > 1e-5f ? (headRoot - hipsRoot0) / bodyLength : glm::vec3(0.0f);
    // A zero up vector would turn the straightening rotation into NaN.
    if (up == glm::vec3(0.0f)) throw InvalidOperation(variant + " has no usable hips-to-head up direction.");
    require("LeftToe");
    require("RightToe");
    const std::string noForward = variant + " has no usable foot-to-toe forward direction.";
    glm::vec3 forward(0.0f);
    for (const char* side : {"Left", "Right"}) {
        const std::string s(side);
        const glm::vec3 toe = root.InverseTransformPoint(bone(s + "Toe").Position());
        const glm::vec3 foot = root.InverseTransformPoint(bone(s + "Foot").Position());
        // A foot without length would give a sole outline shrunk to a point, missing its line faults.
        if (glm::length(toe - foot) <= 1e-3f * bodyLength) throw InvalidOperation(noForward);
        forward += toe - foot;
    }
    forward -= up * glm::dot(forward, up);
    const float forwardLength = glm::length(forward);
    forward = forwardLength > 1e-5f ? forward / forwardLength : glm::vec3(0.0f);
    if (glm::dot(forward, forward) < 0.5f) throw InvalidOperation(noForward);
    const glm::quat look = Math::LookRotation(forward, up);
    instance->SetLocalRotation(glm::normalize(glm::inverse(look) * instance->LocalRotation()));

    // 10: mirrored side names: from here on "Right" is the athlete's own right (+x).
    if (root.InverseTransformPoint(bone("RightUpperArm").Position()).x < 0.0f) {
        std::vector<std::string> lefts;
        for (const auto& [key, node] : bones)
            if (key.rfind("Left", 0) == 0 && bones.count("Right" + key.substr(4))) lefts.push_back(key);
        for (const std::string& key : lefts)
            std::swap(bones[key], bones["Right" + key.substr(4)]);
    }

    // 11: ball socket under the right hand.
    SceneObject& rightHand = bone("RightHand");
    if (bones.count("BallSocket")) {
        model.Socket = bones["BallSocket"];
    } else {
        model.Socket = &root.OwnerScene().CreateObject("BallSocket", &rightHand);
        model.Socket->SetParent(&rightHand, true);
    }
    if (model.Socket->Parent() != &rightHand) model.Socket->SetParent(&rightHand, true);
    return model;
}

AthleteBody::AthleteBody(TeamSide teamValue, int jerseyNumber, glm::vec3 position) {
    SetRootPosition(position);
    SetRootRotation(teamValue == TeamSide::Blue ? Math::Identity() : Math::AngleAxis(180.0f, Math::Up()));
    Build(teamValue, jerseyNumber);
}

int AthleteBody::BoneIndex(const std::string& name) const {
    const auto it = bones.find(name);
    if (it == bones.end()) throw std::out_of_range("The bone '" + name + "' was not present in the bone map.");
    return it->second;
}

glm::vec3 AthleteBody::BonePosition(const std::string& name) const {
    return Root().ToWorldPoint(rig.Position(BoneIndex(name)));
}

glm::quat AthleteBody::BoneRotation(const std::string& name) const {
    return rootRotation * rig.Rotation(BoneIndex(name));
}

glm::quat AthleteBody::BoneLocalRotation(const std::string& name) const {
    return rig.LocalRotation(BoneIndex(name));
}

int AthleteBody::IndexOf(std::string_view name) const {
    const auto it = bones.find(std::string(name));
    return it == bones.end() ? -1 : it->second;
}

int AthleteBody::RequireIndex(std::string_view name) const {
    const int index = IndexOf(name);
    if (index < 0) throw std::out_of_range("The bone '" + std::string(name) + "' was not present in the bone map.");
    return index;
}

const AthleteBody::Side& AthleteBody::SideOf(std::string_view side) const {
    return side == "Left" ? leftSide : rightSide;
}

AthleteBody::RootFrame AthleteBody::Root() const {
    RootFrame rootFrame;
    rootFrame.position = rootPosition;
    rootFrame.rotation = rootRotation;
    rootFrame.scale = rootScale;
    return rootFrame;
}

glm::vec3 AthleteBody::RootFacing() const {
    return rootRotation * Math::Forward();
}

void AthleteBody::SetRootRotation(glm::quat value) {
    const float length = glm::length(value);
    rootRotation = length > 1e-12f ? value / length : Math::Identity();
    RefreshRootScale();
}

void AthleteBody::SetRootScale(glm::vec3 value) {
    rootLocalScale = value;
    RefreshRootScale();
}

void AthleteBody::RefreshRootScale() {
    // The scale along the rotated axes, computed as the scene graph computes it for a node without parent.
    const glm::mat3 r = glm::mat3_cast(rootRotation);
    const glm::mat3 m(r[0] * rootLocalScale.x, r[1] * rootLocalScale.y, r[2] * rootLocalScale.z);
    const glm::mat3 s = glm::mat3_cast(glm::inverse(rootRotation)) * m;
    rootScale = {s[0][0], s[1][1], s[2][2]};
}

void AthleteBody::Build(TeamSide teamValue, int numberValue) {
    team = teamValue;
    number = numberValue;
    builtAt = {rootPosition, rootRotation, rootLocalScale};
    // 1-2: who this is.
    idlePhaseOffset = 0.41f * static_cast<float>(ToIndex(team)) + 0.67f * static_cast<float>(number);
    appearance = CharacterAppearance::Resolve(team, number);
    referenceAthlete = number < 31;
    if (referenceAthlete) {
        twoHandedCarry = appearance.Identity == "CoralPower3";
        modelVariant = appearance.BodyRole;
        appearanceId = appearance.Identity;
        characterResource = appearance.Resource;
    } else {
        twoHandedCarry = false;
        modelVariant = "HeroAthlete";
        appearanceId = "Support";
        characterResource = "Characters/HeroAthlete";
    }

    // 3-11: the model, straightened, in a scratch scene under a root placed as this body's: only the rig and the
    // measurements taken here outlive the build.
    Scene scratch;
    SceneObject& root = scratch.CreateObject("Athlete body build");
    root.SetLocalPositionAndRotation(rootPosition, rootRotation);
    root.SetLocalScale(rootLocalScale);
    const ModelInstance model = InstantiateModel(characterResource, modelVariant, appearanceId, root);
    SceneObject* body = model.Top;
    auto bone = [&](const std::string& name) -> SceneObject& { return BoneIn(model.Bones, name); };

    // 12-13: size, so the head bone ends 1.8 x modelScale above the root.
    const float height = std::max(root.InverseTransformPoint(bone("Head").Position()).y, 0.01f);
    modelScale = modelVariant == "PowerAthlete" ? 0.99f : modelVariant == "PonytailAthlete" ? 0.95f : 0.97f;
    body->SetLocalScale(body->LocalScale() * ((1.8f / height) * modelScale));
    bodyBindPosition = body->LocalPosition();
    bodyBindRotation = body->LocalRotation();

    // 14-18: measurements.
    if (!model.Bones.count("RightThigh"))
        throw InvalidOperation(modelVariant + " has no required rig bone: RightThigh");
    shoulder = std::abs(root.InverseTransformPoint(bone("RightUpperArm").Position()).x) / modelScale;
    hip = std::abs(root.InverseTransformPoint(bone("RightThigh").Position()).x) / modelScale;
    leftPalmSign = PalmSignOf(model.Bones, root, "Left");
    rightPalmSign = PalmSignOf(model.Bones, root, "Right");
    const float s = std::max(root.LossyScale().x, 0.001f);
    auto reach = [&](const std::string& side) {
        const glm::vec3 thigh = bone(side + "Thigh").Position();
        const glm::vec3 shin = bone(side + "Shin").Position();
        const glm::vec3 foot = bone(side + "Foot").Position();
        return (glm::length(thigh - shin) + glm::length(shin - foot)) * 0.995f / s;
    };
    leftLegReach = reach("Left");
    rightLegReach = reach("Right");
    leftFootRootBindRotation = glm::inverse(root.Rotation()) * bone("LeftFoot").Rotation();
    rightFootRootBindRotation = glm::inverse(root.Rotation()) * bone("RightFoot").Rotation();

    // 19: bind pose, and the flat copy the pose code works on; bones by rig index from here on.
    std::vector<const SceneObject*> order;
    rig.Capture(*body, &order);
    auto indexOf = [&](const SceneObject* object) {
        const auto it = std::find(order.begin(), order.end(), object);
        return it == order.end() ? -1 : static_cast<int>(it - order.begin());
    };
    bones.clear();
    for (const auto& [key, node] : model.Bones) {
        const int index = indexOf(node);
        if (index >= 0) {
            bones.emplace(key, index);
            rig.MarkPosed(index);
        }
    }
    bodyIndex = 0;
    rig.MarkPosed(bodyIndex);
    socketIndex = indexOf(model.Socket);
    if (socketIndex >= 0) rig.MarkPosed(socketIndex);
    ResolveIndexes();

    // 20: soles and capsules.
    CacheGroundSolePoints();
    CacheHitCapsules();

    // 27: rest pose.
    ResetPose();
}

void AthleteBody::ResolveIndexes() {
    hipsIndex = IndexOf("Hips");
    spineIndex = IndexOf("Spine");
    chestIndex = IndexOf("Chest");
    neckIndex = IndexOf("Neck");
    headIndex = IndexOf("Head");
    ponytailIndex = IndexOf("Ponytail");
    for (Side* side : {&leftSide, &rightSide}) {
        const std::string s = side == &leftSide ? "Left" : "Right";
        side->upperArm = RequireIndex(s + "UpperArm");
        side->forearm = RequireIndex(s + "Forearm");
        side->hand = RequireIndex(s + "Hand");
        side->middleTip = IndexOf(s + "MiddleTip");
        for (int f = 0; f < 4; ++f) {
            side->fingers[f] = IndexOf(s + FingerNames[f]);
            side->tips[f] = IndexOf(s + FingerNames[f] + "Tip");
        }
        side->thigh = RequireIndex(s + "Thigh");
        side->shin = RequireIndex(s + "Shin");
        side->foot = RequireIndex(s + "Foot");
        side->toe = RequireIndex(s + "Toe");
        const auto hangsFrom = [&](int child, int parent) { return child >= 0 && rig.Parent(child) == parent; };
        side->directPalm = hangsFrom(side->fingers[1], side->hand) && hangsFrom(side->fingers[0], side->hand) &&
                           hangsFrom(side->fingers[3], side->hand);
        side->directFingers = true;
        for (int f = 0; f < 4; ++f) {
            const int finger = side->fingers[f];
            const int tip = side->tips[f];
            if (finger >= 0 && !hangsFrom(finger, side->hand)) side->directFingers = false;
            if (tip >= 0 && !hangsFrom(tip, finger >= 0 ? finger : side->hand)) side->directFingers = false;
        }
    }
    // The palm and the hand direction need these three fingers.
    for (const char* name : {"LeftMiddle", "LeftIndex", "LeftPinky", "RightMiddle", "RightIndex", "RightPinky"})
        RequireIndex(name);
}

void AthleteBody::SetHolding(bool value) {
    if (value && !holding && catchBlend > 0.15f) catchRecoilAge = 0.0f;
    holding = value;
}

} // namespace Dodgeball
