#pragma once
#include "athlete/AthleteGait.h"
#include "athlete/AthleteMotion.h"
#include "athlete/AthletePose.h"
#include "athlete/AthleteRig.h"
#include "athlete/CharacterAppearance.h"
#include "common/TeamSide.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Dodgeball {

class SceneObject;

// One athlete's or court-side retriever's body as the match sees it: its own root frame, the rig of its character
// model (flat bone arrays), posed by code every simulation step (no clips), with its bind pose, measurements,
// stepping feet, sole contacts, the capsules the ball tests hit and the decorations' logical state. It keeps no
// scene object: the rig is built once from the loaded model in a scratch scene that the build then drops, so a
// headless match holds no figure in its scene. The presentation's AthleteFigure draws it.
//
// Operations are spread over sources by concern: AthleteBody.cpp (build, root frame, flags), AthleteBodyPose.cpp,
// AthleteBodyGait.cpp, AthleteBodyCollision.cpp, AthleteBodyLimbs.cpp.
class AthleteBody {
public:
    struct HitCapsule {
        // Rig indexes of the bones the capsule's ends hang on.
        int start = -1;
        int end = -1;
        glm::vec3 startOffset{0.0f};
        glm::vec3 endOffset{0.0f};
        float radius = 0.0f;
    };
    // The root frame the body was built at: a drawing built at the same frame gets the same decorations.
    struct BuildFrame {
        glm::vec3 Position{0.0f};
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 Scale{1.0f};
    };

    static constexpr int GroundContactPointCapacity = 80;
    static constexpr int SolePointCount = 40;
    static constexpr int MaxHitCapsules = AthletePose::MaxCapsules;
    static constexpr int MinimumRigBones = 35;
    static const std::array<const char*, 4> FingerNames;

    // Instantiates the character model at path under parent and returns its top node, or nullptr when the model
    // does not exist. The default (also set by passing an empty function) loads glTF models through the asset
    // loader; tests hand in rigs built in code.
    using ModelInstantiator = std::function<SceneObject*(const std::string& path, SceneObject& parent)>;
    static void SetModelInstantiator(ModelInstantiator instantiator);
    // The character model under parent, straightened (head up the parent's +y, toes along +z), with the bone map
    // (first node of a name wins, prefixes up to a colon dropped, "Right" the athlete's own right) and a ball
    // socket under the right hand. The build and the drawing both start from this, so their node trees agree.
    // Throws InvalidOperation for a missing model or a model without the bones or directions the straightening needs.
    struct ModelInstance {
        SceneObject* Top = nullptr;
        SceneObject* Socket = nullptr;
        std::unordered_map<std::string, SceneObject*> Bones;
    };
    static ModelInstance InstantiateModel(const std::string& resource, const std::string& variant,
                                          const std::string& appearanceId, SceneObject& parent);

    AthleteBody() = default;
    // A built athlete standing at position, facing its team's attack (Blue +z, Coral -z).
    // Throws InvalidOperation when the character model or a required bone is missing.
    AthleteBody(TeamSide team, int jerseyNumber, glm::vec3 position);

    // --- Rig (build, measurements, flags) --------------------------------------------------------------------
    // Builds the rig at the current root frame.
    void Build(TeamSide team, int jerseyNumber);
    TeamSide Team() const { return team; }
    int JerseyNumber() const { return number; }
    const BuildFrame& BuiltAt() const { return builtAt; }
    const AthleteRig& Rig() const { return rig; }
    // Rig index of a named bone; throws std::out_of_range for a name the bone map lacks.
    int BoneIndex(const std::string& name) const;
    bool HasBone(const std::string& name) const { return bones.count(name) != 0; }
    // Bone name to rig index.
    const std::unordered_map<std::string, int>& Bones() const { return bones; }
    // World transform of a named bone as the rig has it, and its local rotation (throws like BoneIndex).
    glm::vec3 BonePosition(const std::string& name) const;
    glm::quat BoneRotation(const std::string& name) const;
    glm::quat BoneLocalRotation(const std::string& name) const;
    int SocketIndex() const { return socketIndex; }
    // The ball socket's position in the root's frame as of the last pose.
    glm::vec3 SocketRootPosition() const { return socketRoot; }

