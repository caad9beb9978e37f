// AthleteBody: the per-step pose: blend weights and clocks (Animate), the rest pose, and the skeleton rebuild
// (body lean and bob, torso twist, gait and legs, arms, feet, ponytail, ball socket, motion label).
#include "athlete/AthleteBody.h"

#include "common/Athletics.h"
#include "common/Math.h"

#include <algorithm>
#include <cmath>

namespace Dodgeball {

namespace {

// Root-frame axes: x right, y up, z forward. UnitAxisTurn does not normalise, so any axis handed
// to it must have length 1.
constexpr glm::vec3 RootRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 RootUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 RootForward{0.0f, 0.0f, 1.0f};

// AngleAxis about a unit axis.
glm::quat UnitAxisTurn(float degrees, glm::vec3 unitAxis) {
    // A quaternion holds the half angle: 90 degrees gives a cosine and sine of 45 degrees, both
    // about 0.707. The cosine goes first, as glm's constructor takes w before x, y and z.
    const float half = 0.5f * Math::Deg2Rad * degrees;
    float s = 0.0f, c = 1.0f;
    Math::SinCos(half, s, c);
    return {c, unitAxis.x * s, unitAxis.y * s, unitAxis.z * s};
}

// Share of the remaining distance to cover in one step, for k = rate * dt. Rate 12 with a step of
// 0.02 gives 1 - exp(-0.24), about 0.21. Two half steps toward a fixed target end where one full
// step does, so the smoothing does not depend on the step length.
float Approach(float k) {
    return std::clamp(1.0f - Math::Exp(-k), 0.0f, 1.0f);
}

// a moves toward b by t.
glm::vec2 Toward(glm::vec2 a, glm::vec2 b, float t) {
    return a + (b - a) * t;
}
float Toward(float a, float b, float t) {
    return a + (b - a) * t;
}

} // namespace

// Advances the clocks and blends by one step and then has ApplyPose rebuild the skeleton from
// them. A dead athlete keeps the last pose, since nothing moves on.
void AthleteBody::Animate(glm::vec3 velocity, float catchAmount, float dodgeAmount, float throwAmount) {
    if (rig.Empty() || !alive) return;
    // The lower bound protects the division by dt below; the upper one keeps a long pause from
    // becoming one huge step.
    const float dt = std::clamp(SimulationDeltaTime, 0.00001f, 0.1f);
    // Only the rotation is undone, so speeds stay in world units whatever the root's scale.
    const glm::vec3 local = glm::inverse(rootRotation) * velocity;
    const glm::vec3 planar(local.x, 0.0f, local.z);
    const float s = std::sqrt(local.x * local.x + local.z * local.z);

    // The step length rarely changes, and with it the four smoothing factors.
    if (dt != smoothing.dt)
        smoothing = {dt, Approach(12.0f * dt), Approach(10.0f * dt), Approach(20.0f * dt), Approach(24.0f * dt)};
    // The factors were filled in member order: velocity at rate 12, acceleration at 10, catching
    // at 20, dodging at 24.
    const float a = smoothing.velocity;
    smoothedLocalVelocity += (planar - smoothedLocalVelocity) * a;
    speedBlend += (std::min(s / RunSpeed, 1.0f) - speedBlend) * a;

    const float b = smoothing.acceleration;
    // Compares with the previous step's velocity, so previousLocalVelocity may only be overwritten
    // after this.
    glm::vec3 acceleration = (planar - previousLocalVelocity) / dt;
    const float aa = glm::dot(acceleration, acceleration);
    // Limits the length to 12 (144 is its square) while keeping the direction, so a sudden stop or
    // turn does not jerk the lean.
    if (aa > 144.0f) acceleration *= 12.0f / std::sqrt(aa);
    localAcceleration += (acceleration - localAcceleration) * b;
    previousLocalVelocity = planar;

    idleTime += dt;
    // dt * s is the distance covered, so the stride follows the ground and not the clock: one full
    // cycle takes 2 pi / 4.75, about 1.32 units. Standing still freezes it.
    phase += dt * s * 4.75f;

    // Restarts the age only on the step where the catch begins. catchWasActive still holds the
    // previous step's state here and is updated further down.
    if (catchAmount > 0.01f && !catchWasActive) catchAge = 0.0f;
    if (dodgeAmount > 0.01f && !dodgeWasActive) {
        dodgeAge = 0.0f;
        // At a speed of 0.1 or less the direction of travel means little, so the earlier dodge
        // direction stays.
        if (local.x * local.x + local.z * local.z > 0.01f) dodgeDirection = s > 0.00001f ? planar / s : glm::vec3(0.0f);
    }
    // The age keeps running while the blend fades out, so the movement does not stop halfway
    // through.
    if (catchAmount > 0.01f || catchBlend > 0.001f) catchAge += dt;
    if (dodgeAmount > 0.01f || dodgeBlend > 0.001f) dodgeAge += dt;
    // A negative age means no recoil is playing.
    if (catchRecoilAge >= 0.0f) {
        catchRecoilAge += dt;
        if (catchRecoilAge > 0.24f) catchRecoilAge = -1.0f;
    }
    catchWasActive = catchAmount > 0.01f;
    dodgeWasActive = dodgeAmount > 0.01f;

    catchBlend += (std::clamp(catchAmount, 0.0f, 1.0f) - catchBlend) * smoothing.catching;
    dodgeBlend += (std::clamp(dodgeAmount, 0.0f, 1.0f) - dodgeBlend) * smoothing.dodging;
    // Moves at a constant 24 per second, so a throw takes over fully in about 0.04 seconds instead
    // of creeping toward 1.
    throwBlend = Math::MoveTowards(throwBlend, throwAmount > 0.0001f ? 1.0f : 0.0f, 24.0f * dt);
    // throwAmount is the share of the throw still to come: 0.75 means a quarter of ThrowDuration
    // has passed. Without a throw the clock rests at the end, which ApplyPose reads as the last
    // key frame.
    throwElapsed = throwAmount > 0.0001f ? (1.0f - std::min(throwAmount, 1.0f)) * AthleteMotion::ThrowDuration
                                         : AthleteMotion::ThrowDuration;
    ApplyPose(velocity, speedBlend, catchBlend, dodgeBlend, dt);
}

void AthleteBody::ResetPose() {
    dodgeBlend = throwBlend = phase = catchBlend = speedBlend = idleTime = catchAge = dodgeAge = 0.0f;
    catchRecoilAge = -1.0f;
    // The end of the throw, not 0: zero would select its first moment.
    throwElapsed = AthleteMotion::ThrowDuration;
    catchWasActive = dodgeWasActive = false;
    smoothedLocalVelocity = previousLocalVelocity = localAcceleration = glm::vec3(0.0f);
    motionPhase = "ready";
    bodyOffset = glm::vec3(0.0f);
    bodyPose = Math::Identity();
    const RootFrame root = Root();
    // The same resting foot places that ApplyPose works out at zero speed, dodge and stagger, so
    // the gait starts with its feet already at their targets.
    const float w = referenceAthlete ? 0.22f : 0.10f;
    const glm::vec3 leftRest = root.ToWorldVector(glm::vec3(-(hip + w), 0.17f, 0.05f) * modelScale);
    const glm::vec3 rightRest = root.ToWorldVector(glm::vec3(hip + w, 0.17f, -0.04f) * modelScale);
    gait.Reset(root.position, root.rotation, leftRest, rightRest);
    // With zero time and zero blends this builds the standing pose and refreshes the geometry as
    // well.
    ApplyPose(glm::vec3(0.0f), 0.0f, 0.0f, 0.0f, 0.0f);
}

// Rebuilds the whole skeleton from the bind pose. The order matters: body and torso place the
// hips, the gait and pelvis drop depend on the hips, the arms follow the final body offset, and
// the socket and cached geometry come last because they read the finished bones.
void AthleteBody::ApplyPose(glm::vec3 velocity, float speed, float catching, float dodging, float delta) {
    if (rig.Empty()) return;
    frame = Root();
    // The turns below are relative, so without this they would pile up from step to step.
    rig.ResetToBind();

    // Signals.
    glm::vec3 lv = smoothedLocalVelocity;
    const float lvv = glm::dot(lv, lv);
    // Caps the length at RunSpeed, so the lean and sway angles built on it stay bounded.
    if (lvv > RunSpeed * RunSpeed) lv *= RunSpeed / std::sqrt(lvv);
    const float sphi = Math::Sin(phase);
    const float idle = Math::Sin(2.3f * idleTime + idlePhaseOffset);
    // Half a sine wave over 0.24 seconds: 0 at the start, 1 at 0.12, and 0 again at the end.
    const float r =
        catchRecoilAge >= 0.0f ? Math::Sin(Math::Pi * std::clamp(catchRecoilAge / 0.24f, 0.0f, 1.0f)) : 0.0f;
    // Rises and falls once within 0.34 seconds, peaking at 0.17. A dodge held longer therefore
    // returns to normal even while its blend stays at 1.
    const float d = Math::Sin(Math::Pi * std::clamp(dodgeAge / 0.34f, 0.0f, 1.0f)) * dodging;
    // Ramps up over the first 0.075 seconds of the catch, scaled by the blend.
    const float c = AthleteMotion::Smooth(catchAge / 0.075f) * catching;
    // Out of a throw the sample is always the last key frame: taken once.
    static const AthleteMotion::ThrowPose restThrow = AthleteMotion::SampleThrow(AthleteMotion::ThrowDuration);
    const AthleteMotion::ThrowPose p =
        throwElapsed >= AthleteMotion::ThrowDuration ? restThrow : AthleteMotion::SampleThrow(throwElapsed);
    const float tb = throwBlend;
    const float sigma = gait.SupportSide();

    // Body turn and offset.
    const float lean = referenceAthlete ? 6.5f : 4.0f;
    // Degrees. Running forward at 5 without acceleration or a dodge, an ordinary athlete leans 1.3
    // * 5 + 4 = 10.5. Acceleration adds 2 at most either way.
    const float pitch = 16.0f * d + 1.3f * lv.z + lean + 0.25f * std::clamp(localAcceleration.z, -8.0f, 8.0f);
    const float yaw = 1.4f * lv.x;
    const float roll = -1.1f * lv.x - 16.0f * d * dodgeDirection.x;
    // Math::Euler(pitch, yaw, roll) with its axes known to be unit length.
    bodyPose = UnitAxisTurn(yaw, RootUp) * UnitAxisTurn(pitch, RootRight) * UnitAxisTurn(roll, RootForward);
    const float crouch = referenceAthlete ? 0.12f : 0.045f;
    bodyOffset.x = tb * p.weightShift.x + 0.025f * sigma * speed - 0.012f * lv.x + 0.11f * d * dodgeDirection.x;
    // The absolute sine lifts the body twice per stride cycle, once for each leg. The crouch,
    // running, dodging and recoil terms lower it.
    bodyOffset.y = 0.018f * std::abs(sphi) * speed + 0.008f * idle - crouch - 0.06f * speed - 0.24f * d +
                   tb * p.weightShift.y - 0.035f * r;
    bodyOffset.z = tb * p.weightShift.z + 0.06f * d * dodgeDirection.z - 0.065f * r;
    // bodyOffset and bodyPose also carry the arm targets through ModelPointRoot, so the bone and
    // these two members must agree.
    rig.SetLocalPosition(bodyIndex, bodyBindPosition + bodyOffset);
    rig.SetLocalRotation(bodyIndex, bodyPose * bodyBindRotation);

    // Torso.
    const float hipYaw = 2.3f * sphi * speed + tb * p.pelvisYaw - 1.25f * lv.x;
    const float chestYaw = tb * p.chestYaw - 2.8f * sphi * speed;
    const float tp = tb * p.chestPitch;
    // Two turns of one bone in a row become one combined turn.
    TurnBone(hipsIndex, RootUp, hipYaw, RootForward, 1.8f * sigma * speed);
    TurnBone(spineIndex, RootRight, 0.35f * tp - 2.0f * r);
    // The chest inherits the hips' turn, so that is subtracted to leave chestYaw as its total yaw.
    TurnBone(chestIndex, RootUp, chestYaw - hipYaw, RootRight, 0.65f * tp - 3.0f * r);
    // The head takes back 70 percent of the chest's yaw and part of the lean, which keeps the face
    // turned closer to the front.
    TurnBone(headIndex, RootUp, -0.7f * chestYaw - 0.8f * lv.x, RootRight, -0.35f * pitch - 0.3f * tp);

    // Gait.
    const float w = referenceAthlete ? 0.22f : 0.10f;
    // The stance widens a little with speed and dodging.
    const float lateral = hip + w + 0.025f * speed + 0.06f * d;
    const float st = tb * p.stagger;
    const glm::vec3 leftRest = frame.ToWorldVector(glm::vec3(-lateral, 0.17f, 0.05f + st) * modelScale);
    const glm::vec3 rightRest = frame.ToWorldVector(glm::vec3(lateral, 0.17f, -0.04f - st) * modelScale);
    // The thigh positions are read after the body and torso turns, so the gait judges reach from
    // where the hips really are. Rest offsets and hips go in as world values.
    gait.Step(d > 0.15f, frame.position, frame.rotation, velocity, delta, leftRest, rightRest,
              frame.ToWorldPoint(rig.Position(leftSide.thigh)), leftLegReach * frame.scale.x,
              frame.ToWorldPoint(rig.Position(rightSide.thigh)), rightLegReach * frame.scale.x, 0.15f * frame.scale.y);
    // Uses the feet the gait has just placed, and must finish before any limb is solved.
    KeepPelvisReachable();

    // Arms.
    const float s = shoulder;
    const float v = speed;
    const float lvLength = glm::length(lv);
    // Share of the motion that is forward: 1 running ahead, 0 going sideways, -1 going back, which
    // reverses the arm swing. Near standstill it is set to 1 to avoid dividing by almost nothing.
    const float f = lvLength < 0.01f ? 1.0f : lv.z / lvLength;
    const float w0 = 0.2f * sphi * v * f;
    const float cc = std::clamp(c, 0.0f, 1.0f);
    const float k = std::clamp(0.6f * d, 0.0f, 1.0f);
    const float e = std::clamp(0.7f * d, 0.0f, 1.0f);
    // With a ball in hand the right hand follows only 35 percent of the dodge: at d = 1 the weight
    // is 0.245 instead of 0.7.
    const float eR = std::clamp(0.7f * d * (holding ? 0.35f : 1.0f), 0.0f, 1.0f);
    const float dx = dodgeDirection.x;
    const float t = std::clamp(tb, 0.0f, 1.0f);
    const float t7 = std::clamp(0.7f * tb, 0.0f, 1.0f);
    // The throw's elbow and wrist points are shifted by however much this athlete's shoulder
    // differs from 0.375.
    const float delta0 = s - 0.375f;

    // Elbow bend points and hand targets in model units, before scaling and the body's turn. The
    // arms get opposite signs of w0 and so swing against each other. The catch, dodge and throw
    // layers below each pull these points from wherever the earlier layer left them, so a later
    // layer at full weight wins.
    glm::vec3 le(-(s + 0.12f), 1.28f, 0.07f + 0.55f * w0);
    glm::vec3 lw(-(s + 0.025f), 1.15f + 0.035f * v * std::max(sphi, 0.0f), 0.28f + w0);
    glm::vec3 re(s + 0.12f, 1.28f, 0.07f - 0.55f * w0);
    glm::vec3 rw(s + 0.025f, 1.15f + 0.035f * v * std::max(-sphi, 0.0f), 0.28f - w0);
    if (holding && !twoHandedCarry) {
        // Pulls the hand 92 percent of the way to the carrying place, leaving a trace of the
        // running swing.
        const glm::vec2 rwxy = Toward(glm::vec2(rw.x, rw.y), glm::vec2(s + 0.015f, 1.23f), 0.92f);
        rw.x = rwxy.x;
        rw.y = rwxy.y;
        re.x = Toward(s + 0.12f, s + 0.15f, 0.85f);
        re.y = 1.3055f;
        re.z = Toward(re.z, 0.08f, 0.85f);
        rw.z = Toward(rw.z, 0.34f, 0.92f);
    } else if (holding) {
        // A two-handed carry replaces the points outright, so the arms do not swing.
        le = {-0.63f, 1.39f, 0.22f};
        lw = {-0.10f, 1.40f, 0.40f};
        re = {0.64f, 1.42f, 0.18f};
        rw = {0.11f, 1.40f, 0.28f};
    }
    auto setXY = [](glm::vec3& point, glm::vec2 target, float by) {
        const glm::vec2 xy = Toward(glm::vec2(point.x, point.y), target, by);
        point.x = xy.x;
        point.y = xy.y;
    };
    // Catch.
    setXY(le, {-0.42f, 1.35f}, cc);
    // The recoil gives way with the ball: at its peak the hands are 0.1 lower, and their forward
    // target goes from 0.59 to 0.32.
    setXY(lw, {-0.17f, 1.51f - 0.1f * r}, cc);
    le.z = Toward(le.z, 0.2f - 0.1f * r, cc);
    setXY(re, {0.42f, 1.35f}, cc);
    lw.z = Toward(lw.z, 0.59f - 0.27f * r, cc);
    rw.z = Toward(rw.z, 0.59f - 0.27f * r, cc);
    setXY(rw, {0.17f, 1.51f - 0.1f * r}, cc);
    re.z = Toward(re.z, 0.2f - 0.1f * r, cc);
    // Dodge.
    setXY(le, {-0.48f, 1.30f}, k);
    le.z = Toward(le.z, 0.02f, k);
    // Both hands shift against the sideways part of the dodge: with dx = 1 the left target goes
    // from -0.41 to -0.53.
    setXY(lw, {-0.41f - 0.12f * dx, 1.29f}, e);
    lw.z = Toward(lw.z, 0.22f, e);
    setXY(re, {0.48f, 1.26f}, k);
    re.z = Toward(re.z, 0.03f, k);
    setXY(rw, {0.35f - 0.12f * dx, 1.18f}, eR);
    rw.z = Toward(rw.z, 0.29f, eR);
    // Throw.
    re += (p.elbow + glm::vec3(delta0, 0.0f, 0.0f) - re) * t;
    // At full throw weight the hand lands exactly on the key-frame point, whatever the carry,
    // catch and dodge layers did.
    rw += (p.wrist + glm::vec3(delta0, 0.0f, 0.0f) - rw) * t;
    lw += (p.balanceHand - lw) * t;
    // The left elbow gets only 70 percent of the throw, so part of its earlier place remains.
    le += (glm::vec3(-0.48f, 1.31f, 0.07f) - le) * t7;

    const float gripLeft = twoHandedCarry && holding ? 0.65f * (1.0f - tb) : 0.0f;
    // The grip loosens as the catch blend rises, since open hands are needed for catching.
    const float gripRight = holding ? 1.0f - catching : 0.0f;
    // The fingers open from 0.13 seconds over 0.04 and close again from 0.31 over 0.13. At 0.2
    // seconds the hand is as open as the throw blend allows.
    const float release = tb * AthleteMotion::Smooth((throwElapsed - 0.13f) / 0.04f) *
                          (1.0f - AthleteMotion::Smooth((throwElapsed - 0.31f) / 0.13f));
    // Solved after the pelvis drop, so hand targets move down with the body.
    PoseArmSide(leftSide, leftPalmSign, le, lw, c, gripLeft, 0.0f);
    PoseArmSide(rightSide, rightPalmSign, re, rw, c, gripRight, release);

    // Legs and feet.
    PoseLegs(frame);

    // Ponytail.
    if (ponytailIndex >= 0) {
        // The swing is offset from the stride by one radian, so the hair trails the step instead
        // of moving in time with it.
        TurnBone(ponytailIndex, RootRight, 10.0f * speed * Math::Sin(phase + 1.0f) - 0.7f * tp, RootForward,
                 0.35f * roll + 7.0f * speed * Math::Sin(0.8f * phase));
    }

    // Motion label.
    if (tb > 0.02f) {
        // The first test that passes names the motion, so a throw hides a catch, a catch hides a
        // dodge, and any of them hides running. The thresholds keep an almost faded movement from
        // holding the label.
        motionPhase = p.phase;
    } else if (r > 0.03f) {
        motionPhase = "catch-recoil";
    } else if (c > 0.03f) {
        // The switch at 0.075 seconds is the moment the catch ramp above is complete.
        motionPhase = catchAge < 0.075f ? "catch-anticipate" : "catch-ready";
    } else if (d > 0.03f) {
        motionPhase = dodgeAge < 0.07f ? "dodge-load" : dodgeAge < 0.18f ? "dodge-push" : "dodge-recover";
    } else if (speed > 0.08f) {
        motionPhase = std::abs(lv.x) > std::abs(lv.z) ? "strafe" : lv.z < 0.0f ? "backpedal" : "run";
    } else {
        motionPhase = "ready";
    }

    // Ball socket ahead of the right hand.
    if (socketIndex >= 0) {
        // Read after the arm is solved. The 0.18 ahead and 0.025 up are world distances, so the
        // root's scale does not change them.
        const glm::vec3 handWorld = frame.ToWorldPoint(rig.Position(rightSide.hand));
        const glm::vec3 socketWorld =
            handWorld + 0.18f * (frame.rotation * RootForward) + glm::vec3(0.0f, 0.025f, 0.0f);
        rig.SetPosition(socketIndex, frame.ToRootPoint(socketWorld));
    }

    // The scene nodes follow only when a drawing writes this body: the step stays on the rig.
    RefreshGeometry();
}

// Solves each leg toward the gait's world foot position. Expects the pelvis to be in its final
// place, as the thighs are where both chains start.
void AthleteBody::PoseLegs(const RootFrame& root) {
    for (int i = 0; i < 2; ++i) {
        const Side& side = i == 0 ? leftSide : rightSide;
        const AthleteGait::Foot& foot = i == 0 ? gait.left : gait.right;
        // Turns the knees slightly outward, each to its own side.
        const float a = i == 0 ? -0.13f : 0.13f;
        // The knee direction is given in the root's own axes: turning it out of the root frame and back in leaves
        // only the scale.
        const glm::vec3 knee = (RootForward + a * RootRight) / root.scale;
        SolveTwoBoneIndex(side.thigh, side.shin, side.foot, root.ToRootPoint(foot.position),
                          rig.Position(side.thigh) + knee);
        const glm::quat bind = i == 0 ? leftFootRootBindRotation : rightFootRootBindRotation;
        // Set after the solver, because turning thigh and shin carries the foot along. The
        // rotation is built from the foot's bind rotation in the root's frame, so the sole ignores
        // the shin's tilt and only the swing pitch tips it.
        rig.SetRotation(side.foot, UnitAxisTurn(foot.swingPitch, RootRight) * bind);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The pose as a value
// ---------------------------------------------------------------------------------------------------------------

bool AthletePose::operator==(const AthletePose& o) const {
    // Values are compared exactly, with no tolerance: two poses are equal only if the same steps
    // gave the same numbers. A NaN anywhere makes a pose unequal even to itself.
    auto sameFoot = [](const AthleteGait::Foot& a, const AthleteGait::Foot& b) {
        return a.position == b.position && a.liftOff == b.liftOff && a.landing == b.landing && a.age == b.age &&
               a.duration == b.duration && a.lift == b.lift && a.swingPitch == b.swingPitch && a.planted == b.planted;
    };
    const bool gait = sameFoot(Gait.left, o.Gait.left) && sameFoot(Gait.right, o.Gait.right) &&
                      Gait.initialized == o.Gait.initialized && Gait.wasMoving == o.Gait.wasMoving &&
                      Gait.nextFoot == o.Gait.nextFoot && Gait.previousRoot == o.Gait.previousRoot &&
                      Gait.previousRotation == o.Gait.previousRotation;
    // A field added to the pose has to be entered here, in SavePose and in LoadPose, or
    // differences in it go unnoticed or are lost.
    return gait && Rig == o.Rig && Phase == o.Phase && CatchBlend == o.CatchBlend && DodgeBlend == o.DodgeBlend &&
           ThrowBlend == o.ThrowBlend && SpeedBlend == o.SpeedBlend && IdleTime == o.IdleTime &&
           CatchAge == o.CatchAge && DodgeAge == o.DodgeAge && CatchRecoilAge == o.CatchRecoilAge &&
           ThrowElapsed == o.ThrowElapsed && SmoothedLocalVelocity == o.SmoothedLocalVelocity &&
           PreviousLocalVelocity == o.PreviousLocalVelocity && LocalAcceleration == o.LocalAcceleration &&
           DodgeDirection == o.DodgeDirection && CatchWasActive == o.CatchWasActive &&
           DodgeWasActive == o.DodgeWasActive && SmoothingDt == o.SmoothingDt &&
           SmoothingVelocity == o.SmoothingVelocity && SmoothingAcceleration == o.SmoothingAcceleration &&
           SmoothingCatching == o.SmoothingCatching && SmoothingDodging == o.SmoothingDodging &&
           LeftCurl == o.LeftCurl && RightCurl == o.RightCurl && BodyOffset == o.BodyOffset && BodyPose == o.BodyPose &&
           SimulationDeltaTime == o.SimulationDeltaTime && CapsuleRootStart == o.CapsuleRootStart &&
           CapsuleRootEnd == o.CapsuleRootEnd && HipsRoot == o.HipsRoot && ChestRoot == o.ChestRoot &&
           LeftHandRoot == o.LeftHandRoot && RightHandRoot == o.RightHandRoot && SocketRoot == o.SocketRoot;
}

// Copies everything the next Animate builds on, plus the cached geometry. The motion label is left
// out, as ApplyPose sets it afresh.
void AthleteBody::SavePose(AthletePose& out) const {
    rig.Save(out.Rig);
    out.Phase = phase;
    out.CatchBlend = catchBlend;
    out.DodgeBlend = dodgeBlend;
    out.ThrowBlend = throwBlend;
    out.SpeedBlend = speedBlend;
    out.IdleTime = idleTime;
    out.CatchAge = catchAge;
    out.DodgeAge = dodgeAge;
    out.CatchRecoilAge = catchRecoilAge;
    out.ThrowElapsed = throwElapsed;
    out.SmoothedLocalVelocity = smoothedLocalVelocity;
    out.PreviousLocalVelocity = previousLocalVelocity;
    out.LocalAcceleration = localAcceleration;
    out.DodgeDirection = dodgeDirection;
    out.CatchWasActive = catchWasActive;
    out.DodgeWasActive = dodgeWasActive;
    // The factors travel with their step length, because Animate recomputes them only when dt
    // changes.
    out.SmoothingDt = smoothing.dt;
    out.SmoothingVelocity = smoothing.velocity;
    out.SmoothingAcceleration = smoothing.acceleration;
    out.SmoothingCatching = smoothing.catching;
    out.SmoothingDodging = smoothing.dodging;
    // The order is degrees, c1, s1, c2, s2, and LoadPose reads the entries back by position.
    out.LeftCurl = {leftCurl.degrees, leftCurl.c1, leftCurl.s1, leftCurl.c2, leftCurl.s2};
    out.RightCurl = {rightCurl.degrees, rightCurl.c1, rightCurl.s1, rightCurl.c2, rightCurl.s2};
    out.BodyOffset = bodyOffset;
    out.BodyPose = bodyPose;
    out.SimulationDeltaTime = SimulationDeltaTime;
    out.Gait = gait;
    // Copies all the slots, including those beyond the capsules in use, so the comparison covers
    // them too.
    for (int i = 0; i < AthletePose::MaxCapsules; ++i) {
        out.CapsuleRootStart[static_cast<std::size_t>(i)] = capsuleRootStart[static_cast<std::size_t>(i)];
        out.CapsuleRootEnd[static_cast<std::size_t>(i)] = capsuleRootEnd[static_cast<std::size_t>(i)];
    }
    out.HipsRoot = hipsRoot;
    out.ChestRoot = chestRoot;
    out.LeftHandRoot = leftHandRoot;
    out.RightHandRoot = rightHandRoot;
    out.SocketRoot = socketRoot;
}

// The counterpart of SavePose. The capsule list and bone indexes are not restored, so the body
// must already be set up for the same skeleton.
bool AthleteBody::LoadPose(const AthletePose& p) {
    // The rig goes first: if it refuses the data, none of the fields below have been touched.
    if (!rig.Load(p.Rig)) return false;
    phase = p.Phase;
    catchBlend = p.CatchBlend;
    dodgeBlend = p.DodgeBlend;
    throwBlend = p.ThrowBlend;
    speedBlend = p.SpeedBlend;
    idleTime = p.IdleTime;
    catchAge = p.CatchAge;
    dodgeAge = p.DodgeAge;
    catchRecoilAge = p.CatchRecoilAge;
    throwElapsed = p.ThrowElapsed;
    smoothedLocalVelocity = p.SmoothedLocalVelocity;
    previousLocalVelocity = p.PreviousLocalVelocity;
    localAcceleration = p.LocalAcceleration;
    dodgeDirection = p.DodgeDirection;
    catchWasActive = p.CatchWasActive;
    dodgeWasActive = p.DodgeWasActive;
    // Filled by position, so this must follow the member order Animate uses: step length,
    // velocity, acceleration, catching, dodging.
    smoothing = {p.SmoothingDt, p.SmoothingVelocity, p.SmoothingAcceleration, p.SmoothingCatching, p.SmoothingDodging};
    leftCurl = {p.LeftCurl[0], p.LeftCurl[1], p.LeftCurl[2], p.LeftCurl[3], p.LeftCurl[4]};
    rightCurl = {p.RightCurl[0], p.RightCurl[1], p.RightCurl[2], p.RightCurl[3], p.RightCurl[4]};
    bodyOffset = p.BodyOffset;
    bodyPose = p.BodyPose;
    SimulationDeltaTime = p.SimulationDeltaTime;
    gait = p.Gait;
    // The geometry is restored, not recomputed, so hit and catch tests can run straight after
    // loading without RefreshGeometry.
    for (int i = 0; i < AthletePose::MaxCapsules; ++i) {
        capsuleRootStart[static_cast<std::size_t>(i)] = p.CapsuleRootStart[static_cast<std::size_t>(i)];
        capsuleRootEnd[static_cast<std::size_t>(i)] = p.CapsuleRootEnd[static_cast<std::size_t>(i)];
    }
    hipsRoot = p.HipsRoot;
    chestRoot = p.ChestRoot;
    leftHandRoot = p.LeftHandRoot;
    rightHandRoot = p.RightHandRoot;
    socketRoot = p.SocketRoot;
    return true;
}

} // namespace Dodgeball
