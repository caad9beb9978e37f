// AthleteView: creation, the rig build with its corrections and measurements, the bone map and visibility.
// Posing, gait, geometry, solvers and decorations live in the other AthleteView*.cpp sources.
#include "athlete/AthleteView.h"

#include "common/Errors.h"
#include "common/Math.h"
#include "platform/assets/ModelLoader.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/device/Assets.h"
#include "platform/render/LineLoop.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dodgeball {

// The order is an index shared with Side::fingers and Side::tips: ResolveIndexes reads 0 as Index,
// 1 as Middle and 3 as Pinky, so reordering the names would break the palm test there.
const std::array<const char*, 4> AthleteView::FingerNames = {"Index", "Middle", "Ring", "Pinky"};

namespace {

// The game's models: glTF files through the asset loader, which keeps one template per path.
SceneObject* InstantiateAsset(const std::string& path, SceneObject& parent) {
    // A model that fails to load comes back as null, which Build turns into an exception naming
    // the resource.
    const auto model = ModelLoader::Load(path);
    return model ? &model->Instantiate(parent.OwnerScene(), &parent) : nullptr;
}

// A function-local static, so it is ready whenever it is first needed and is shared by all
// athletes.
AthleteView::ModelInstantiator& Instantiator() {
    static AthleteView::ModelInstantiator instance = InstantiateAsset;
    return instance;
}

// Cuts after the last colon, so "rig:Hips" and "a:rig:Hips" both give "Hips"; a name without a
// colon is kept whole.
std::string KeyOf(const std::string& nodeName) {
    const auto colon = nodeName.rfind(':');
    return colon == std::string::npos ? nodeName : nodeName.substr(colon + 1);
}

const char* TeamName(TeamSide team) {
    return team == TeamSide::Blue ? "Blue" : "Coral";
}

} // namespace

// An empty function restores the asset loader. The choice takes effect in later Build calls;
// athletes already built keep their models.
void AthleteView::SetModelInstantiator(ModelInstantiator instantiator) {
    Instantiator() = instantiator ? std::move(instantiator) : ModelInstantiator(InstantiateAsset);
}

// The two teams start turned half a circle from each other. The root transform reaches the scene
// object before Build, because Build reads that object's rotation and scale for its measurements.
AthleteView& AthleteView::Create(Scene& scene, TeamSide team, int jerseyNumber, glm::vec3 position) {
    SceneObject& root = scene.CreateObject(std::string(TeamName(team)) + " Athlete " + std::to_string(jerseyNumber));
    AthleteView& view = root.AddComponent<AthleteView>();
    view.SetRootPosition(position);
    view.SetRootRotation(team == TeamSide::Blue ? Math::Identity() : Math::AngleAxis(180.0f, Math::Up()));
    view.WriteRootTransform();
    view.Build(team, jerseyNumber);
    return view;
}

// The message uses modelVariant, so Build settles the variant before its first check.
void AthleteView::RequireBone(const std::string& name) const {
    if (!bones.count(name)) throw InvalidOperation(modelVariant + " has no required rig bone: " + name);
}

SceneObject& AthleteView::Bone(const std::string& name) const {
    const auto it = bones.find(name);
    if (it == bones.end()) throw std::out_of_range("The bone '" + name + "' was not present in the bone map.");
    return *it->second.Node;
}

// A name missing from the map gives -1, which marks an optional bone as absent; RequireIndex is
// the form that throws.
int AthleteView::IndexOf(std::string_view name) const {
    const auto it = bones.find(std::string(name));
    return it == bones.end() ? -1 : rig.IndexOf(it->second.Node);
}

// Fails in two ways: Bone throws when the name is not mapped, and the test below throws when the
// mapped node is not in the captured rig.
int AthleteView::RequireIndex(std::string_view name) const {
    const int index = rig.IndexOf(&Bone(std::string(name)));
    if (index < 0) throw std::out_of_range("The bone '" + std::string(name) + "' is not part of the model.");
    return index;
}

// Any text other than "Left" selects the right side; the argument is not checked.
const AthleteView::Side& AthleteView::SideOf(std::string_view side) const {
    return side == "Left" ? leftSide : rightSide;
}

AthleteView::RootFrame AthleteView::Root() const {
    RootFrame rootFrame;
    rootFrame.position = rootPosition;
    rootFrame.rotation = rootRotation;
    rootFrame.scale = rootScale;
    return rootFrame;
}

glm::vec3 AthleteView::RootFacing() const {
    return rootRotation * Math::Forward();
}

// Accepts a quaternion of any length. One too short to normalise becomes the identity instead of
// dividing by nearly zero, and the root scale is derived anew because its calculation goes through
// the rotation.
void AthleteView::SetRootRotation(glm::quat value) {
    const float length = glm::length(value);
    rootRotation = length > 1e-12f ? value / length : Math::Identity();
    RefreshRootScale();
}

