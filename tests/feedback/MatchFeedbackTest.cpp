/*
 * Checks the sounds, glints and haptic ticks that MatchFeedback gives for match moments, reading
 * results back through its accessors, the mixer, the scene and the platform. Tests build the
 * object in the fixture's scene, call a moment such as Catch or Bounce, then look at one-shot
 * counts, pool slots and recorded ticks. Two separate times matter: glints age by the delta passed
 * to LateUpdate, while haptic limits follow the clock the test sets. Expected slot numbers depend
 * on call order, because each glint takes the slot at the cursor and moves it on.
 */
#include "feedback/MatchFeedback.h"

#include "FeedbackFixture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/quaternion.hpp>

using namespace Dodgeball;

TEST_F(MatchFeedbackTest, BuildsTheObjectThePoolAndTheAmbience) {
    MatchFeedback& feedback = Make();
    SceneObject& object = feedback.Owner();
    EXPECT_EQ(object.Name(), "Match feedback");
    EXPECT_EQ(scene.FindObject("Match feedback"), &object);
    ASSERT_EQ(object.ChildCount(), 40u);
    for (const auto& pulse : feedback.Pulses()) {
        EXPECT_EQ(pulse.Node->Name(), "Pooled match glint");
        EXPECT_EQ(pulse.Node->Parent(), &object);
        EXPECT_FALSE(pulse.Node->ActiveSelf());
        EXPECT_FALSE(pulse.Renderer->CastShadows);
        EXPECT_FALSE(pulse.Renderer->ReceiveShadows);
        ASSERT_EQ(pulse.Renderer->Materials.size(), 1u);
        EXPECT_EQ(pulse.Renderer->Materials[0], feedback.GlintMaterial()) << "one material shared by the pool";
    }
    EXPECT_EQ(feedback.GlintMaterial()->Name, "Soft match glints");
    EXPECT_EQ(feedback.GlintMaterial()->Kind, ShaderKind::Sprite);
    EXPECT_EQ(feedback.GlintMaterial()->MainTexture->Width(), 64);
    EXPECT_FALSE(feedback.GlintMaterial()->MainTexture->Sampling.Mipmaps);
    EXPECT_TRUE(feedback.Ambience().Loop());
    EXPECT_TRUE(feedback.Ambience().IsPlaying());
    EXPECT_FLOAT_EQ(feedback.Ambience().Volume(), MatchFeedback::AmbienceVolume);
    EXPECT_EQ(feedback.Ambience().Clip(), feedback.AmbienceClip());
    EXPECT_EQ(OneShots(), 0);
    // The one-shot count is 0 while two voices are active, so voices started by construction must
    // stay out of the count that later tests compare.
    EXPECT_EQ(mixer.ActiveVoices(), 2);
    EXPECT_TRUE(feedback.TensionClip() != nullptr);
}

// Both objects must draw the same random sequence, so a generator shared between builds, or one
// seeded differently each time, would fail here.
TEST_F(MatchFeedbackTest, TwoBuildsMakeIdenticalClips) {
    MatchFeedback& a = Make();
    MatchFeedback& b = Make();
    // An array of pointers to const member functions lets one loop compare the same clip on both
    // objects.
    const AudioClip* (MatchFeedback::*clips[])()
        const = {&MatchFeedback::ThrowSound,  &MatchFeedback::CatchSound,  &MatchFeedback::HitSound,
                 &MatchFeedback::BounceSound, &MatchFeedback::DodgeSound,  &MatchFeedback::PointSound,
                 &MatchFeedback::StepSound,   &MatchFeedback::AmbienceClip};
    for (auto clip : clips) {
        // The four-iterator form of std::equal also compares lengths, so a clip that is merely a
        // prefix of the other fails.
        const auto x = (a.*clip)()->Data(), y = (b.*clip)()->Data();
        EXPECT_TRUE(std::equal(x.begin(), x.end(), y.begin(), y.end())) << (a.*clip)()->Name();
    }
    // Synthesised in order from one generator: the step clip is not the first 1213 draws of a fresh one.
    Random fresh(MatchFeedback::RandomSeed);
    // Recipe 6 is the step sound. If every recipe restarted from RandomSeed, this clip would equal
    // the built one; the expected mismatch pins the shared generator, so reordering the recipes
    // changes the clips.
    const auto first = MatchFeedback::Tone(fresh, MatchFeedback::Recipes()[6]);
    EXPECT_FALSE(std::equal(first->Data().begin(), first->Data().end(), a.StepSound()->Data().begin()));
}

