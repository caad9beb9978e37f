/*
 * Turns a character recipe into a skinned, multi-material mesh. The skeleton comes first and fixes
 * the key points; body, hair and hands are then described as distance field shapes tied to bones
 * and material slots, while eyes, brows and mouth become small ready-made meshes. Assembly
 * polygonises the fields, weights each vertex to nearby bones, splits triangles along material
 * borders, simplifies the body and appends everything to one model. The stages share the Builder's
 * members, so their order matters: shapes look up bones by name, and the mouth is placed by
 * probing the body field. Modelling is done on the right side (+x), with y up and +z to the front,
 * and mirrored to the left.
 */
#include "CharacterBuilder.h"

#include "BodySdf.h"
#include "MeshSimplifier.h"
#include "SurfaceNets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace Dodgeball::CharacterGen {

namespace {

constexpr float Pi = 3.14159265358979f;

glm::vec3 Mirror(glm::vec3 p) {
    return {-p.x, p.y, p.z};
}

// Clamping t to 0..1 measures to the end points beyond the segment's ends; a segment of almost no
// length is treated as the point a, which avoids dividing by zero.
float SegmentDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-12f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// The slot is captured by value and returned for every point. Callers that need several materials
// on one shape overwrite Slot afterwards.
BodyShape Capsule(glm::vec3 a, glm::vec3 b, float ra, float rb, float blend, int bone, int slot) {
    BodyShape s;
    s.Type = BodyShape::Kind::Capsule;
    s.A = a;
    s.B = b;
    s.RadiusA = ra;
    s.RadiusB = rb;
    s.Blend = blend;
    s.Bone = bone;
    s.Slot = [slot](const glm::vec3&, float) { return slot; };
    return s;
}

BodyShape Ellipsoid(glm::vec3 c, glm::vec3 radii, float blend, int bone, int slot, glm::mat3 axes = glm::mat3(1.0f)) {
    BodyShape s;
    s.Type = BodyShape::Kind::Ellipsoid;
    s.Center = c;
    s.Radii = radii;
    s.Axes = axes;
    s.Blend = blend;
    s.Bone = bone;
    s.Slot = [slot](const glm::vec3&, float) { return slot; };
    return s;
}

// Keeps the part of a shape above the plane y = y0 + slope * z (hairlines, soles).
void ClipBelow(BodyShape& s, float y0, float slope, float blend) {
    // With n = (0, -1, slope), the kept side dot(n, p) <= -y0 reads y >= y0 + slope * z. Normal
    // and offset are both divided by the length so that the cut remains a true distance and can be
    // blended with the shape's own.
    const glm::vec3 n(0.0f, -1.0f, slope);
    const float len = glm::length(n);
    s.Clipped = true;
    s.ClipNormal = n / len;
    s.ClipOffset = -y0 / len;
    s.ClipBlend = blend;
}

// Keeps the part of a shape below y = y1 (flat tops).
void ClipAbove(BodyShape& s, float y1, float blend) {
    s.Clipped = true;
    s.ClipNormal = glm::vec3(0, 1, 0);
    s.ClipOffset = y1;
    s.ClipBlend = blend;
}

// Reflecting each column leaves the axes perpendicular and of unit length, so the transpose used
// in BodyShape::Distance is still their inverse. The handedness flips, which makes no difference
// to an ellipsoid.
glm::mat3 MirrorAxes(const glm::mat3& m) {
    glm::mat3 r = m;
    for (int c = 0; c < 3; ++c)
        r[c].x = -r[c].x;
    return r;
}

// ClipOffset needs no change because mirroring both the normal and the point leaves their dot
// product as it was. The slot rule is wrapped so that it receives the point mirrored back, which
// lets a rule written for the right side serve the left. Bone is copied unchanged; giving the copy
// a left bone is the caller's job.
BodyShape MirrorShape(const BodyShape& s) {
    BodyShape m = s;
    m.A = Mirror(s.A);
    m.B = Mirror(s.B);
    m.Center = Mirror(s.Center);
    m.Axes = MirrorAxes(s.Axes);
    m.ClipNormal = Mirror(s.ClipNormal);
    auto slot = s.Slot;
    m.Slot = [slot](const glm::vec3& p, float t) { return slot(Mirror(p), t); };
    return m;
}

// One separate surface awaiting assembly. Field does not own anything: it points at the Builder's
// body or hands member, so it stays valid while pieces grows. With a Field, bone and slot are
// looked up per vertex; without one, Bone and Slot apply to the whole piece.
struct Piece {
    SurfaceMesh Mesh;
    const BodySdf* Field = nullptr; // nullptr: a small fixed part
    int Bone = 0;
    int Slot = SlotSkin;
    bool Smooth = false;
};

// Holds the state of a single build. The recipe is kept by reference and must outlive the Builder,
// while the settings are copied. Build moves the model out at the end, so an instance serves for
// one call.
class Builder {
public:
    Builder(const CharacterRecipe& recipe, const BuildSettings& buildSettings) : r(recipe), settings(buildSettings) {}

    // The skeleton must come first because later steps read its bones and key points. Hair joins
    // the same field as the body, and the face follows both because MouthZ searches that field.
    // Assemble comes last, when all shapes and small pieces exist.
    CharacterModel Build() {
        model.Name = r.Identity;
        model.SlotNames = {"TeamJersey", "TrimWhite", "ShortsNavy", "ShoeBlueUpper",
                           "Skin",       "Hair",      "EyeWhite",   "EyesDark"};
        // SlotNames and SlotColors run in parallel: entry i of each describes the same slot, so a
        // new material has to be inserted at the same position in both. Components are given as 0
        // to 255 and stored as 0 to 1.
        auto rgb = [](int a, int b, int c) { return glm::vec3(a, b, c) / 255.0f; };
        model.SlotColors = {rgb(22, 83, 221), rgb(244, 245, 235), rgb(24, 35, 57),    rgb(40, 90, 206),
                            r.SkinColor,      r.HairColor,        rgb(252, 250, 237), rgb(15, 21, 31)};
        BuildSkeleton();
        BuildBody();
        BuildHair();
        for (int side = 0; side < 2; ++side)
            BuildHand(side);
        BuildFace();
        Assemble();
        // A member is not moved implicitly on return, so without std::move the whole model would
        // be copied.
        return std::move(model);
    }

private:
    const CharacterRecipe& r;
    BuildSettings settings;
    CharacterModel model;
    BodySdf body;
    std::array<BodySdf, 2> hands; // 0 = left, 1 = right
    std::vector<Piece> pieces;

    // Key points of the bind pose, right side (the left side mirrors them).
    glm::vec3 shoulder, elbow, wrist, armDir, hipJoint, knee, ankle, toe;
    glm::vec3 palmNormal, thumbSide; // right hand frame
    glm::vec3 headCenter, headRadii;

    // Returns the new bone's index, which children pass as their parent; a parent therefore has to
    // be added before its children. The root uses -1.
    int AddBone(const std::string& name, int parent, glm::vec3 position, glm::vec3 tail) {
        model.Bones.push_back({name, parent, position, tail});
        return static_cast<int>(model.Bones.size()) - 1;
    }
    int Bone(const std::string& name) const { return model.FindBone(name); }