void AthleteView::SetRootScale(glm::vec3 value) {
    rootLocalScale = value;
    RefreshRootScale();
}

void AthleteView::RefreshRootScale() {
    // The scale along the rotated axes, computed as the scene graph computes it for a node without parent.
    const glm::mat3 r = glm::mat3_cast(rootRotation);
    // Scaling the columns of r is the product of rotation and scale. Undoing the rotation in the
    // next step brings rootLocalScale back on the diagonal, apart from rounding.
    const glm::mat3 m(r[0] * rootLocalScale.x, r[1] * rootLocalScale.y, r[2] * rootLocalScale.z);
    const glm::mat3 s = glm::mat3_cast(glm::inverse(rootRotation)) * m;
    rootScale = {s[0][0], s[1][1], s[2][2]};
}

// The order of the steps matters. The model is straightened, its sides are named, the socket is
// placed and the size is set before anything is measured, and the rig is captured after that, so
// its bind pose holds the corrected model. A missing model, a missing required bone or an unusable
// direction ends the build with an exception.
void AthleteView::Build(TeamSide team, int number) {
    SceneObject& root = Owner();
    // 1-2: who this is.
    idlePhaseOffset = 0.41f * static_cast<float>(ToIndex(team)) + 0.67f * static_cast<float>(number);
    appearance = CharacterAppearance::Resolve(team, number);
    referenceAthlete = number < 31;
    // Number 30 still gets its own resolved look; from 31 on, all athletes share the HeroAthlete
    // model under the Support identity and never carry with two hands.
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

    // 3-4: the model instance.
    SceneObject* instance = Instantiator() ? Instantiator()(characterResource, root) : nullptr;
    if (!instance)
        throw InvalidOperation("Athlete model is missing: no glTF file " + characterResource + ".glb (or .gltf) in " +
                               Assets::Root());
    body = instance;
    body->SetName(appearanceId + " skinned art");

    // 5: bone map, first node of a name wins, prefixes up to a colon dropped.
    bones.clear();
    body->Walk([&](SceneObject& node) { bones.emplace(KeyOf(node.Name()), BindBone{&node}); });

    // 6-9: straighten the model so its head is up the root's +y and its toes along +z.
    for (const char* name : {"Head", "Hips", "RightHand", "LeftUpperArm", "RightUpperArm"})
        RequireBone(name);
    const glm::vec3 headRoot = root.InverseTransformPoint(Bone("Head").Position());
    const glm::vec3 hipsRoot0 = root.InverseTransformPoint(Bone("Hips").Position());
    // Kept as the yardstick for the foot test below, so that test works for a model authored in
    // any unit.
    const float bodyLength = glm::length(headRoot - hipsRoot0);
    const glm::vec3 up = bodyLength > 1e-5f ? (headRoot - hipsRoot0) / bodyLength : glm::vec3(0.0f);
    // A zero up vector would turn the straightening rotation into NaN.
    if (up == glm::vec3(0.0f)) throw InvalidOperation(modelVariant + " has no usable hips-to-head up direction.");
    RequireBone("LeftToe");
    RequireBone("RightToe");
    const std::string noForward = modelVariant + " has no usable foot-to-toe forward direction.";
    glm::vec3 forward(0.0f);
    for (const char* side : {"Left", "Right"}) {
        const std::string s(side);
        const glm::vec3 toe = root.InverseTransformPoint(Bone(s + "Toe").Position());
        const glm::vec3 foot = root.InverseTransformPoint(Bone(s + "Foot").Position());
        // A foot without length would give a sole outline shrunk to a point, missing its line faults.
        if (glm::length(toe - foot) <= 1e-3f * bodyLength) throw InvalidOperation(noForward);
        // Adding both feet cancels their outward splay: (-0.1, 0, 0.3) and (0.1, 0, 0.3) add up to
        // (0, 0, 0.6), straight ahead.
        forward += toe - foot;
    }
    // Removes the part along the body, so toes that point downwards don't tilt the result: with up
    // at (0, 1, 0), the sum (0, -0.2, 0.6) becomes (0, 0, 0.6).
    forward -= up * glm::dot(forward, up);
    const float forwardLength = glm::length(forward);
    forward = forwardLength > 1e-5f ? forward / forwardLength : glm::vec3(0.0f);
    // At this point forward is either unit length or zero, so 0.5 merely separates the two. Zero
    // means the feet cancelled out or pointed along the body.
    if (glm::dot(forward, forward) < 0.5f) throw InvalidOperation(noForward);
    const glm::quat look = Math::LookRotation(forward, up);
    // The directions were measured in the root's frame, so the correction goes on the left of the
    // body's local rotation, which is given in that same frame.
    body->SetLocalRotation(glm::normalize(glm::inverse(look) * body->LocalRotation()));

    // 10: mirrored side names: from here on "Right" is the athlete's own right (+x).
    if (root.InverseTransformPoint(Bone("RightUpperArm").Position()).x < 0.0f) {
        std::vector<std::string> lefts;
        // Names are paired by what follows the first four letters: "LeftHand" goes with
        // "RightHand". A bone without a partner keeps its name. The swap changes the map alone;
        // the scene nodes are not renamed.
        for (const auto& [key, bone] : bones)
            if (key.rfind("Left", 0) == 0 && bones.count("Right" + key.substr(4))) lefts.push_back(key);
        for (const std::string& key : lefts)
            std::swap(bones[key], bones["Right" + key.substr(4)]);
    }

    // 11: ball socket under the right hand.
    SceneObject& rightHand = Bone("RightHand");
    if (bones.count("BallSocket")) {
        ballSocket = bones["BallSocket"].Node;
    } else {
        ballSocket = &root.OwnerScene().CreateObject("BallSocket", &rightHand);
        ballSocket->SetParent(&rightHand, true);
    }
    // Covers a socket that came with the model but hangs elsewhere, for example under the other
    // hand once the side names were swapped. It has to be in place before the rig is captured, so
    // that the flat copy includes it.
    if (ballSocket->Parent() != &rightHand) ballSocket->SetParent(&rightHand, true);

    // 12-13: size, so the head bone ends 1.8 x modelScale above the root.
    const float height = std::max(root.InverseTransformPoint(Bone("Head").Position()).y, 0.01f);
    modelScale = modelVariant == "PowerAthlete" ? 0.99f : modelVariant == "PonytailAthlete" ? 0.95f : 0.97f;
    // A head measured at 0.9 with a modelScale of 0.97 gives the factor 2 x 0.97 = 1.94, which
    // brings it to 1.746.
    body->SetLocalScale(body->LocalScale() * ((1.8f / height) * modelScale));
    bodyBindPosition = body->LocalPosition();
    bodyBindRotation = body->LocalRotation();

    // 14-18: measurements.
    RequireBone("RightThigh");
    // Dividing by modelScale takes the variant's size out again, so the half-widths describe the
    // build of the body and not how large it is drawn.
    shoulder = std::abs(root.InverseTransformPoint(Bone("RightUpperArm").Position()).x) / modelScale;
    hip = std::abs(root.InverseTransformPoint(Bone("RightThigh").Position()).x) / modelScale;
    leftPalmSign = PalmSign("Left");
    rightPalmSign = PalmSign("Right");
    // Looked up after the side swap, so left and right here are the athlete's own.
    posedLeftFoot = &Bone("LeftFoot");
    posedRightFoot = &Bone("RightFoot");
    leftHipJoint = &Bone("LeftThigh");
    rightHipJoint = &Bone("RightThigh");
    // Bone positions are read in world space; dividing by the root's scale turns the leg lengths
    // into root-frame ones. The lower limit avoids dividing by zero.
    const float s = std::max(root.LossyScale().x, 0.001f);
    auto reach = [&](const std::string& side) {
        const glm::vec3 thigh = Bone(side + "Thigh").Position();
        const glm::vec3 shin = Bone(side + "Shin").Position();
        const glm::vec3 foot = Bone(side + "Foot").Position();
        // Thigh and shin laid end to end, less half a percent, so a leg at full reach is still
        // slightly bent: 0.45 + 0.43 gives 0.8756 instead of 0.88.
        return (glm::length(thigh - shin) + glm::length(shin - foot)) * 0.995f / s;
    };
    leftLegReach = reach("Left");
    rightLegReach = reach("Right");
    // Taking the root's rotation out makes the stored foot rotation the same whichever way the
    // athlete faced when it was built.
    leftFootRootBindRotation = glm::inverse(root.Rotation()) * posedLeftFoot->Rotation();
    rightFootRootBindRotation = glm::inverse(root.Rotation()) * posedRightFoot->Rotation();

    // 19: bind pose, and the flat copy the pose code works on.
    for (auto& [key, bone] : bones) {
        bone.Position = bone.Node->LocalPosition();
        bone.Rotation = bone.Node->LocalRotation();
    }
    // Takes the current locals as the bind pose and empties the posed list, so it comes after the
    // last correction and before the MarkPosed calls.
    rig.Capture(*body);
    for (const auto& [key, bone] : bones) {
        const int index = rig.IndexOf(bone.Node);
        if (index >= 0) rig.MarkPosed(index);
    }
    // The body is the top of the captured tree and so has index 0.
    bodyIndex = 0;
    rig.MarkPosed(bodyIndex);
    socketIndex = rig.IndexOf(ballSocket);
    // A socket created above is not in the bone map, so the loop over the bones did not mark it.
    // Marking one that was already marked does no harm.
    if (socketIndex >= 0) rig.MarkPosed(socketIndex);
    ResolveIndexes();

    // 20: soles and capsules.
    CacheGroundSolePoints();
    CacheHitCapsules();

    // 21: materials by slot name.
    std::vector<SkinnedMeshRenderer*> parts;
    body->GetComponentsInChildren<SkinnedMeshRenderer>(parts, false);
    for (SkinnedMeshRenderer* part : parts) {
        // The existing slot serves only for its name; a null slot still receives a material, asked
        // for with an empty name.
        for (auto& slot : part->Materials)
            slot = CharacterMaterial(slot ? slot->Name : std::string(), team, number);
        part->CastShadows = true;
        part->ReceiveShadows = true;
    }

    // 22-26: decorations.
    AddHeldBall();
    selection = &SelectionRing("Cyan selection glow", 0.66f, 0.1f, {0.04f, 0.85f, 1.0f, 0.23f}).Owner();
    selectionCore = &SelectionRing("Cyan selection core", 0.65f, 0.035f, {0.3f, 1.0f, 1.0f, 1.0f}).Owner();
    contactShadow = &CreateContactShadow();
    // The same limit as referenceAthlete: the shared support model gets no glasses, whatever its
    // resolved appearance says.
    if (number <= 30 && appearance.Glasses) AddGlasses();
    AddNumber(std::to_string(number));

    // 27: rest pose, drawn from the start.
    ResetPose();
    WriteSceneTransforms();
    RefreshVisibility();
}