    // Decorations' state, which the drawing shows: the selection rings, the held ball, the whole figure.
    void SetSelected(bool value) { selected = value; }
    void SetAlive(bool value) { alive = value; }
    void SetHolding(bool value);
    bool Selected() const { return selected; }
    bool Holding() const { return holding; }
    bool Alive() const { return alive; }

    bool IsRigged() const { return !rig.Empty() && bones.size() >= MinimumRigBones; }
    const std::string& ModelVariant() const { return modelVariant; }
    const std::string& AppearanceId() const { return appearanceId; }
    const std::string& CharacterResource() const { return characterResource; }
    const CharacterAppearance& Appearance() const { return appearance; }
    bool ReferenceAthlete() const { return referenceAthlete; }
    bool TwoHandedCarry() const { return twoHandedCarry; }
    float ModelScale() const { return modelScale; }
    float Shoulder() const { return shoulder; }
    float Hip() const { return hip; }
    float LeftLegReach() const { return leftLegReach; }
    float RightLegReach() const { return rightLegReach; }
    float LeftPalmSign() const { return leftPalmSign; }
    float RightPalmSign() const { return rightPalmSign; }
    float IdlePhaseOffset() const { return idlePhaseOffset; }
    float SimulationDeltaTime = 1.0f / 60.0f;

    // --- Root frame -------------------------------------------------------------------------------------------
    // The body's own root: the match moves it, the pose and the hit tests read it, and the drawing copies it into
    // its root node. Rotations are kept unit length and the scale is measured along the rotated axes, as the scene
    // graph does for a node without parent, so both give the same bits.
    glm::vec3 RootPosition() const { return rootPosition; }
    glm::quat RootRotation() const { return rootRotation; }
    glm::vec3 RootScale() const { return rootScale; }
    // The root's forward (+z) axis in the world.
    glm::vec3 RootFacing() const;
    void SetRootPosition(glm::vec3 value) { rootPosition = value; }
    void SetRootRotation(glm::quat value);
    void SetRootScale(glm::vec3 value);
    // The scale as set (the drawing's root node takes this one).
    glm::vec3 RootLocalScale() const { return rootLocalScale; }

    // --- Pose and animation -----------------------------------------------------------------------------------
    // Everything works on the rig alone (the capsules, feet and anchors read it); a drawing copies the rig's locals
    // into its scene nodes when it draws.
    void Animate(glm::vec3 velocity, float catchAmount, float dodgeAmount, float throwAmount);
    // The pose as a value, and back: LoadPose puts the figure into a saved pose and refuses, changing nothing, a pose
    // saved from a figure of another rig.
    void SavePose(AthletePose& out) const;
    bool LoadPose(const AthletePose& pose);
    void ResetPose();
    void ApplyPose(glm::vec3 velocity, float speed, float catching, float dodging, float delta);
    std::string_view MotionPhase() const { return motionPhase; }
    float ThrowElapsedSeconds() const { return throwElapsed; }
    float CatchBlend() const { return catchBlend; }
    float DodgeBlend() const { return dodgeBlend; }
    float ThrowBlend() const { return throwBlend; }
    float SpeedBlend() const { return speedBlend; }
    glm::vec3 BodyOffset() const { return bodyOffset; }

    // --- Gait and ground contacts -----------------------------------------------------------------------------
    const AthleteGait& Gait() const { return gait; }
    void KeepPelvisReachable();
    void PoseGroundedLeg(std::string_view side, glm::vec3 ankleTarget, glm::vec3 kneeDirection);
    float RequiredPelvisDrop(std::string_view side, glm::vec3 ankle) const;
    void CacheGroundSolePoints();
    // Writes the sole outline points at or below surfaceContactY (world) and returns their count.
    // Throws ArgumentError("buffer") for a null buffer or one shorter than GroundContactPointCapacity.
    int CopyGroundContactPoints(glm::vec3* buffer, std::size_t length, float surfaceContactY) const;
    int CopyGroundContactPoints(std::span<glm::vec3> buffer, float surfaceContactY) const {
        return CopyGroundContactPoints(buffer.data(), buffer.size(), surfaceContactY);
    }
    const std::vector<glm::vec3>& LeftSoleLocalPoints() const { return leftSoleLocalPoints; }
    const std::vector<glm::vec3>& RightSoleLocalPoints() const { return rightSoleLocalPoints; }
    bool LeftFootPlanted() const { return gait.left.planted; }
    bool RightFootPlanted() const { return gait.right.planted; }
    glm::vec3 LeftFootWorldPosition() const;
    glm::vec3 RightFootWorldPosition() const;
    glm::vec3 LeftFootContactWorldPosition() const { return gait.left.position; }
    glm::vec3 RightFootContactWorldPosition() const { return gait.right.position; }
    float LeftFootContactError() const;
    float RightFootContactError() const;