    // --- Skeleton ---------------------------------------------------------------------------------------------
    struct FingerSpec {
        const char* Name;
        float Along, Across, Fan, Proximal, Distal;
    };
    // From the ponytail's tie to its tip: the length and direction of the game's ponytail hit capsule.
    static constexpr glm::vec3 PonytailReach{0.0f, -0.23f, -0.25f};
    // Along and Across place a finger's base from the wrist, along the arm and toward the thumb.
    // Fan tilts its direction toward the thumb: 0.12 for the index finger is about 7 degrees, and
    // the negative values lean the ring and pinky the other way. Proximal and Distal are the
    // lengths of the two segments. All but Fan are multiplied by HandScale.
    static constexpr std::array<FingerSpec, 4> Fingers = {{{"Index", 0.086f, 0.037f, 0.12f, 0.048f, 0.044f},
                                                           {"Middle", 0.091f, 0.0125f, 0.035f, 0.052f, 0.048f},
                                                           {"Ring", 0.087f, -0.0125f, -0.05f, 0.048f, 0.044f},
                                                           {"Pinky", 0.079f, -0.035f, -0.15f, 0.038f, 0.036f}}};

    // Used for both the hand bones and the hand surface, which must agree or the fingers would not
    // lie around their bones.
    float HandScale() const {
        return r.Build == BodyBuild::Power ? 1.07f : r.Build == BodyBuild::Ponytail ? 0.95f : 1.0f;
    }

    // LegLength is an addition to the standard height, absorbed below the chest. With L = 0.04 the
    // hips start at 1.04 and the spine at 1.16, while the chest stays at 1.33 and everything above
    // it keeps its place.
    void BuildSkeleton() {
        const float L = r.LegLength;
        const int hips = AddBone("Hips", -1, {0, 1.0f + L, 0}, {0, 0.86f + L, 0});
        const int spine = AddBone("Spine", hips, {0, 1.14f + 0.5f * L, 0}, {0, 1.33f, -0.005f});
        const int chest = AddBone("Chest", spine, {0, 1.33f, -0.005f}, {0, 1.63f, -0.005f});
        const int neck = AddBone("Neck", chest, {0, 1.63f, -0.005f}, {0, 1.8f, 0});
        const int head = AddBone("Head", neck, {0, 1.8f, 0}, {0, 2.22f, 0.02f});
        // Centre and radius grow together so that a larger head rises from the neck instead of
        // sinking into it. At scale 1 the ellipsoid's bottom is 2.022 - 0.225 = 1.797; at scale
        // 1.1 it is 2.0442 - 0.2475, again about 1.797.
        headCenter = glm::vec3(0, 1.8f + 0.222f * r.HeadScale, 0.004f);
        headRadii = glm::vec3(0.165f, 0.225f, 0.19f) * r.HeadScale;
        if (r.PonytailBone) {
            // The tie sits on the back of the hair; the bone runs where the tail hangs, which is also where the
            // game hangs the tail's hit capsule (PonytailReach from the tie).
            glm::vec3 p(0, 2.03f, -0.195f);
            if (r.Hair == HairStyle::HighPonytail) p = glm::vec3(0, 2.15f, -0.165f);
            if (r.Hair == HairStyle::MidPonytail) p = glm::vec3(0, 2.09f, -0.19f);
            if (r.Hair == HairStyle::Locs) p = glm::vec3(0, 2.06f, -0.19f);
            AddBone("Ponytail", head, p, p + PonytailReach);
        }

        shoulder = glm::vec3(r.Shoulder, 1.56f, -0.005f);
        // The arms hang outward in the bind pose, roughly 55 degrees below the horizontal and
        // slightly forward. Elbow and wrist lie on this one line, so the same direction serves as
        // the lengthwise axis of the hand.
        armDir = glm::normalize(glm::vec3(0.56f, -0.82f, 0.06f));
        elbow = shoulder + armDir * 0.30f;
        wrist = elbow + armDir * 0.27f;
        // Hand frame: palm turned 40 degrees from facing the thigh toward facing forward.
        const glm::vec3 medial = glm::normalize(glm::vec3(-1, 0, 0) - armDir * glm::dot(armDir, glm::vec3(-1, 0, 0)));
        // Removes from the forward axis what lies along the arm, then what lies along medial, the
        // direction toward the body. The three vectors end up mutually perpendicular and of unit
        // length.
        glm::vec3 forward = glm::vec3(0, 0, 1) - armDir * armDir.z;
        forward = glm::normalize(forward - medial * glm::dot(medial, forward));
        const float c = std::cos(40.0f * Pi / 180.0f), s = std::sin(40.0f * Pi / 180.0f);
        // Turning medial and forward by the same angle keeps palmNormal and thumbSide
        // perpendicular to each other and to the arm. An angle of 0 would face the palm to the
        // body, 90 would face it forward.
        palmNormal = glm::normalize(medial * c + forward * s);
        thumbSide = glm::normalize(forward * c - medial * s);

        hipJoint = glm::vec3(r.Hip, 0.95f + L, 0);
        ankle = glm::vec3(r.Hip + 0.02f, 0.14f, -0.005f);
        // The knee sits 49 percent of the way up from ankle to hip joint, so it follows the leg
        // length: with L = 0 that is 0.14 + 0.49 * 0.81, about 0.537. The small z offset bends the
        // leg slightly forward.
        knee = glm::vec3(r.Hip + 0.012f, ankle.y + 0.49f * (hipJoint.y - ankle.y), 0.025f);
        toe = ankle + glm::vec3(0, -0.09f, 0.317f);

        const float hs = HandScale();
        for (int side = 0; side < 2; ++side) {
            const std::string sideName = side == 0 ? "Left" : "Right";
            // Every position is worked out on the right and passes through m only when it is
            // stored, so both sides use the same formulas and remain exact mirror images.
            auto m = [side](glm::vec3 p) { return side == 0 ? Mirror(p) : p; };
            const int upper = AddBone(sideName + "UpperArm", chest, m(shoulder), m(elbow));
            const int fore = AddBone(sideName + "Forearm", upper, m(elbow), m(wrist));
            // The hand bone ends 0.091 from the wrist before scaling, the same distance at which
            // the middle finger begins.
            const int hand = AddBone(sideName + "Hand", fore, m(wrist), m(wrist + armDir * (0.091f * hs)));
            const glm::vec3 thumbBase = wrist + (armDir * 0.032f + thumbSide * 0.03f + palmNormal * 0.014f) * hs;
            const glm::vec3 thumbDir = glm::normalize(armDir * 0.55f + thumbSide * 0.72f + palmNormal * 0.38f);
            const glm::vec3 thumbTip = thumbBase + thumbDir * (0.052f * hs);
            // Leans the thumb's last segment back toward the arm direction, giving a slight bend
            // at the joint where ThumbTip begins.
            const glm::vec3 thumbEndDir = glm::normalize(thumbDir + armDir * 0.35f);
            const int thumb = AddBone(sideName + "Thumb", hand, m(thumbBase), m(thumbTip));
            AddBone(sideName + "ThumbTip", thumb, m(thumbTip), m(thumbTip + thumbEndDir * (0.042f * hs)));
            for (const FingerSpec& f : Fingers) {
                // Each finger is two bones in a straight line: the tip bone starts at mid, where
                // the first one ends. BuildHand later reads these positions and tails back to
                // place its capsules, so the name with "Tip" added is part of the contract.
                const glm::vec3 base = wrist + (armDir * f.Along + thumbSide * f.Across) * hs;
                const glm::vec3 dir = glm::normalize(armDir + thumbSide * f.Fan);
                const glm::vec3 mid = base + dir * (f.Proximal * hs);
                const int finger = AddBone(sideName + f.Name, hand, m(base), m(mid));
                AddBone(sideName + f.Name + "Tip", finger, m(mid), m(mid + dir * (f.Distal * hs)));
            }
        }
        for (int side = 0; side < 2; ++side) {
            const std::string sideName = side == 0 ? "Left" : "Right";
            auto m = [side](glm::vec3 p) { return side == 0 ? Mirror(p) : p; };
            const int thigh = AddBone(sideName + "Thigh", hips, m(hipJoint), m(knee));
            const int shin = AddBone(sideName + "Shin", thigh, m(knee), m(ankle));
            const int foot = AddBone(sideName + "Foot", shin, m(ankle), m(toe));
            AddBone(sideName + "Toe", foot, m(toe), m(toe + glm::vec3(0, 0, 0.07f)));
        }
        (void)neck;
        (void)head;
    }

