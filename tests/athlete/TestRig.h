#pragma once
// A humanoid character built in code with the bone names and proportions the athlete build expects, in variants
// (turned, lying, scaled to centimetres, name-prefixed, mirrored names, twisted bone frames, broken bones) that
// must all measure the same after the build's corrections. Make builds a body; the presentation's tests draw it.
#include "athlete/AthleteBody.h"
#include "common/Math.h"
#include "platform/render/Shader.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Dodgeball {

// A figure's pose state, read and changed through its value.
inline AthletePose PoseOf(const AthleteBody& v) {
    AthletePose p;
    v.SavePose(p);
    return p;
}
template <typename Change> void EditPose(AthleteBody& v, Change change) {
    AthletePose p = PoseOf(v);
    change(p);
    ASSERT_TRUE(v.LoadPose(p));
}

namespace TestRig {

struct Options {
    // Turn of the model's top node: the model comes lying, facing backwards, and so on.
    glm::quat topRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Model units per metre (100 for a centimetre model).
    float unitScale = 1.0f;
    std::string prefix;
    // "Left" names sit on the model's +x side.
    bool mirroredNames = false;
    // Bones get arbitrary local frames (positions compensated), as exported rigs often have.
    bool twistBones = false;
    bool ponytail = true;
    std::string skipBone;
    bool leftToeAtFoot = false;
    bool bothToesAtFeet = false;
    bool headAtHips = false;
    // Palms facing straight inward: the palm-sign product is zero.
    bool flatPalms = false;
};

struct Joint {
    const char* name;
    const char* parent;
    glm::vec3 position;
};

inline std::vector<Joint> Skeleton(const Options& o) {
    std::vector<Joint> j = {
        {"Hips", "", {0, 1.10f, 0}},      {"Spine", "Hips", {0, 1.22f, 0}}, {"Chest", "Spine", {0, 1.40f, 0}},
        {"Neck", "Chest", {0, 1.66f, 0}}, {"Head", "Neck", {0, 1.80f, 0}},
    };
    if (o.headAtHips) j[4].position = j[0].position;
    if (o.ponytail) j.push_back({"Ponytail", "Head", {0, 1.98f, -0.12f}});
    for (float s : {-1.0f, 1.0f}) {
        const bool left = s < 0.0f;
        const char* L = left ? "Left" : "Right";
        auto n = [&](const char* part) {
            static std::deque<std::string> names; // keeps every c_str alive
            names.push_back(std::string(L) + part);
            return names.back().c_str();
        };
        const char* upper = n("UpperArm");
        const char* fore = n("Forearm");
        const char* hand = n("Hand");
        j.push_back({upper, "Chest", {0.375f * s, 1.62f, 0}});
        j.push_back({fore, upper, {0.40f * s, 1.30f, -0.02f}});
        j.push_back({hand, fore, {0.42f * s, 1.02f, 0.0f}});
        // Palms partly forward: index ahead of and outside the pinky.
        const float fx[4] = {0.445f, 0.43f, 0.42f, 0.405f};
        const float fz[4] = {0.035f, 0.012f, -0.01f, -0.03f};
        const char* finger[4] = {"Index", "Middle", "Ring", "Pinky"};
        for (int f = 0; f < 4; ++f) {
            const float x = o.flatPalms ? 0.42f : fx[f];
            const char* base = n(finger[f]);
            const char* tip = n((std::string(finger[f]) + "Tip").c_str());
            j.push_back({base, hand, {x * s, 0.94f, fz[f]}});
            j.push_back({tip, base, {x * s, 0.86f, fz[f]}});
        }
        const char* thigh = n("Thigh");
        const char* shin = n("Shin");
        const char* foot = n("Foot");
        j.push_back({thigh, "Hips", {0.19f * s, 1.02f, 0}});
        j.push_back({shin, thigh, {0.19f * s, 0.56f, 0.02f}});
        j.push_back({foot, shin, {0.19f * s, 0.11f, -0.02f}});
        const bool flat = o.bothToesAtFeet || (left && o.leftToeAtFoot);
        j.push_back({n("Toe"), foot, flat ? glm::vec3(0.19f * s, 0.11f, -0.02f) : glm::vec3(0.19f * s, 0.02f, 0.29f)});
    }
    return j;
}

inline std::string Renamed(const std::string& name, const Options& o) {
    std::string n = name;
    if (o.mirroredNames) {
        if (n.rfind("Left", 0) == 0)
            n = "Right" + n.substr(4);
        else if (n.rfind("Right", 0) == 0)
            n = "Left" + n.substr(5);
    }
    return n.empty() ? n : o.prefix + n;
}

// Builds the model under parent and returns its top node.
inline SceneObject* Build(SceneObject& parent, const Options& o) {
    Scene& scene = parent.OwnerScene();
    SceneObject& top = scene.CreateObject("Armature", &parent);
    top.SetLocalRotation(o.topRotation);
    top.SetLocalScale(1.0f / o.unitScale);
    std::map<std::string, SceneObject*> made;
    std::map<std::string, glm::quat> frames; // model-space rotation of each bone
    int counter = 0;
    for (const Joint& joint : Skeleton(o)) {
        const std::string parentName = joint.parent;
        // A skipped bone takes its children with it.
        if (o.skipBone == joint.name || (!parentName.empty() && !made.count(parentName))) continue;
        SceneObject* p = parentName.empty() ? &top : made.at(parentName);
        SceneObject& node = scene.CreateObject(Renamed(joint.name, o), p);
        const glm::vec3 parentPos(0.0f);
        glm::vec3 parentModel(0.0f);
        glm::quat parentFrame(1.0f, 0.0f, 0.0f, 0.0f);
        if (!parentName.empty()) {
            for (const Joint& q : Skeleton(o))
                if (parentName == q.name) parentModel = q.position;
            parentFrame = frames[parentName];
        }
        (void)parentPos;
        const glm::quat frame =
            o.twistBones
                ? glm::normalize(Math::Euler(17.0f * (counter % 5), 31.0f * (counter % 7), 23.0f * (counter % 3)))
                : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        ++counter;
        frames[joint.name] = frame;
        node.SetLocalPosition(glm::inverse(parentFrame) * ((joint.position - parentModel) * o.unitScale));
        node.SetLocalRotation(glm::inverse(parentFrame) * frame);
        made[joint.name] = &node;
    }
    return &top;
}

inline void UseOptions(const Options& o) {
    Shader::SetAssetRoot(DODGEBALL_SOURCE_DIR "/assets");
    AthleteBody::SetModelInstantiator(
        [o](const std::string& path, SceneObject& parent) -> SceneObject* { return Build(parent, o); });
}

inline AthleteBody Make(const Options& o = {}, TeamSide team = TeamSide::Blue, int number = 7,
                        glm::vec3 position = {0.0f, 0.0f, 0.0f}) {
    UseOptions(o);
    return AthleteBody(team, number, position);
}

// A Blue athlete built under a root that was turned and placed first.
inline AthleteBody MakeTurned(glm::quat rotation, glm::vec3 position, const Options& o = {}, int number = 7) {
    UseOptions(o);
    AthleteBody body;
    body.SetRootPosition(position);
    body.SetRootRotation(rotation);
    body.Build(TeamSide::Blue, number);
    return body;
}

// A point in the world in the body's root frame.
inline glm::vec3 InRoot(const AthleteBody& v, glm::vec3 world) {
    return (glm::conjugate(v.RootRotation()) * (world - v.RootPosition())) / v.RootScale();
}

} // namespace TestRig
} // namespace Dodgeball