TEST_F(MatchFeedbackTest, PreferencesDefaultOnReadNonZeroAsOnAndToggleStoresAtOnce) {
    {
        MatchFeedback& feedback = Make();
        EXPECT_TRUE(feedback.SoundEnabled());
        EXPECT_TRUE(feedback.HapticsEnabled());
        feedback.ToggleSound();
        feedback.ToggleHaptics();
        EXPECT_FALSE(feedback.SoundEnabled());
        EXPECT_FALSE(feedback.HapticsEnabled());
        // No LateUpdate has run since the toggle, so ToggleSound itself must bring the ambience to
        // zero.
        EXPECT_FLOAT_EQ(feedback.Ambience().Volume(), 0.0f);
    }
    Preferences reread(folder / "prefs.json"); // written to the file, not just memory
    // The fallback of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(reread.GetInt("dodgeball.sound", -1), 0);
    EXPECT_EQ(reread.GetInt("dodgeball.haptics", -1), 0);

    // Any non-zero value counts as on, which 7 shows. It is stored before the next Make so that
    // the new object starts from it.
    store->SetInt("dodgeball.sound", 7);
    store->SetInt("dodgeball.haptics", 0);
    MatchFeedback& again = Make();
    EXPECT_TRUE(again.SoundEnabled());
    EXPECT_FALSE(again.HapticsEnabled());
    // Toggling from 7 stores 0, and toggling again stores 1: the original 7 is not restored.
    again.ToggleSound();
    EXPECT_EQ(Preferences(folder / "prefs.json").GetInt("dodgeball.sound", -1), 0);
    again.ToggleSound();
    EXPECT_EQ(Preferences(folder / "prefs.json").GetInt("dodgeball.sound", -1), 1);
    EXPECT_FLOAT_EQ(again.Ambience().Volume(), MatchFeedback::AmbienceVolume);
}

TEST_F(MatchFeedbackTest, MomentsPlayTheirSoundsGlintsAndTicks) {
    struct Case {
        const char* Name;
        void (*Call)(MatchFeedback&);
        int Sounds;
        int Glints;
        std::vector<HapticPulse> Ticks;
    };
    const glm::vec3 p{1, 1, 2};
    // Lambdas convert to plain function pointers only when they capture nothing. A static local
    // can be used without a capture, so the position reaches them this way.
    static glm::vec3 at;
    at = p;
    // Each row gives the expected one-shots, active glints and haptic ticks. Ticks appear only
    // where the flag is true, and a dodge by another player gives nothing at all. The catch count
    // of 10 is nine air glints plus one ground ring.
    const Case cases[] = {
        {"throw selected", [](MatchFeedback& f) { f.Throw(at, true); }, 1, 3, {Light}},
        {"throw other", [](MatchFeedback& f) { f.Throw(at, false); }, 1, 3, {}},
        {"catch blue", [](MatchFeedback& f) { f.Catch(at, true); }, 1, 10, {Strong}},
        {"catch coral", [](MatchFeedback& f) { f.Catch(at, false); }, 1, 10, {}},
        {"hit controlled", [](MatchFeedback& f) { f.Hit(at, true); }, 1, 6, {Strong}},
        {"hit other", [](MatchFeedback& f) { f.Hit(at, false); }, 1, 6, {}},
        {"block selected", [](MatchFeedback& f) { f.Block(at, true); }, 1, 5, {Light}},
        {"dodge selected", [](MatchFeedback& f) { f.Dodge(at, true); }, 1, 1, {Light}},
        {"dodge other", [](MatchFeedback& f) { f.Dodge(at, false); }, 0, 0, {}},
        {"bounce", [](MatchFeedback& f) { f.Bounce(at); }, 1, 1, {}},
        {"point blue", [](MatchFeedback& f) { f.Point(true); }, 1, 0, {Strong}},
        {"point coral", [](MatchFeedback& f) { f.Point(false); }, 1, 0, {}},
    };
    for (const Case& c : cases) {
        // A fresh object per row starts with an empty pool and its own haptic limit. The clock
        // stands still through the loop, so with one shared object the tick of "catch blue" would
        // be dropped right after that of "throw selected".
        MatchFeedback& feedback = Make();
        platform.ClearHaptics();
        // The mixer is shared by all rows, so only the difference from this count belongs to the
        // current call.
        const int before = OneShots();
        c.Call(feedback);
        EXPECT_EQ(OneShots() - before, c.Sounds) << c.Name;
        EXPECT_EQ(ActiveGlints(feedback), c.Glints) << c.Name;
        EXPECT_EQ(Ticks(), c.Ticks) << c.Name;
        scene.Destroy(feedback.Owner());
    }
}