    // --- Body -------------------------------------------------------------------------------------------------
    // Adds a right-side shape and its mirror image, skinned by the left twin of its bone.
    void AddSided(const BodyShape& right) {
        // The bones must already exist, since the left twin is found by name: "RightThigh" loses
        // its first five letters and becomes "LeftThigh". A shape on a central bone such as Chest
        // or Head fails the prefix test and keeps that bone for both halves.
        BodyShape left = MirrorShape(right);
        const std::string& name = model.Bones[right.Bone].Name;
        if (name.rfind("Right", 0) == 0) left.Bone = Bone("Left" + name.substr(5));
        body.Shapes.push_back(left);
        body.Shapes.push_back(right);
    }

    // Shapes are appended to one list, and each blends into the accumulated surface with its own
    // Blend, so reordering them changes the joins. The pelvis comes first and can have a blend of
    // 0 because there is nothing before it to join.
    void BuildBody() {
        const float b = r.Bulk;
        const float L = r.LegLength;
        // Depth takes only 30 percent of a change in bulk. A Bulk of 1.2 widens the chest from
        // 0.265 to 0.318, but deepens it only from 0.208 to about 0.22.
        const float depth = 1.0f + (b - 1.0f) * 0.3f; // the back stays where the jersey number sits
        // Torso.
        {
            BodyShape pelvis = Ellipsoid({0, 0.98f + L, -0.01f}, {0.23f * (0.5f + 0.5f * b), 0.17f, 0.16f * depth},
                                         0.0f, Bone("Hips"), SlotShorts);
            const float waist = 1.045f + L;
            // The pelvis reaches 0.17 above its centre, past the waist line, so its upper part has
            // to take the shirt's slot. The limit includes L and moves with the hips.
            pelvis.Slot = [waist](const glm::vec3& p, float) { return p.y > waist ? SlotTeam : SlotShorts; };
            body.Shapes.push_back(pelvis);
            // The centre follows the head of the Spine bone, which takes half of the leg offset,
            // and so bridges the pelvis that moves fully and the chest that does not move.
            body.Shapes.push_back(Ellipsoid({0, 1.14f + 0.5f * L, 0.0f}, {0.195f * b, 0.16f, 0.16f * depth}, 0.07f,
                                            Bone("Spine"), SlotTeam));
            body.Shapes.push_back(
                Ellipsoid({0, 1.385f, -0.018f}, {0.265f * b, 0.225f, 0.208f * depth}, 0.07f, Bone("Chest"), SlotTeam));
            // Broad upper back and shoulders for an athletic V shape.
            body.Shapes.push_back(Capsule({-(r.Shoulder - 0.12f), 1.5f, -0.03f}, {r.Shoulder - 0.12f, 1.5f, -0.03f},
                                          0.105f * b, 0.105f * b, 0.08f, Bone("Chest"), SlotTeam));
            AddSided(Ellipsoid({r.Shoulder - 0.04f, 1.54f, -0.01f}, {0.085f * b, 0.075f * b, 0.085f * b}, 0.07f,
                               Bone("Chest"), SlotTeam));
            BodyShape neck = Capsule({0, 1.54f, -0.012f}, {0, 1.86f, 0.0f}, 0.083f * std::sqrt(b), 0.074f, 0.045f,
                                     Bone("Neck"), SlotSkin);
            // Everything of the neck below 1.615 becomes a trim ring between shirt and skin.
            neck.Slot = [](const glm::vec3& p, float) { return p.y < 1.615f ? SlotTrim : SlotSkin; };
            body.Shapes.push_back(neck);
        }
        // Head and face.
        {
            const float hs = r.HeadScale;
            body.Shapes.push_back(Ellipsoid(headCenter, headRadii, 0.05f, Bone("Head"), SlotSkin));
            body.Shapes.push_back(
                Ellipsoid(glm::vec3(0, 1.905f, 0.04f) * glm::vec3(1, 1, hs) + glm::vec3(0, (hs - 1.0f) * 0.1f, 0),
                          glm::vec3(0.118f, 0.09f, 0.125f) * hs, 0.07f, Bone("Head"), SlotSkin));
            const float noseY = 1.985f + (hs - 1.0f) * 0.2f;
            // The nose's centre lies 0.004 behind the head ellipsoid, so at scale 1 its radius of
            // 0.028 lets it stand out by about 0.024. FaceZ relies on headCenter and headRadii
            // from BuildSkeleton.
            body.Shapes.push_back(Ellipsoid({0, noseY, FaceZ(0.0f, noseY) - 0.004f},
                                            glm::vec3(0.022f, 0.03f, 0.028f) * hs, 0.02f, Bone("Head"), SlotSkin));
            AddSided(Ellipsoid({headRadii.x - 0.008f, 2.0f, -0.01f}, glm::vec3(0.026f, 0.046f, 0.034f) * hs, 0.02f,
                               Bone("Head"), SlotSkin));
        }
        // Arms.
        {
            BodyShape upper = Capsule(shoulder, elbow, 0.088f * b, 0.068f * b, 0.045f, Bone("RightUpperArm"), SlotSkin);
            // The sleeve is split by position along the capsule, not by height, because the arm is
            // slanted. On an upper arm 0.30 long the shirt ends 0.081 from the shoulder, followed
            // by a trim band 0.018 wide. Mirroring keeps A and B in order, so the same t works on
            // the left.
            upper.Slot = [](const glm::vec3&, float t) {
                return t < 0.27f ? SlotTeam : t < 0.33f ? SlotTrim : SlotSkin;
            };
            AddSided(upper);
            AddSided(Capsule(elbow, wrist, 0.066f * b, 0.046f * std::sqrt(b), 0.035f, Bone("RightForearm"), SlotSkin));
            // Wristband: also hides where the finer hand surface leaves the forearm.
            AddSided(Capsule(wrist - armDir * 0.05f, wrist - armDir * 0.012f, 0.055f * std::sqrt(b),
                             0.053f * std::sqrt(b), 0.01f, Bone("RightForearm"), SlotTrim));
        }
        // Legs and shoes.
        {
            BodyShape thigh = Capsule(hipJoint, knee, 0.125f * b, 0.085f * b, 0.06f, Bone("RightThigh"), SlotSkin);
            thigh.Slot = [](const glm::vec3&, float t) { return t < 0.42f ? SlotShorts : SlotSkin; };
            AddSided(thigh);
            // The sock begins 60 percent of the way down from knee to ankle, at a height of about
            // 0.299 when L = 0. A height is used instead of t because the calf below shares the
            // rule, and an ellipsoid reports t = 0.5 everywhere.
            const float sockTop = knee.y - 0.6f * (knee.y - ankle.y);
            BodyShape shin =
                Capsule(knee, ankle, 0.082f * b, 0.052f * std::sqrt(b), 0.035f, Bone("RightShin"), SlotSkin);
            shin.Slot = [sockTop](const glm::vec3& p, float) { return p.y < sockTop ? SlotTrim : SlotSkin; };
            AddSided(shin);
            BodyShape calf = Ellipsoid(knee + glm::vec3(0, -0.15f, -0.028f), glm::vec3(0.064f, 0.13f, 0.062f) * b,
                                       0.045f, Bone("RightShin"), SlotSkin);
            calf.Slot = shin.Slot;
            AddSided(calf);

            const float w = r.SoleHalfWidth;
            // Stretches the shoe lengthways with the foot bone. The current toe offset is about
            // 0.3295 long, so k is about 1.021; width and height stay unscaled.
            const float k = glm::length(toe - ankle) / 0.32268405f;
            const glm::vec3 shoeCenter = ankle + glm::vec3(0, 0, 0.09f * k);
            BodyShape upperShoe = Ellipsoid(shoeCenter + glm::vec3(0, -0.06f, 0), {w * 0.9f, 0.1f, 0.27f * k}, 0.04f,
                                            Bone("RightFoot"), SlotShoe);
            // Cuts the upper just above the ground and leaves the bottom to the sole, which is cut
            // at y = 0. The sole's ellipsoid would otherwise reach 0.03 - 0.045 = -0.015, below
            // the floor, and be round underneath.
            ClipBelow(upperShoe, 0.015f, 0.0f, 0.01f);
            upperShoe.Slot = [](const glm::vec3& p, float) { return p.y < 0.036f ? SlotTrim : SlotShoe; };
            AddSided(upperShoe);
            BodyShape sole = Ellipsoid({shoeCenter.x, 0.03f, shoeCenter.z}, {w, 0.045f, 0.285f * k}, 0.015f,
                                       Bone("RightFoot"), SlotTrim);
            ClipBelow(sole, 0.0f, 0.0f, 0.008f);
            // Sole and upper share one rule, so the trim's edge runs level at y = 0.036 whichever
            // of the two shapes is nearer.
            sole.Slot = upperShoe.Slot;
            AddSided(sole);
            BodyShape collar =
                Capsule(ankle + glm::vec3(0, -0.03f, -0.025f), ankle + glm::vec3(0, 0.05f, -0.02f),
                        0.064f * std::sqrt(b), 0.06f * std::sqrt(b), 0.035f, Bone("RightFoot"), SlotShoe);
            collar.Slot = upperShoe.Slot;
            AddSided(collar);
        }
    }