// Turns names into rig indexes once, so pose code can work with integers. It must run after
// Capture and after the side swap. Arms, hands and legs throw when missing, while the spine, head,
// ponytail and tips may stay -1.
void AthleteView::ResolveIndexes() {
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
        // An absent finger makes this false, because hangsFrom rejects -1.
        side->directPalm = hangsFrom(side->fingers[1], side->hand) && hangsFrom(side->fingers[0], side->hand) &&
                           hangsFrom(side->fingers[3], side->hand);
        // Assumed true until a bone that exists hangs from the wrong parent; absent bones don't
        // count against it. This is the layout AthleteRig::CurlChildren expects.
        side->directFingers = true;
        for (int f = 0; f < 4; ++f) {
            const int finger = side->fingers[f];
            const int tip = side->tips[f];
            if (finger >= 0 && !hangsFrom(finger, side->hand)) side->directFingers = false;
            // Where a finger is missing, its tip must hang from the hand itself, as CurlChildren
            // then turns the tip about the hand's own axis.
            if (tip >= 0 && !hangsFrom(tip, finger >= 0 ? finger : side->hand)) side->directFingers = false;
        }
    }
    // The palm and the hand direction need these three fingers.
    for (const char* name : {"LeftMiddle", "LeftIndex", "LeftPinky", "RightMiddle", "RightIndex", "RightPinky"})
        RequireIndex(name);
}