TEST_F(MatchFeedbackTest, GlintsTakeTheirPlacesColoursAndSizes) {
    MatchFeedback& feedback = Make();
    feedback.Hit({1, 0.2f, -3}, false);
    for (int i = 0; i < 6; ++i) {
        const auto& pulse = feedback.Pulses()[i];
        // A hit at height 0.2 shows its glints at 1.05, with x and z kept.
        EXPECT_LT(glm::distance(pulse.Node->Position(), glm::vec3(1, 1.05f, -3)), 1e-6f);
        EXPECT_EQ(pulse.Color, glm::vec4(1, 0.72f, 0.32f, 1));
        EXPECT_FALSE(pulse.Ground);
        // Sizes vary at random between 0.65 and 1.25 times the base of 0.22, that is from 0.143 to
        // 0.275, so only the range can be checked.
        EXPECT_GE(pulse.Size, 0.22f * 0.65f);
        EXPECT_LE(pulse.Size, 0.22f * 1.25f);
        EXPECT_GE(pulse.Velocity.y, 0.2f); // air glints rise
        EXPECT_LE(std::abs(pulse.Velocity.x), 1.2f);
        EXPECT_LE(std::abs(pulse.Velocity.z), 1.2f);
    }
    feedback.Catch({2, 1.4f, 5}, true);
    // The hit filled slots 0 to 5 and the catch put its nine air glints in 6 to 14, so its ring is
    // in slot 15.
    const auto& ring = feedback.Pulses()[6 + 9];
    EXPECT_TRUE(ring.Ground);
    EXPECT_EQ(ring.Node->Position(), glm::vec3(2, 0.085f, 5)); // flat under the catch
    EXPECT_EQ(ring.Velocity.y, 0.0f);
    EXPECT_EQ(ring.Color, glm::vec4(0, 1, 1, 1));
    EXPECT_EQ(feedback.Pulses()[6].Color, glm::vec4(0.25f, 1, 1, 1));
}