    // Front of the head surface at (x, y).
    float FaceZ(float x, float y) const {
        // Solves the head ellipsoid's equation for its front z. Outside the silhouette the term
        // under the root would be negative; clamping it to 0 returns the centre's z instead of
        // NaN. Other shapes blended onto the head are not taken into account.
        const glm::vec3 q = (glm::vec3(x, y, 0) - headCenter) / headRadii;
        return headCenter.z + headRadii.z * std::sqrt(std::max(1.0f - q.x * q.x - q.y * q.y, 0.0f));
    }

    // --- Hair -------------------------------------------------------------------------------------------------
    BodyShape Cap(float thickness, float frontY, float backY, int bone) const {
        // The wide join fills the step under the hair's edge: a lip thinner than the body grid folds the surface
        // there, which shows as a hole at the hairline.
        BodyShape cap = Ellipsoid(headCenter + glm::vec3(0, 0.008f, -0.012f), headRadii + glm::vec3(thickness), 0.03f,
                                  bone, SlotHair);
        // Tilts the cut so that the hairline passes through frontY near the face and backY at the
        // back of the head. For 2.13 and 1.9 at scale 1, the slope is 0.23 / 0.361, about 0.64,
        // and the plane crosses z = 0 at about 2.02.
        const float zf = headRadii.z * 0.9f, zb = -headRadii.z;
        const float slope = (frontY - backY) / (zf - zb);
        ClipBelow(cap, frontY - slope * zf, slope, 0.02f);
        return cap;
    }

    // A tail from the Ponytail bone's tie to the tip of its reach, skinned to that bone so it swings. It droops
    // a little below the straight line, as hair does, but stays inside the game's hit capsule, and is full for
    // most of its length so it still reads from behind; a band in the team colour marks the tie, so dark
    // hair shows where the tail starts against the head.
    void Ponytail(float radius) {
        // The result is used as an index straight away, so a recipe with a tail hairstyle must
        // also set PonytailBone; BuildSkeleton adds the bone only then.
        const int bone = Bone("Ponytail");
        const glm::vec3 tie = model.Bones[bone].Position;
        const glm::vec3 reach = model.Bones[bone].Tail - tie;
        // Swapping y and z and negating one gives a vector perpendicular to reach. For (0, -0.23,
        // -0.25) it is (0, -0.25, 0.23) before normalising, which points down as the droop needs.
        const glm::vec3 down = glm::normalize(glm::vec3(0.0f, reach.z, -reach.y)); // across the tail, downward
        auto along = [&](float t, float droop) { return tie + reach * t + down * droop; };
        body.Shapes.push_back(Ellipsoid(tie, glm::vec3(0.042f), 0.02f, bone, SlotHair));
        // Neighbouring capsules share an end point and the radius there, so the outline has no
        // steps: a radius of 0.066 runs from 0.041 to 0.066, then 0.057, then 0.033. The centre
        // line stops at 93 percent of the reach because the rounded end adds its own radius.
        const glm::vec3 a = along(0.1f, 0.0f), b = along(0.4f, 0.016f), c = along(0.72f, 0.034f),
                        tip = along(0.93f, 0.05f);
        body.Shapes.push_back(Capsule(a, b, radius * 0.62f, radius, 0.03f, bone, SlotHair));
        body.Shapes.push_back(Capsule(b, c, radius, radius * 0.86f, 0.03f, bone, SlotHair));
        body.Shapes.push_back(Capsule(c, tip, radius * 0.86f, radius * 0.5f, 0.03f, bone, SlotHair));
        // At 0.047 the band is thicker than the tail at that point, so it shows on the outside,
        // and its small blend keeps it a distinct ring.
        body.Shapes.push_back(Capsule(along(0.07f, 0.0f), along(0.12f, 0.0f), 0.047f, 0.047f, 0.006f, bone, SlotTeam));
    }