    // --- Hit and catch geometry -------------------------------------------------------------------------------
    void CacheHitCapsules();
    bool IntersectsBallSweep(glm::vec3 from, glm::vec3 to, float ballRadius) const;
    bool CanCatchBallSweep(glm::vec3 from, glm::vec3 to, float ballRadius) const;
    int PoseHitCapsuleCount() const { return static_cast<int>(hitCapsules.size()); }
    const std::vector<HitCapsule>& HitCapsules() const { return hitCapsules; }
    // World end points of capsule i as the hit test sees them.
    void CapsuleWorldEnds(int i, glm::vec3& a, glm::vec3& b) const;
    glm::vec3 BodyWorldPosition() const;
    glm::vec3 CatchWorldPosition() const;
    glm::vec3 HandWorldPosition() const;
    float RootGeometryScale() const;

    // --- Limb solvers -----------------------------------------------------------------------------------------
    void RotateBone(const std::string& name, glm::vec3 rootAxis, float degrees);
    glm::vec3 ModelPoint(glm::vec3 point) const;
    void Aim(const std::string& startBone, const std::string& childBone, glm::vec3 target);
    void SolveTwoBone(const std::string& start, const std::string& middle, const std::string& end, glm::vec3 target,
                      glm::vec3 bendPoint);
    void PoseArm(std::string_view side, glm::vec3 elbowBendPoint, glm::vec3 handTarget, float catching, float grip,
                 float release);
    void CurlFinger(const std::string& name, glm::vec3 worldAxis, float degrees);

private:
    // Rig indexes of the bones the pose code names, resolved once so a pose never looks names up.
    struct Side {
        int upperArm = -1, forearm = -1, hand = -1, middleTip = -1;
        std::array<int, 4> fingers{-1, -1, -1, -1};
        std::array<int, 4> tips{-1, -1, -1, -1};
        int thigh = -1, shin = -1, foot = -1, toe = -1;
        // Middle, index and pinky hang straight from the hand: the palm is measured from their locals.
        bool directPalm = false;
        // Every finger hangs from the hand and every tip from its finger: curls are applied as local turns.
        bool directFingers = false;
    };
    // The root's world transform, read once per operation.
    struct RootFrame {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        glm::vec3 ToWorldPoint(glm::vec3 p) const { return position + rotation * (scale * p); }
        glm::vec3 ToWorldVector(glm::vec3 v) const { return rotation * (scale * v); }
        // The scene keeps rotations unit length, so the conjugate is the inverse.
        glm::vec3 ToRootPoint(glm::vec3 w) const { return (glm::conjugate(rotation) * (w - position)) / scale; }
        glm::vec3 ToRootVector(glm::vec3 w) const { return (glm::conjugate(rotation) * w) / scale; }
    };
    RootFrame Root() const;
    // The root's transform as of the current operation (refreshed by every public entry point).
    RootFrame frame;
    glm::vec3 rootPosition{0.0f};
    glm::quat rootRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 rootLocalScale{1.0f};
    // The scale the root's transform shows along its rotated axes (what the scene graph reports for it).
    glm::vec3 rootScale{1.0f};
    void RefreshRootScale();
    const Side& SideOf(std::string_view side) const;
    int IndexOf(std::string_view name) const;
    int RequireIndex(std::string_view name) const;
    void ResolveIndexes();

    // Root-frame forms of the solvers.
    void TurnBone(int index, glm::vec3 rootAxis, float degrees);
    // Two turns about unit root-frame axes, the first one applied first.
    void TurnBone(int index, glm::vec3 firstAxis, float firstDegrees, glm::vec3 secondAxis, float secondDegrees);
    void AimIndex(int start, int child, glm::vec3 rootTarget);
    void SolveTwoBoneIndex(int start, int middle, int end, glm::vec3 rootTarget, glm::vec3 rootBend);
    void PoseArmSide(const Side& side, float palmSign, glm::vec3 elbowBendPoint, glm::vec3 handTarget, float catching,
                     float grip, float release);
    void PoseHand(const Side& side, float palmSign, float catching, float grip, float release);
    void CurlFingers(const Side& side, glm::vec3 rootAxis, float degrees);
    float RequiredPelvisDropRoot(const Side& side, glm::vec3 rootAnkle, const RootFrame& root) const;
    glm::vec3 ModelPointRoot(glm::vec3 point) const;
    void PoseLegs(const RootFrame& root);
    void RefreshGeometry();
    // Renormalised rotations and cached geometry after a public pose operation.
    void Commit();
    void CacheFoot(int foot, int toe, float width, std::vector<glm::vec3>& out);