TEST_F(MatchFeedbackTest, GlintsAnimateFadeAndRetire) {
    MatchFeedback& feedback = Make();
    // A tilted camera makes the facing check below meaningful, since an unrotated glint would
    // otherwise pass.
    cameraObject->SetRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    const glm::vec4 sharedColor = feedback.GlintMaterial()->Color;
    feedback.Bounce({0, 0, 0});       // slot 0: ground ring, duration 0.16
    feedback.Block({0, 1, 0}, false); // slots 1-5: air, duration 0.2
    const auto& ring = feedback.Pulses()[0];
    const auto& air = feedback.Pulses()[1];
    const glm::vec3 airStart = air.Node->Position();
    feedback.LateUpdate(0.04f);
    // For the ring, a = 0.04 / 0.16 = 0.25, so its scale is 1.5 times Size and its alpha is 0.75 *
    // 0.75 * 0.6 = 0.3375.
    float a = 0.04f / 0.16f;
    EXPECT_FLOAT_EQ(ring.Age, 0.04f);
    EXPECT_NEAR(ring.Node->LocalScale().x, ring.Size * (1 + 2 * a), 1e-5);
    ASSERT_TRUE(ring.Renderer->ColorOverride.has_value());
    EXPECT_NEAR(ring.Renderer->ColorOverride->a, (1 - a) * (1 - a) * 0.6f, 1e-5);
    EXPECT_EQ(glm::vec3(*ring.Renderer->ColorOverride), glm::vec3(1, 0.86f, 0.3f));
    // Glints of different colours and fades draw at once from the one material, which stays untouched.
    ASSERT_TRUE(air.Renderer->ColorOverride.has_value());
    EXPECT_EQ(glm::vec3(*air.Renderer->ColorOverride), glm::vec3(1, 0.96f, 0.58f));
    EXPECT_NEAR(air.Renderer->ColorOverride->a, (1 - 0.2f) * (1 - 0.2f), 1e-5);
    EXPECT_EQ(air.Renderer->Materials[0], ring.Renderer->Materials[0]);
    EXPECT_EQ(feedback.GlintMaterial()->Color, sharedColor);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1. The ring lies flat, turned 90 degrees about x, whatever the camera does.
    EXPECT_NEAR(glm::abs(glm::dot(ring.Node->Rotation(), glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)))),
                1.0f, 1e-5);
    // Air glints last longer, so a = 0.2 here: they shrink to 0.9 of Size while the ring grows.
    a = 0.04f / 0.2f;
    EXPECT_NEAR(air.Node->LocalScale().x, air.Size * (1 - 0.5f * a), 1e-5);
    EXPECT_NEAR(glm::abs(glm::dot(air.Node->Rotation(), cameraObject->Rotation())), 1.0f, 1e-5); // faces the camera
    const glm::vec3 moved = airStart + air.Velocity * 0.04f;
    EXPECT_NEAR(glm::distance(air.Node->Position(), moved), 0.0f, 1e-5); // no gravity
    // A long frame advances the glints by 0.05 s at most.
    feedback.LateUpdate(1.0f);
    // The age goes from 0.04 to 0.09, not to 1.04. Without the cap, one slow frame would retire
    // every glint at once.
    EXPECT_FLOAT_EQ(ring.Age, 0.09f);
    feedback.LateUpdate(0.05f);
    feedback.LateUpdate(0.05f); // ring at 0.19 s > 0.16 s: retired; air glints at 0.19 s < 0.2 s still alive
    EXPECT_FALSE(ring.Node->ActiveSelf());
    EXPECT_TRUE(air.Node->ActiveSelf());
    // This takes the air glints to 0.21 s, past their 0.2 s life, and leaves the pool empty.
    feedback.LateUpdate(0.02f);
    EXPECT_EQ(ActiveGlints(feedback), 0);
}

// Forty steps of 0.001 s age the first ring to only 0.04 s, well under its 0.16 s life, so no slot
// frees itself and the next glint has to overwrite one.
TEST_F(MatchFeedbackTest, TheFortyFirstGlintReusesTheOldestSlot) {
    MatchFeedback& feedback = Make();
    for (int i = 0; i < 40; ++i) {
        feedback.Bounce({static_cast<float>(i), 0, 0});
        feedback.LateUpdate(0.001f); // older glints are older
    }
    EXPECT_EQ(ActiveGlints(feedback), 40);
    // After 40 glints the cursor has wrapped to 0, which is also the oldest slot because slots are
    // filled in order.
    EXPECT_EQ(feedback.Cursor(), 0);
    const float secondAge = feedback.Pulses()[1].Age;
    feedback.Bounce({99, 0, 0});
    EXPECT_EQ(ActiveGlints(feedback), 40);
    EXPECT_EQ(feedback.Pulses()[0].Node->Position().x, 99.0f); // the oldest (x = 0) gave way
    EXPECT_EQ(feedback.Pulses()[0].Age, 0.0f);
    EXPECT_EQ(feedback.Pulses()[1].Age, secondAge);
    EXPECT_NEAR(feedback.Pulses()[1].Node->Position().x, 1.0f, 0.05f); // drifting, but the same glint
    EXPECT_EQ(feedback.Cursor(), 1);
}