    // Each style starts with a cap cut along the hairline and adds its own volumes to the body
    // field. Hair is thus polygonised as one surface with the head, and only the shapes' slot
    // tells the two apart.
    void BuildHair() {
        const int head = Bone("Head");
        const glm::vec3 top = headCenter + glm::vec3(0, headRadii.y, 0);
        switch (r.Hair) {
        case HairStyle::Short:
            body.Shapes.push_back(Cap(0.022f, 2.13f, 1.9f, head));
            break;
        case HairStyle::FlatTop: {
            body.Shapes.push_back(Cap(0.016f, 2.12f, 1.92f, head));
            BodyShape block =
                Ellipsoid(top + glm::vec3(0, -0.07f, -0.01f), {0.158f, 0.14f, 0.175f}, 0.03f, head, SlotHair);
            // The block's ellipsoid would rise to 0.07 above the top of the head; cutting it at
            // 0.045 leaves a level surface.
            ClipAbove(block, top.y + 0.045f, 0.02f);
            body.Shapes.push_back(block);
            break;
        }
        case HairStyle::Crop:
            body.Shapes.push_back(Cap(0.028f, 2.15f, 1.92f, head));
            body.Shapes.push_back(
                Ellipsoid(top + glm::vec3(0, -0.03f, 0.1f), {0.12f, 0.05f, 0.08f}, 0.04f, head, SlotHair));
            break;
        case HairStyle::SidePart:
            body.Shapes.push_back(Cap(0.026f, 2.14f, 1.9f, head));
            body.Shapes.push_back(
                Ellipsoid(top + glm::vec3(0.045f, -0.035f, 0.075f), {0.15f, 0.055f, 0.11f}, 0.035f, head, SlotHair));
            break;
        case HairStyle::Curls: {
            body.Shapes.push_back(Cap(0.02f, 2.14f, 1.9f, head));
            for (int ring = 0; ring < 2; ++ring) {
                const int count = ring == 0 ? 9 : 4;
                const float polar = ring == 0 ? 0.75f : 0.3f;
                for (int i = 0; i < count; ++i) {
                    // The upper ring is turned by half a step so that its curls do not all line up
                    // with the lower ones. Angle 0 faces forward, and polar is measured from
                    // straight up.
                    const float az = 2.0f * Pi * (i + 0.5f * ring) / count;
                    const glm::vec3 dir(std::sin(polar) * std::sin(az), std::cos(polar),
                                        std::sin(polar) * std::cos(az));
                    // On the lower ring dir.z is 0.68 * cos(az). It is 0.68 at angle 0 and 0.52 at
                    // 40 degrees, so just the front curl is dropped and eight of the nine remain.
                    if (dir.z > 0.55f && ring == 0) continue; // keep the forehead clear
                    const glm::vec3 p = headCenter + dir * (headRadii + glm::vec3(0.01f));
                    body.Shapes.push_back(Ellipsoid(p, glm::vec3(0.055f), 0.03f, head, SlotHair));
                }
            }
            break;
        }
        case HairStyle::SweptBack:
            body.Shapes.push_back(Cap(0.03f, 2.15f, 1.9f, head));
            body.Shapes.push_back(
                Ellipsoid(top + glm::vec3(0, -0.05f, -0.04f), {0.15f, 0.085f, 0.2f}, 0.04f, head, SlotHair));
            break;
        case HairStyle::Bun:
            body.Shapes.push_back(Cap(0.024f, 2.14f, 1.9f, head));
            body.Shapes.push_back(
                Ellipsoid(top + glm::vec3(0, 0.02f, -0.11f), glm::vec3(0.078f), 0.03f, head, SlotHair));
            break;
        case HairStyle::LowPonytail: {
            body.Shapes.push_back(Cap(0.022f, 2.14f, 1.92f, head));
            Ponytail(0.066f);
            break;
        }
        case HairStyle::HighPonytail: {
            body.Shapes.push_back(Cap(0.022f, 2.14f, 1.92f, head));
            Ponytail(0.062f);
            break;
        }
        case HairStyle::MidPonytail: {
            body.Shapes.push_back(Cap(0.022f, 2.14f, 1.92f, head));
            Ponytail(0.06f);
            break;
        }
        case HairStyle::Locs: {
            body.Shapes.push_back(Cap(0.03f, 2.14f, 1.94f, head));
            const int bone = Bone("Ponytail");
            for (int i = 0; i < 7; ++i) {
                // The seven strands span about 77 degrees to each side of straight back. The
                // middle one, i = 3, hangs 0.3 down and the outermost 0.225. All use the Ponytail
                // bone and therefore swing together, so this style needs PonytailBone as well.
                const float az = Pi + (i - 3) * 0.45f; // around the back, from side to side
                const glm::vec3 dir(std::sin(az), 0.0f, std::cos(az));
                const glm::vec3 start = headCenter + glm::vec3(dir.x * headRadii.x, 0.06f, dir.z * headRadii.z) * 0.92f;
                const glm::vec3 end = start + glm::vec3(dir.x * 0.07f, -0.3f + 0.025f * std::abs(i - 3), dir.z * 0.1f);
                body.Shapes.push_back(Capsule(start, end, 0.04f, 0.034f, 0.012f, bone, SlotHair));
            }
            break;
        }
        }
    }

    // --- Hands ------------------------------------------------------------------------------------------------
    void BuildHand(int side) {
        const std::string sideName = side == 0 ? "Left" : "Right";
        BodySdf& field = hands[side];
        const float hs = HandScale();
        const int hand = Bone(sideName + "Hand");
        // The columns match the radii used for the palm: long along the arm, nearly as wide toward
        // the thumb, and thin along the palm normal.
        glm::mat3 axes(armDir, thumbSide, palmNormal);
        std::vector<BodyShape> shapes;
        shapes.push_back(Ellipsoid(wrist + armDir * (0.05f * hs), glm::vec3(0.056f, 0.05f, 0.021f) * hs, 0.0f, hand,
                                   SlotSkin, axes));
        // Starts 0.04 back from the wrist, inside the wristband of the body surface. Hand and body
        // are separate meshes, and this overlap is what hides the gap between them.
        shapes.push_back(
            Capsule(wrist - armDir * 0.04f, wrist + armDir * 0.02f, 0.04f * hs, 0.038f * hs, 0.025f, hand, SlotSkin));
        // Shapes are collected in right-side coordinates, but the left hand's bones are stored
        // mirrored, so m turns them back first. The closing loop then mirrors the whole left hand
        // at once. Bone indices are already those of the proper side, which is why AddSided is not
        // used here.
        auto addFinger = [&](const std::string& name, float r0, float r1) {
            const auto& base = model.Bones[Bone(sideName + name)];
            const auto& tip = model.Bones[Bone(sideName + name + "Tip")];
            auto m = [side](glm::vec3 p) { return side == 0 ? Mirror(p) : p; };
            shapes.push_back(
                Capsule(m(base.Position), m(base.Tail), r0 * hs, r1 * hs, 0.012f, Bone(sideName + name), SlotSkin));
            shapes.push_back(Capsule(m(tip.Position), m(tip.Tail), r1 * hs, r1 * 0.9f * hs, 0.006f,
                                     Bone(sideName + name + "Tip"), SlotSkin));
        };
        // The first letter singles out the pinky, which gets thinner segments than the other
        // three.
        for (const FingerSpec& f : Fingers)
            addFinger(f.Name, f.Name[0] == 'P' ? 0.0105f : 0.0118f, f.Name[0] == 'P' ? 0.0095f : 0.0106f);
        addFinger("Thumb", 0.0155f, 0.0135f);
        for (BodyShape& s : shapes)
            field.Shapes.push_back(side == 0 ? MirrorShape(s) : s);
    }