    TeamSide team = TeamSide::Blue;
    int number = 0;
    BuildFrame builtAt;
    std::unordered_map<std::string, int> bones;
    AthleteRig rig;
    int hipsIndex = -1, spineIndex = -1, chestIndex = -1, neckIndex = -1, headIndex = -1, ponytailIndex = -1;
    int bodyIndex = -1, socketIndex = -1;
    Side leftSide, rightSide;
    // Half-angle sines and cosines of the last finger curl per side: a hand keeps its curl for many steps.
    struct CurlTurn {
        float degrees = -1.0f;
        float c1 = 1.0f, s1 = 0.0f, c2 = 1.0f, s2 = 0.0f;
    };
    CurlTurn leftCurl, rightCurl;

    glm::vec3 bodyBindPosition{0.0f};
    glm::quat bodyBindRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 bodyOffset{0.0f};
    glm::quat bodyPose{1.0f, 0.0f, 0.0f, 0.0f};
    float modelScale = 1.0f;
    float shoulder = 0.375f;
    float hip = 0.19f;
    float leftPalmSign = 1.0f;
    float rightPalmSign = 1.0f;
    float leftLegReach = 0.0f;
    float rightLegReach = 0.0f;
    glm::quat leftFootRootBindRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat rightFootRootBindRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool alive = true;
    bool selected = false;
    bool holding = false;
    float idlePhaseOffset = 0.0f;
    CharacterAppearance appearance;
    bool referenceAthlete = true;
    bool twoHandedCarry = false;
    std::string modelVariant;
    std::string appearanceId;
    std::string characterResource;

    // Pose state.
    float phase = 0.0f;
    float catchBlend = 0.0f;
    float dodgeBlend = 0.0f;
    float throwBlend = 0.0f;
    float speedBlend = 0.0f;
    float idleTime = 0.0f;
    float catchAge = 0.0f;
    float dodgeAge = 0.0f;
    float catchRecoilAge = -1.0f;
    float throwElapsed = AthleteMotion::ThrowDuration;
    glm::vec3 smoothedLocalVelocity{0.0f};
    glm::vec3 previousLocalVelocity{0.0f};
    glm::vec3 localAcceleration{0.0f};
    glm::vec3 dodgeDirection{1.0f, 0.0f, 0.0f};
    bool catchWasActive = false;
    bool dodgeWasActive = false;
    std::string_view motionPhase = "ready";
    // Smoothing factors of the last step length.
    struct Smoothing {
        float dt = -1.0f;
        float velocity = 0.0f, acceleration = 0.0f, catching = 0.0f, dodging = 0.0f;
    };
    Smoothing smoothing;

    // Gait and soles.
    AthleteGait gait;
    std::vector<glm::vec3> leftSoleLocalPoints;
    std::vector<glm::vec3> rightSoleLocalPoints;

    // Hit geometry, with the rig indexes of each capsule's bones and the capsule ends in the root's frame as of
    // the last pose, so a sweep test costs no scene-graph work.
    std::vector<HitCapsule> hitCapsules;
    std::array<int, MaxHitCapsules> capsuleStartIndex{};
    std::array<int, MaxHitCapsules> capsuleEndIndex{};
    std::array<glm::vec3, MaxHitCapsules> capsuleRootStart{};
    std::array<glm::vec3, MaxHitCapsules> capsuleRootEnd{};
    // Capsule ends that sit on their bone (no offset to turn), one bit per capsule.
    std::uint32_t capsuleStartOnBone = 0, capsuleEndOnBone = 0;
    // Set once the capsules are cached: the anchors then come from the rig.
    bool geometryCached = false;
    glm::vec3 hipsRoot{0.0f}, chestRoot{0.0f}, leftHandRoot{0.0f}, rightHandRoot{0.0f}, socketRoot{0.0f};
};

} // namespace Dodgeball