TEST_F(MatchFeedbackTest, PausedSilencesFreezesAndLeavesThePoolUntouched) {
    MatchFeedback& feedback = Make();
    feedback.Bounce({0, 0, 0});
    const int before = OneShots();
    feedback.SetPaused(true);
    // The volume is checked after a LateUpdate, and the same call shows that glint ages stand
    // still during a pause.
    feedback.LateUpdate(0.03f);
    EXPECT_FLOAT_EQ(feedback.Ambience().Volume(), 0.0f);
    EXPECT_EQ(feedback.Pulses()[0].Age, 0.0f); // frozen
    feedback.Catch({1, 1, 1}, true);
    feedback.Footstep({0, 0, 0}, false, 3.0f);
    EXPECT_EQ(ActiveGlints(feedback), 1);
    // The cursor still stands at 1 from the bounce, so glints refused while paused use up no
    // slots.
    EXPECT_EQ(feedback.Cursor(), 1);
    EXPECT_EQ(OneShots(), before);
    EXPECT_EQ(Ticks(), std::vector<HapticPulse>{Strong}); // the haptic is not a sound: it still ticks
    feedback.SetPaused(false);
    feedback.LateUpdate(0.03f);
    EXPECT_FLOAT_EQ(feedback.Ambience().Volume(), MatchFeedback::AmbienceVolume);
    // The age is just this frame's 0.03 s; the time spent paused is not added afterwards.
    EXPECT_FLOAT_EQ(feedback.Pulses()[0].Age, 0.03f);
}

TEST_F(MatchFeedbackTest, WithSoundOffNothingSoundsButGlintsAndHapticsGoOn) {
    MatchFeedback& feedback = Make();
    feedback.ToggleSound();
    feedback.LateUpdate(0.01f);
    EXPECT_FLOAT_EQ(feedback.Ambience().Volume(), 0.0f);
    feedback.Catch({0, 1, 0}, true);
    EXPECT_EQ(OneShots(), 0);
    EXPECT_EQ(ActiveGlints(feedback), 10);
    EXPECT_EQ(Ticks().size(), 1u);
    float out[64];
    // Reading the mixed samples checks the actual output, which the volume value alone would not
    // prove.
    mixer.Mix(out, 64);
    for (float s : out)
        EXPECT_EQ(s, 0.0f); // the ambience is silent too
}

TEST_F(MatchFeedbackTest, FootstepsSoundWherePlantedAboveWalkingPace) {
    MatchFeedback& feedback = Make();
    feedback.Footstep({0, 0, 0}, false, 0.5f); // settling on the spot
    // Every ordered comparison with NaN is false, so a guard written as "speed < minimum, return"
    // would let this step through. The speed has to be accepted by a test that NaN fails.
    feedback.Footstep({0, 0, 0}, true, NAN);
    EXPECT_EQ(OneShots(), 0);
    EXPECT_EQ(ActiveGlints(feedback), 0);

    feedback.Footstep({1, 0.9f, 2}, false, 2.5f);
    EXPECT_EQ(OneShots(), 1);
    // The glint lies at the fixed ground height of 0.085 even though the step was given at 0.9.
    EXPECT_EQ(feedback.Pulses()[0].Node->Position(), glm::vec3(1, 0.085f, 2));
    EXPECT_EQ(feedback.Pulses()[0].Color, glm::vec4(0.95f, 0.86f, 0.7f, 0.42f));
    feedback.Footstep({0, 0, 0}, true, MatchFeedback::StepMinimumSpeedMetresPerSecond); // walking pace sounds
    // Two slots used by two accepted steps: the limit is inclusive, and the rejected steps above
    // took none.
    EXPECT_EQ(feedback.Cursor(), 2);
    EXPECT_TRUE(Ticks().empty()); // steps are heard, not felt
}