    // --- Face details -----------------------------------------------------------------------------------------
    void AddSmallEllipsoid(glm::vec3 c, glm::mat3 axes, glm::vec3 radii, int bone, int slot) {
        // Builds a closed ellipsoid from latitude rings, with the poles stored once each: 1 + 4 *
        // 8 + 1 = 34 vertices and 64 triangles. It goes into pieces as a mesh of its own and does
        // not become part of the body field.
        Piece piece;
        piece.Bone = bone;
        piece.Slot = slot;
        const int rings = 5, segments = 8;
        SurfaceMesh& m = piece.Mesh;
        for (int i = 0; i <= rings; ++i) {
            const float th = Pi * i / rings;
            for (int j = 0; j < segments; ++j) {
                if ((i == 0 || i == rings) && j > 0) break;
                const float ph = 2.0f * Pi * j / segments;
                const glm::vec3 u(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
                m.Positions.push_back(c + axes * (u * radii));
                // Normals are divided by the radii, whereas positions are multiplied by them;
                // otherwise the shading of a flattened ellipsoid would be wrong.
                m.Normals.push_back(glm::normalize(axes * (u / radii)));
            }
        }
        // Follows the order in which the vertices were pushed: 0 is the first pole, 1 to 32 are
        // the rings and 33 is the last pole. The modulo joins segment 8 back to segment 0.
        auto index = [&](int i, int j) -> std::uint32_t {
            if (i == 0) return 0;
            if (i == rings) return static_cast<std::uint32_t>(1 + (rings - 1) * segments);
            return static_cast<std::uint32_t>(1 + (i - 1) * segments + (j % segments));
        };
        // Compares the face normal with the sum of its vertex normals and swaps two corners if
        // they disagree. Triangles therefore face outward whichever handedness the axes have.
        auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c2) {
            const glm::vec3 n = glm::cross(m.Positions[b] - m.Positions[a], m.Positions[c2] - m.Positions[a]);
            if (glm::dot(n, m.Normals[a] + m.Normals[b] + m.Normals[c2]) < 0.0f) std::swap(b, c2);
            m.Triangles.insert(m.Triangles.end(), {a, b, c2});
        };
        for (int i = 0; i < rings; ++i)
            for (int j = 0; j < segments; ++j) {
                if (i == 0) {
                    tri(index(0, 0), index(1, j), index(1, j + 1));
                } else if (i == rings - 1) {
                    tri(index(i, j), index(rings, 0), index(i, j + 1));
                } else {
                    tri(index(i, j), index(i + 1, j), index(i + 1, j + 1));
                    tri(index(i, j), index(i + 1, j + 1), index(i, j + 1));
                }
            }
        pieces.push_back(std::move(piece));
    }

    void BuildFace() {
        const int head = Bone("Head");
        const float hs = r.HeadScale;
        for (int side = 0; side < 2; ++side) {
            const float sx = side == 0 ? -1.0f : 1.0f;
            const float ex = 0.079f * sx * hs, ey = 2.022f + (hs - 1.0f) * 0.2f;
            const float ez = FaceZ(ex, ey);
            // Eye whites and pupils sit on the face, behind where glasses frames go.
            const glm::vec3 outward = glm::normalize(
                glm::vec3(ex / (headRadii.x * headRadii.x), 0.0f, (ez - headCenter.z) / (headRadii.z * headRadii.z)));
            // The outward vector has no vertical part, so it is perpendicular to up and the eyes
            // stand upright while turning with the curve of the face.
            const glm::vec3 up(0, 1, 0);
            const glm::mat3 axes(glm::normalize(glm::cross(up, outward)), up, outward);
            // At scale 1 the white is sunk 0.012 with a depth radius of 0.016, so about 0.004
            // shows. The pupil starts 0.001 outside the surface with a radius of 0.008 and thus
            // lies in front of the white.
            AddSmallEllipsoid(glm::vec3(ex, ey, ez) - outward * 0.012f, axes, glm::vec3(0.031f, 0.038f, 0.016f) * hs,
                              head, SlotEyeWhite);
            AddSmallEllipsoid(glm::vec3(ex - sx * 0.003f, ey - 0.004f, ez) + outward * 0.001f, axes,
                              glm::vec3(0.016f, 0.021f, 0.008f) * hs, head, SlotEyes);
            // Brows.
            const float bx = 0.083f * sx * hs, by = 2.093f + (hs - 1.0f) * 0.2f;
            // The tilt changes sign with the side, so the outer end of both brows is the lower
            // one.
            const glm::mat3 browAxes(glm::normalize(glm::vec3(1.0f, -0.12f * sx, 0.0f)), up, outward);
            AddSmallEllipsoid(glm::vec3(bx, by, FaceZ(bx, by) + 0.002f), browAxes,
                              glm::vec3(0.042f, 0.011f, 0.01f) * hs, head, SlotHair);
        }
        // A small smile.
        const float my = 1.9f + (hs - 1.0f) * 0.15f;
        const glm::mat3 mouthAxes(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1));
        // Asks the finished body field and not FaceZ, because the lower face shape and its blend
        // move the surface away from the plain head ellipsoid here.
        const float mz = MouthZ(my);
        AddSmallEllipsoid(glm::vec3(0, my, mz), mouthAxes, glm::vec3(0.038f, 0.008f, 0.01f) * hs, head, SlotEyes);
    }

    float MouthZ(float y) const {
        // March from the front until the body surface is met.
        for (float z = 0.4f; z > 0.0f; z -= 0.002f)
            if (body.Evaluate(glm::vec3(0, y, z)) < 0.0f) return z + 0.002f;
        // Reached only if no sample lies inside the body. A hit returns the last sample outside,
        // at most one step of 0.002 in front of the surface.
        return 0.15f;
    }

    // --- Assembly ---------------------------------------------------------------------------------------------
    std::vector<int> Candidates(int bone) const {
        // A vertex can be weighted directly only to its own bone, that bone's parent and its
        // children. For RightForearm these are RightUpperArm and RightHand, so a hand hanging near
        // the thigh gets no weight from the leg.
        std::vector<int> c{bone};
        if (model.Bones[bone].Parent >= 0) c.push_back(model.Bones[bone].Parent);
        // The ponytail hangs from the head but must not pull the skull along when it swings: only the tail's own
        // shapes are skinned to it (the weight smoothing still blends the seam at the tie).
        for (std::size_t i = 0; i < model.Bones.size(); ++i)
            if (model.Bones[i].Parent == bone && model.Bones[i].Name != "Ponytail") c.push_back(static_cast<int>(i));
        return c;
    }

