/*
 * Produces the upper-body pose of a throw at a given time by interpolating a fixed table of keys.
 * SampleThrow finds the two keys around the time, derives tangents from their neighbours and
 * blends the pose fields, then attaches a phase name. The table is built once and nothing else is
 * kept, so samples can be taken in any order.
 */
#include "athlete/AthleteMotion.h"

#include <algorithm>

namespace Dodgeball {

namespace {

AthleteMotion::ThrowKey Key(float time, glm::vec3 wrist, glm::vec3 elbow, glm::vec3 balance, glm::vec3 shift,
                            float pelvisYaw, float chestYaw, float chestPitch, float stagger) {
    AthleteMotion::ThrowKey key;
    key.time = time;
    key.pose.wrist = wrist;
    key.pose.elbow = elbow;
    key.pose.balanceHand = balance;
    key.pose.weightShift = shift;
    key.pose.pelvisYaw = pelvisYaw;
    key.pose.chestYaw = chestYaw;
    key.pose.chestPitch = chestPitch;
    key.pose.stagger = stagger;
    return key;
}

// Key times must rise strictly, because SampleThrow divides by the gaps between them. The last key
// copies the rest pose, so the throw ends where it began.
std::array<AthleteMotion::ThrowKey, AthleteMotion::ThrowKeyCount> MakeKeys() {
    const auto rest =
        Key(0.0f, {0.39f, 1.23f, 0.34f}, {0.54f, 1.31f, 0.08f}, {-0.39f, 1.21f, 0.31f}, {0, 0, 0}, 0, 0, 0, 0);
    auto last = rest;
    last.time = 0.48f;
    return {rest,
            Key(0.075f, {0.57f, 1.80f, -0.20f}, {0.64f, 1.58f, -0.10f}, {-0.35f, 1.39f, 0.39f},
                {0.035f, -0.065f, -0.065f}, -11, -24, -3, 0.12f),
            Key(0.11f, {0.61f, 1.96f, -0.15f}, {0.67f, 1.74f, -0.06f}, {-0.43f, 1.42f, 0.37f}, {0.02f, -0.04f, -0.025f},
                -3, -27, -1, 0.14f),
            Key(0.16f, {0.24f, 1.90f, 0.55f}, {0.43f, 1.66f, 0.34f}, {-0.49f, 1.34f, 0.19f}, {-0.035f, -0.025f, 0.08f},
                14, 20, 6, 0.12f),
            Key(0.235f, {0.12f, 1.50f, 0.38f}, {0.62f, 1.55f, 0.34f}, {-0.50f, 1.25f, 0.06f},
                {-0.055f, -0.055f, 0.115f}, 11, 29, 8, 0.08f),
            Key(0.34f, {0.24f, 1.26f, 0.30f}, {0.57f, 1.33f, 0.24f}, {-0.43f, 1.19f, 0.23f}, {-0.015f, -0.035f, 0.045f},
                4, 11, 3, 0.035f),
            last};
}

// These limits repeat the key times in MakeKeys and must change together with them.
std::string_view ThrowPhaseName(float t) {
    if (t < 0.075f) return "throw-load";
    if (t < 0.11f) return "throw-cock";
    if (t < 0.16f) return "throw-accelerate";
    if (t < 0.235f) return "throw-release";
    if (t < 0.34f) return "throw-follow-through";
    return "throw-recover";
}

} // namespace

const std::array<AthleteMotion::ThrowKey, AthleteMotion::ThrowKeyCount>& AthleteMotion::ThrowKeys() {
    static const auto keys = MakeKeys();
    return keys;
}

// Cubic Hermite blend: t = 0 gives a, t = 1 gives b, and m0 and m1 are the slopes there, measured
// per whole segment rather than per second.
float AthleteMotion::Curve(float a, float b, float m0, float m1, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return a * (2.0f * t3 - 3.0f * t2 + 1.0f) + m0 * (t3 - 2.0f * t2 + t) + b * (3.0f * t2 - 2.0f * t3) +
           m1 * (t3 - t2);
}

glm::vec3 AthleteMotion::Curve(glm::vec3 a, glm::vec3 b, glm::vec3 m0, glm::vec3 m1, float t) {
    return {Curve(a.x, b.x, m0.x, m1.x, t), Curve(a.y, b.y, m0.y, m1.y, t), Curve(a.z, b.z, m0.z, m1.z, t)};
}

float AthleteMotion::Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

AthleteMotion::ThrowPose AthleteMotion::SampleThrow(float seconds) {
    const auto& keys = ThrowKeys();
    const float t = std::clamp(seconds, 0.0f, ThrowDuration);
    int i = 0;
    // Stops one short of the last key so that keys[i + 1] stays valid. For t = 0.2 it settles on i
    // = 3, between 0.16 and 0.235, giving u of about 0.53.
    while (i < ThrowKeyCount - 2 && keys[i + 1].time < t)
        ++i;
    const int p = std::max(i - 1, 0);
    const int n = std::min(i + 2, ThrowKeyCount - 1);
    const float t0 = keys[i].time;
    const float t1 = keys[i + 1].time;
    const float h = t1 - t0;
    const float u = (t - t0) / h;
    // Scales the difference between a key's two neighbours to this segment's length, so adjoining
    // segments meet at the same velocity even with uneven spacing. At t = 0.2, s0 = 0.075 / 0.125
    // = 0.6 and s1 = 0.075 / 0.18, about 0.42. Zero at the outer ends makes the motion start and
    // finish at rest.
    const float s0 = i == 0 ? 0.0f : h / (t1 - keys[p].time);
    const float s1 = i + 2 <= ThrowKeyCount - 1 ? h / (keys[n].time - t0) : 0.0f;

    const ThrowPose& a = keys[i].pose;
    const ThrowPose& b = keys[i + 1].pose;
    const ThrowPose& pp = keys[p].pose;
    const ThrowPose& np = keys[n].pose;
    ThrowPose out;
    out.wrist = Curve(a.wrist, b.wrist, (b.wrist - pp.wrist) * s0, (np.wrist - a.wrist) * s1, u);
    out.elbow = Curve(a.elbow, b.elbow, (b.elbow - pp.elbow) * s0, (np.elbow - a.elbow) * s1, u);
    out.balanceHand = Curve(a.balanceHand, b.balanceHand, (b.balanceHand - pp.balanceHand) * s0,
                            (np.balanceHand - a.balanceHand) * s1, u);
    out.weightShift = Curve(a.weightShift, b.weightShift, (b.weightShift - pp.weightShift) * s0,
                            (np.weightShift - a.weightShift) * s1, u);
    out.pelvisYaw =
        Curve(a.pelvisYaw, b.pelvisYaw, (b.pelvisYaw - pp.pelvisYaw) * s0, (np.pelvisYaw - a.pelvisYaw) * s1, u);
    out.chestYaw = Curve(a.chestYaw, b.chestYaw, (b.chestYaw - pp.chestYaw) * s0, (np.chestYaw - a.chestYaw) * s1, u);
    // Pitch and stagger are eased between the two keys alone, so they never overshoot a key value,
    // unlike the curves above, but they come to a brief stop at each key.
    const float e = std::clamp(Smooth(u), 0.0f, 1.0f);
    out.chestPitch = a.chestPitch + (b.chestPitch - a.chestPitch) * e;
    out.stagger = a.stagger + (b.stagger - a.stagger) * e;
    out.phase = ThrowPhaseName(t);
    return out;
}

} // namespace Dodgeball