TEST_F(MatchFeedbackTest, TheBurdenCountTicksOncePerNewSecondOfTheLastFive) {
    MatchFeedback& feedback = Make();
    int ticks = 0;
    auto count = [&](int seconds) {
        const int before = OneShots();
        feedback.BurdenCount(seconds);
        ticks += OneShots() - before;
    };
    // 5 ticks, the repeated 5 does not, 4 ticks, -1 is silent and 3 ticks, which makes three.
    for (int s : {5, 5, 4, -1, 3})
        count(s);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(feedback.LastBurdenCount(), 3);
    ticks = 0;
    // 9 to 6 are outside the last five, repeats are silent and so are 0 and -1, which leaves one
    // tick each for 5, 4, 3, 2 and 1.
    for (int s : {9, 8, 7, 6, 6, 5, 4, 4, 3, 2, 1, 1, 0, -1})
        count(s);
    EXPECT_EQ(ticks, 5);
    ticks = 0;
    // The -1 clears the remembered second; without that the second 2 would count as a repeat.
    for (int s : {2, -1, 2})
        count(s); // a countdown that stops and resumes ticks again
    EXPECT_EQ(ticks, 2);
}

TEST_F(MatchFeedbackTest, HapticTicksAreRateLimitedInRealTime) {
    MatchFeedback& feedback = Make();
    feedback.Throw({0, 0, 0}, true);
    clock.Set(10.05);
    feedback.Throw({0, 0, 0}, true);
    EXPECT_EQ(Ticks().size(), 1u);
    clock.Set(10.1);
    // The tick dropped at 10.05 must not push the limit back. If it did, the next one would be
    // allowed only at 10.14 and this hit would be lost.
    feedback.Hit({0, 0, 0}, true);
    EXPECT_EQ(Ticks(), (std::vector<HapticPulse>{Light, Strong}));
    // HapticAt holds the earliest time for the next tick, 0.09 s after the one at 10.1. The block
    // at exactly that time goes through, so the limit is inclusive.
    EXPECT_NEAR(feedback.HapticAt(), 10.19, 1e-9);
    clock.Set(10.19);
    feedback.Block({0, 0, 0}, true);
    EXPECT_EQ(Ticks().size(), 3u);
}

TEST_F(MatchFeedbackTest, HapticsOffOrUnavailableDropTheTickSilently) {
    MatchFeedback& feedback = Make();
    const size_t warnings = log.Warnings().size();
    feedback.ToggleHaptics();
    feedback.Point(true);
    EXPECT_TRUE(Ticks().empty());
    feedback.ToggleHaptics();
    // Moving the clock well on keeps the rate limit from deciding the result, so only the setting
    // is tested.
    clock.Set(11);
    feedback.Point(true);
    EXPECT_EQ(Ticks(), std::vector<HapticPulse>{Strong});
    // A platform with no haptics to ask: the tick is dropped without a word.
    MatchFeedback& without = MatchFeedback::Create(scene, camera, {&mixer, &clock, store.get(), {}, nullptr});
    // Haptics were switched back on and stored, so the null platform is the only reason left for
    // the tick to be dropped.
    clock.Set(12);
    EXPECT_NO_THROW(without.Catch({0, 0, 0}, true));
    // The one tick is still that of the earlier Point.
    EXPECT_EQ(Ticks().size(), 1u);
    EXPECT_EQ(log.Warnings().size(), warnings);
}

TEST_F(MatchFeedbackTest, WithoutAMixerOrCameraEverythingStillWorks) {
    MatchFeedback& feedback = MatchFeedback::Create(scene, nullptr, {nullptr, &clock, store.get(), {}, &platform});
    feedback.Catch({0, 1, 0}, true);
    // Glints are placed without a camera; only their animation needs one.
    EXPECT_EQ(ActiveGlints(feedback), 10);
    feedback.LateUpdate(0.02f); // no camera: glints wait
    EXPECT_EQ(feedback.Pulses()[0].Age, 0.0f);
    // The haptic goes through the platform, so a missing mixer does not hold it back.
    EXPECT_EQ(Ticks().size(), 1u);
}