    // Polygonises the three fields, then takes each piece through weighting, smoothing, material
    // splitting and simplifying before its vertices are emitted. Smoothing has to come before
    // splitting, because the split points mix the weights of their edge's ends.
    void Assemble() {
        glm::vec3 lo, hi;
        body.Bounds(lo, hi);
        Piece bodyPiece;
        bodyPiece.Mesh = PolygoniseSurfaceNets(body, lo, hi, settings.BodySpacing);
        bodyPiece.Field = &body;
        bodyPiece.Smooth = true;
        pieces.insert(pieces.begin(), std::move(bodyPiece));
        for (int side = 0; side < 2; ++side) {
            hands[side].Bounds(lo, hi);
            Piece handPiece;
            handPiece.Mesh = PolygoniseSurfaceNets(hands[side], lo, hi, settings.HandSpacing);
            handPiece.Field = &hands[side];
            handPiece.Smooth = true;
            pieces.push_back(std::move(handPiece));
        }

        const std::size_t boneCount = model.Bones.size();
        model.SlotTriangles.assign(SlotCount, {});
        for (Piece& piece : pieces) {
            if (std::getenv("CHARACTERGEN_VERBOSE"))
                std::fprintf(stderr, "piece: %zu vertices %zu triangles\n", piece.Mesh.Positions.size(),
                             piece.Mesh.Triangles.size() / 3);
            const std::size_t n = piece.Mesh.Positions.size();
            // One row per vertex and one column per bone: the weight of bone b at vertex v is w[v
            // * boneCount + b]. Later steps append rows for new vertices and depend on this
            // layout.
            std::vector<float> w(n * boneCount, 0.0f);
            for (std::size_t v = 0; v < n; ++v) {
                const glm::vec3 p = piece.Mesh.Positions[v];
                const int bone = piece.Field ? piece.Field->Shapes[piece.Field->Nearest(p)].Bone : piece.Bone;
                const std::vector<int> cand = Candidates(bone);
                // The nearest candidate gets exp(0) = 1, one that is 0.022 farther about 0.37, and
                // one 0.1 farther about 0.01. Subtracting dmin makes only the difference count, so
                // a thick limb is weighted like a thin one.
                float dmin = std::numeric_limits<float>::max();
                std::vector<float> d(cand.size());
                for (std::size_t c = 0; c < cand.size(); ++c) {
                    const auto& bn = model.Bones[cand[c]];
                    d[c] = SegmentDistance(p, bn.Position, bn.Tail);
                    dmin = std::min(dmin, d[c]);
                }
                // Weight falls off with how much farther a bone is than the nearest one: smooth across joints,
                // nothing from bones on the far side of the body.
                for (std::size_t c = 0; c < cand.size(); ++c)
                    w[v * boneCount + cand[c]] += std::exp(-(d[c] - dmin) / 0.022f);
            }
            if (piece.Smooth) SmoothWeights(piece.Mesh, w, boneCount);
            std::vector<std::pair<int, std::vector<std::uint32_t>>> triangles;
            if (piece.Field) {
                // From here on the index lists in triangles replace piece.Mesh.Triangles, which is
                // left as it was. Splitting also adds vertices and weight rows, so n no longer
                // holds the vertex count and the loops below ask for the size again.
                RefineSlots(piece, w, boneCount, triangles);
                if (piece.Field == &body) {
                    // The head and hair keep the full grid: that is where the eye goes first.
                    std::vector<bool> keep(piece.Mesh.Positions.size());
                    const int head = Bone("Head"), ponytail = Bone("Ponytail");
                    for (std::size_t v = 0; v < keep.size(); ++v) {
                        const int bone = body.Shapes[body.Nearest(piece.Mesh.Positions[v])].Bone;
                        // One flag per vertex, including those added by the split. The test for
                        // ponytail >= 0 stops the result of a failed bone lookup from counting as
                        // a match.
                        keep[v] = bone == head || (bone == ponytail && ponytail >= 0);
                    }
                    MeshSimplifier simplifier;
                    simplifier.TargetTriangles = settings.BodyTriangles;
                    simplifier.Simplify(piece.Mesh.Positions, piece.Mesh.Normals, w, boneCount, triangles, keep);
                }
            } else {
                triangles.push_back({piece.Slot, piece.Mesh.Triangles});
            }
            // Indices within a piece start at 0, so they are shifted by the number of vertices
            // already in the model. This must be read before EmitVertex appends the piece's own.
            const std::size_t base = model.Positions.size();
            for (std::size_t v = 0; v < piece.Mesh.Positions.size(); ++v)
                EmitVertex(piece.Mesh.Positions[v], piece.Mesh.Normals[v], &w[v * boneCount], boneCount);
            for (const auto& [slot, tris] : triangles)
                for (std::uint32_t t : tris)
                    model.SlotTriangles[slot].push_back(static_cast<std::uint32_t>(base + t));
        }
    }

    // Reduces a full row of bone weights to the four joint and weight pairs stored per vertex,
    // strongest first. A row without positive weights ends up entirely on joint 0, the Hips bone.
    void EmitVertex(const glm::vec3& p, const glm::vec3& normal, const float* w, std::size_t boneCount) {
        std::vector<std::pair<float, int>> order;
        for (std::size_t b = 0; b < boneCount; ++b)
            if (w[b] > 0.0f) order.push_back({w[b], static_cast<int>(b)});
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
        order.resize(std::min<std::size_t>(order.size(), 4));
        float sum = 0.0f;
        for (auto& o : order)
            sum += o.first;
        glm::u16vec4 joints(0);
        glm::vec4 weights(0.0f);
        for (std::size_t k = 0; k < order.size(); ++k) {
            joints[k] = static_cast<std::uint16_t>(order[k].second);
            weights[k] = order[k].first / sum;
        }
        // Drop negligible influences, then make the sum exactly one in float.
        for (int k = 1; k < 4; ++k)
            if (weights[k] < 0.004f) {
                weights[k] = 0.0f;
                joints[k] = 0;
            }
        // The strongest weight takes up the rest. From 0.9, 0.07, 0.027 and 0.003 the last is
        // dropped and the first becomes 0.903. The loop above starts at 1, so this first influence
        // cannot be removed.
        weights.x = 1.0f - (weights.y + weights.z + weights.w);
        model.Positions.push_back(p);
        model.Normals.push_back(normal);
        // Wraps the texture around the vertical axis: the front (+z) lies at u = 0.5 with the seam
        // at the back, and v runs from 1 at the floor to 0 at a height of 2.4.
        model.Uv.push_back(glm::vec2(0.5f + std::atan2(p.x, p.z) / (2.0f * Pi), 1.0f - p.y / 2.4f));
        model.Joints.push_back(joints);
        model.Weights.push_back(weights);
    }

    // The nearest shape decides the material at p through its Slot function, so every shape in a
    // field needs one and the field must not be empty.
    static int SlotAt(const BodySdf& field, const glm::vec3& p) {
        float t = 0.0f;
        const int s = field.Nearest(p, &t);
        return field.Shapes[s].Slot(p, t);
    }