void AthleteView::SetSelected(bool value) {
    selected = value;
    RefreshVisibility();
}

void AthleteView::SetAlive(bool value) {
    alive = value;
    RefreshVisibility();
}

// Compares the new value with the old one before storing it, so the recoil starts at the moment
// the ball arrives. Calling it again with true doesn't restart the recoil, and a ball taken
// without a catch pose under way (a blend of 0.15 or less) causes none.
void AthleteView::SetHolding(bool value) {
    if (value && !holding && catchBlend > 0.15f) catchRecoilAge = 0.0f;
    holding = value;
    RefreshVisibility();
}

// Writes just what differs, so an athlete standing still causes no change in the scene.
void AthleteView::WriteRootTransform() {
    SceneObject& root = Owner();
    if (root.LocalPosition() != rootPosition || root.LocalRotation() != rootRotation)
        root.SetLocalPositionAndRotation(rootPosition, rootRotation);
    if (root.LocalScale() != rootLocalScale) root.SetLocalScale(rootLocalScale);
}

void AthleteView::WriteSceneTransforms() {
    WriteRootTransform();
    // The root has been written by now, so an athlete without a model still moves its scene
    // object.
    if (!body || rig.Empty()) return;
    rig.WriteBack();
    if (heldBall && socketIndex >= 0) heldBall->SetLocalPosition(socketRoot);
}

// Derives every part's visibility from the three flags, so the setters can be called in any order.
// Being out hides the held ball and the rings without clearing holding or selected, and they show
// again when alive returns. The null tests allow calls before Build has created the parts.
void AthleteView::RefreshVisibility() {
    if (body) body->SetActive(alive);
    if (contactShadow) contactShadow->SetActive(alive);
    if (heldBall) heldBall->SetActive(alive && holding);
    if (selection) selection->SetActive(alive && selected);
    if (selectionCore) selectionCore->SetActive(alive && selected);
}

} // namespace Dodgeball