    // Splits the triangles that straddle two or three material regions along the regions' border, so material
    // edges (sleeves, socks, the shirt hem) run smoothly instead of following the grid's staircase.
    void RefineSlots(Piece& piece, std::vector<float>& w, std::size_t boneCount,
                     std::vector<std::pair<int, std::vector<std::uint32_t>>>& out) {
        // Slots are computed once for the original vertices. That suffices because edges are split
        // only between original corners; added points are not split again.
        const BodySdf& field = *piece.Field;
        SurfaceMesh& mesh = piece.Mesh;
        std::vector<int> slots(mesh.Positions.size());
        for (std::size_t v = 0; v < slots.size(); ++v)
            slots[v] = SlotAt(field, mesh.Positions[v]);
        std::vector<std::vector<std::uint32_t>> bySlot(SlotCount);
        // Remembers the split point of each edge, so that two triangles sharing an edge use the
        // same vertex and no crack opens between materials.
        std::unordered_map<std::uint64_t, std::uint32_t> edgePoints;
        auto addVertex = [&](glm::vec3 p, const std::vector<std::pair<std::uint32_t, float>>& mix) {
            // A point on a straight edge lies slightly off the curved surface, so it is moved back
            // onto it, by 0.05 at most. The mix factors add up to 1, which keeps the new weight
            // row normalised. Rows are addressed by index because resize may move the storage.
            p = field.Project(p, 0.05f);
            glm::vec3 g = field.Gradient(p);
            const float len = glm::length(g);
            const std::uint32_t index = static_cast<std::uint32_t>(mesh.Positions.size());
            mesh.Positions.push_back(p);
            mesh.Normals.push_back(len > 1e-8f ? g / len : glm::vec3(0, 1, 0));
            const std::size_t row = w.size();
            w.resize(row + boneCount, 0.0f);
            for (const auto& [v, f] : mix)
                for (std::size_t b = 0; b < boneCount; ++b)
                    w[row + b] += f * w[v * boneCount + b];
            return index;
        };
        auto edgePoint = [&](std::uint32_t a, std::uint32_t b) {
            // Puts the smaller index in the upper 32 bits, so edges (7, 3) and (3, 7) give the
            // same key. The search below also runs from the smaller index, independent of which
            // triangle asks first.
            const std::uint64_t key = (std::uint64_t(std::min(a, b)) << 32) | std::max(a, b);
            if (auto it = edgePoints.find(key); it != edgePoints.end()) return it->second;
            const std::uint32_t u = std::min(a, b), v = std::max(a, b);
            const glm::vec3 pu = mesh.Positions[u], pv = mesh.Positions[v];
            // Halves the interval six times, treating whatever differs from u's slot as the far
            // side. The bracket shrinks to 1/64 of the edge, and its middle is at most 1/128 away
            // from the border that was found.
            float lo = 0.0f, hi = 1.0f;
            for (int i = 0; i < 6; ++i) {
                const float mid = 0.5f * (lo + hi);
                (SlotAt(field, pu + (pv - pu) * mid) == slots[u] ? lo : hi) = mid;
            }
            const float t = 0.5f * (lo + hi);
            const std::uint32_t index = addVertex(pu + (pv - pu) * t, {{u, 1.0f - t}, {v, t}});
            edgePoints.emplace(key, index);
            return index;
        };
        const std::size_t triangleCount = mesh.Triangles.size() / 3;
        for (std::size_t t = 0; t < triangleCount; ++t) {
            std::uint32_t a = mesh.Triangles[3 * t], b = mesh.Triangles[3 * t + 1], c = mesh.Triangles[3 * t + 2];
            const int sa = slots[a], sb = slots[b], sc = slots[c];
            if (sa == sb && sb == sc) {
                bySlot[sa].insert(bySlot[sa].end(), {a, b, c});
            } else if (sa != sb && sb != sc && sa != sc) {
                // With three different slots the triangle is divided around a middle point. Each
                // corner keeps the two triangles between itself, its edge points and m, six in
                // all, with the original winding.
                const std::uint32_t ab = edgePoint(a, b), bc = edgePoint(b, c), ca = edgePoint(c, a);
                const glm::vec3 centre = (mesh.Positions[a] + mesh.Positions[b] + mesh.Positions[c]) / 3.0f;
                const std::uint32_t m = addVertex(centre, {{a, 1.0f / 3}, {b, 1.0f / 3}, {c, 1.0f / 3}});
                bySlot[sa].insert(bySlot[sa].end(), {a, ab, m, a, m, ca});
                bySlot[sb].insert(bySlot[sb].end(), {b, bc, m, b, m, ab});
                bySlot[sc].insert(bySlot[sc].end(), {c, ca, m, c, m, bc});
            } else {
                // Rotate so that a is the vertex on its own.
                while (!(slots[b] == slots[c])) {
                    const std::uint32_t tmp = a;
                    a = b;
                    b = c;
                    c = tmp;
                }
                // The lone corner a keeps one triangle; the four-sided remainder is cut into two
                // for the slot shared by b and c.
                const std::uint32_t ab = edgePoint(a, b), ac = edgePoint(a, c);
                bySlot[slots[a]].insert(bySlot[slots[a]].end(), {a, ab, ac});
                bySlot[slots[b]].insert(bySlot[slots[b]].end(), {ab, b, c, ab, c, ac});
            }
        }
        // Slots without triangles are left out, so the result lists only materials that occur in
        // this piece.
        for (int s = 0; s < SlotCount; ++s)
            if (!bySlot[s].empty()) out.push_back({s, std::move(bySlot[s])});
    }

    // Averages each vertex's weights with those of its mesh neighbours, to soften jumps where the
    // nearest bone changes. This can bring in bones that Candidates did not offer, up to two edges
    // away after two passes.
    static void SmoothWeights(const SurfaceMesh& mesh, std::vector<float>& w, std::size_t boneCount) {
        const std::size_t n = mesh.Positions.size();
        std::vector<std::vector<std::uint32_t>> neighbours(n);
        for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = mesh.Triangles[t + k], b = mesh.Triangles[t + (k + 1) % 3];
                // An edge shared by two triangles is entered twice at both ends. On a closed
                // surface this applies to each edge alike and does not shift the averages.
                neighbours[a].push_back(b);
                neighbours[b].push_back(a);
            }
        // Normalise first so every vertex counts the same in the averages.
        for (std::size_t v = 0; v < n; ++v) {
            float sum = 0.0f;
            for (std::size_t b = 0; b < boneCount; ++b)
                sum += w[v * boneCount + b];
            if (sum > 0.0f)
                for (std::size_t b = 0; b < boneCount; ++b)
                    w[v * boneCount + b] /= sum;
        }
        // Results go to a second buffer so that every vertex reads its neighbours' values from the
        // same pass, independent of vertex order.
        std::vector<float> next(w.size());
        for (int iteration = 0; iteration < 2; ++iteration) {
            for (std::size_t v = 0; v < n; ++v) {
                const auto& nb = neighbours[v];
                for (std::size_t b = 0; b < boneCount; ++b) {
                    float avg = 0.0f;
                    for (std::uint32_t u : nb)
                        avg += w[u * boneCount + b];
                    const float self = w[v * boneCount + b];
                    // A vertex fully on one bone whose neighbours are all on another becomes half
                    // and half after one pass. Rows that add up to 1 still do so afterwards. A
                    // vertex without neighbours keeps its weights, which also avoids dividing by
                    // zero.
                    next[v * boneCount + b] = nb.empty() ? self : 0.5f * self + 0.5f * avg / nb.size();
                }
            }
            w.swap(next);
        }
    }
};

} // namespace

// The Builder lives only for this expression, so its reference to the recipe does not outlast the
// call.
CharacterModel BuildCharacter(const CharacterRecipe& recipe, const BuildSettings& settings) {
    return Builder(recipe, settings).Build();
}

} // namespace Dodgeball::CharacterGen
