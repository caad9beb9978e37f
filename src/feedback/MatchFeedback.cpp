// MatchFeedback: building the clips and the glint pool, the moments of play, footsteps, the burden
// countdown, whistles and the crowd, glint animation, haptic ticks and the sound and haptics preferences.
#include "feedback/MatchFeedback.h"

#include "feedback/SoundSynthesis.h"
#include "platform/audio/AudioMixer.h"
#include "platform/backend/Platform.h"
#include "platform/device/Preferences.h"
#include "platform/device/SteadyClock.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace Dodgeball {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A static clock outlives any component that falls back on it.
const Clock& SystemClock() {
    static const SteadyClock clock;
    return clock;
}

// What each of the eight clips gets on top to reach a small speaker (in recipe order). The thumps get their
// sweep's harmonics and a contact click, the murmur a band of voices; the airy ones need nothing.
const std::array<SoundSynthesis::Layer, 8>& Layers() {
    using Layer = SoundSynthesis::Layer;
    static const std::array<Layer, 8> layers{{
        Layer{0.0, 1.0, 0.03, 0.0},  // throw air
        Layer{1.0, 0.7, 0.02, 0.0},  // catch pop
        Layer{0.8, 1.0, 0.025, 0.0}, // foam impact
        Layer{1.0, 0.5, 0.015, 0.0}, // rubber bounce
        Layer{0.0, 1.0, 0.03, 0.0},  // dodge air
        Layer{1.0, 0.0, 0.02, 0.0},  // point chime
        Layer{0.6, 1.0, 0.012, 0.0}, // court step
        Layer{0.0, 0.0, 0.02, 1.0},  // arena murmur
    }};
    return layers;
}

// Start-up seeds of the generators behind the added sounds, apart from the eight clips' own generator.
constexpr std::uint64_t LayerSeed = 7352;
constexpr std::uint64_t CrowdSeed = 7353;

// Turns decibels into an amplitude factor: 0 dB gives 1, -6 dB about 0.5.
float FromDb(float db) {
    return std::pow(10.0f, db / 20.0f);
}

} // namespace

// ---- Building --------------------------------------------------------------------------------------

const std::array<MatchFeedback::ClipRecipe, 8>& MatchFeedback::Recipes() {
    // The order is part of the contract: Layers is matched by position, Build takes entry 7 as the
    // murmur, and the clips draw their noise from one generator in turn. Moving an entry or
    // changing a duration alters the noise of those after it.
    static const std::array<ClipRecipe, 8> recipes{{
        {"Throw air", 0.19, 750, 130, 0.85, false},
        {"Catch pop", 0.14, 235, 80, 0.19, false},
        {"Foam impact", 0.2, 170, 65, 0.42, false},
        {"Rubber bounce", 0.14, 310, 130, 0.05, false},
        {"Dodge air", 0.15, 1100, 460, 0.78, false},
        {"Point chime", 0.42, 520, 900, 0.01, false},
        {"Court step", 0.055, 140, 80, 0.35, false},
        {"Arena murmur", 3, 84, 84, 0.94, true},
    }};
    return recipes;
}

// Loudness at sample k of n. A loop swells three times between 0.55 and 0.85 and meets its own
// start at 0.7, so the seam does not jump. A one-shot rises over the first 1/55 of its length,
// which avoids a click, and then decays to zero.
double MatchFeedback::Envelope(int k, int n, bool loop) {
    const double t = static_cast<double>(k) / n;
    if (loop) return 0.7 + 0.15 * std::sin(6.0 * Pi * t);
    return std::pow(1.0 - t, 2.6) * std::min(1.0, 55.0 * t);
}

// Mixes a sine sweep with smoothed noise in the recipe's share and shapes the result with
// Envelope.
std::unique_ptr<AudioClip> MatchFeedback::Tone(Random& random, const ClipRecipe& recipe) {
    // The small tolerance keeps durations that are whole sample counts (0.14 s = 3087) from gaining a
    // sample to binary rounding.
    const int n = static_cast<int>(std::ceil(recipe.DurationSeconds * SampleRateHz - 1e-6));
    std::vector<float> samples(static_cast<size_t>(n));
    double phase = 0.0;
    double noise = 0.0;
    for (int k = 0; k < n; ++k) {
        // Drawn for every sample, however small the noise share, so a clip always moves the
        // generator on by exactly n values.
        const double q = random.NextDouble();
        const double t = static_cast<double>(k) / n;
        const double envelope = Envelope(k, n, recipe.Loop);
        // The phase advances before the sample, so the sweep is linear in frequency.
        phase += 2.0 * Pi * (recipe.StartHz + (recipe.FinishHz - recipe.StartHz) * t) / SampleRateHz;
        // A one-pole low-pass filter. Its weights add up to 1, so the noise stays between -1 and 1
        // like its input.
        noise = 0.72 * noise + 0.28 * (2.0 * q - 1.0);
        const double mixed = (1.0 - recipe.NoiseShare) * std::sin(phase) + recipe.NoiseShare * noise;
        // Both parts of the mix and the envelope are at most 1, so no sample exceeds 0.7 and there
        // is headroom left.
        samples[static_cast<size_t>(k)] = static_cast<float>(mixed * envelope * 0.7);
    }
    return std::make_unique<AudioClip>(recipe.Name, std::move(samples), SampleRateHz);
}

const MatchFeedback::ClipRecipe& MatchFeedback::OtherStepRecipe() {
    static const ClipRecipe recipe{"Court step (other foot)", 0.055, 165, 92, 0.45, false};
    return recipe;
}

// Builds the plain tone and then brightens a copy of its samples. The two generators are separate
// so that a change to the added layer cannot shift the noise of the tones. layeredAs is the
// position in Layers, held within 0 to 7.
std::unique_ptr<AudioClip> MatchFeedback::PlayedTone(Random& tone, Random& layer, const ClipRecipe& recipe,
                                                     int layeredAs) {
    auto clip = Tone(tone, recipe);
    std::vector<float> samples(clip->Data().begin(), clip->Data().end());
    const SoundSynthesis::Layer& extra = Layers()[static_cast<size_t>(std::clamp(layeredAs, 0, 7))];
    SoundSynthesis::Brighten(samples, recipe.StartHz, recipe.FinishHz, recipe.Loop, &Envelope, extra, layer);
    return std::make_unique<AudioClip>(recipe.Name, std::move(samples), SampleRateHz);
}

AudioMaster::Settings MatchFeedback::MasterSettings() {
    AudioMaster::Settings settings;
    settings.GainDb = MasterGainDb;
    settings.LimiterThresholdDb = MasterLimiterDb;
    settings.AttackSeconds = 0.0008f;
    settings.ReleaseSeconds = 0.15f;
    // Longer than the attack, so the limiter has time to turn down before the peak it has seen
    // comes out.
    settings.LookaheadSeconds = 0.002f;
    settings.CeilingDb = MasterCeilingDb;
    return settings;
}

// Opacity of a soft round spot, centred at 31.5 for indices 0 to 63. From radius 1 outwards it is
// fully transparent, so the corners of the quad never show. Next to the centre, at 31 and 31, it
// gives 254.
std::uint8_t MatchFeedback::GlintAlpha(int i, int j) {
    const double u = (i - 31.5) / 31.5;
    const double v = (j - 31.5) / 31.5;
    const double r2 = u * u + v * v;
    const double falloff = std::clamp(1.0 - r2, 0.0, 1.0);
    return static_cast<std::uint8_t>(std::trunc(255.0 * std::pow(falloff, 1.8)));
}

MatchFeedback& MatchFeedback::Create(Scene& scene, Camera* camera, const Services& services) {
    SceneObject& object = scene.CreateObject(ObjectName);
    return object.AddComponent<MatchFeedback>(camera, services);
}

MatchFeedback& MatchFeedback::Create(Scene& scene, Camera* camera) {
    return Create(scene, camera, Services{});
}

// Clock and preferences fall back to shared defaults when not supplied. Mixer and haptics may stay
// null: Build and Haptic test for them. A given seed changes only the variation of pitch and
// level, not the clips, which Build makes from other generators.
MatchFeedback::MatchFeedback(Camera* camera, const Services& services)
    : view(camera), mixer(services.Mixer), realTime(services.RealTime ? services.RealTime : &SystemClock()),
      store(services.Store ? services.Store : &Preferences::Shared()), haptics(services.Haptics) {
    if (services.Seed) variation.Seed(*services.Seed ^ VariationSeed);
    // Both switches count as on until something is stored. They are read before Build, which sets
    // the first volumes from soundEnabled.
    soundEnabled = store->GetInt(SoundPreferenceKey, 1) != 0;
    hapticsEnabled = store->GetInt(HapticsPreferenceKey, 1) != 0;
    Build();
}

MatchFeedback::~MatchFeedback() = default;

// Makes everything play needs up front: the glint pool, the clips and the four sound sources.
// Later calls only reuse these.
void MatchFeedback::Build() {
    TextureSampling sampling;
    sampling.Mipmaps = false;
    glintTexture = std::make_shared<Texture2D>("Match glint", GlintTextureSize, GlintTextureSize, sampling);
    for (int i = 0; i < GlintTextureSize; ++i)
        for (int j = 0; j < GlintTextureSize; ++j)
            glintTexture->SetPixel(j, i, {255, 255, 255, GlintAlpha(i, j)});
    // Cleared only after the last pixel has been written.
    glintTexture->Readable = false;
    glintMaterial = Material::Sprite(GlintMaterialName, glintTexture);

    Scene& scene = Owner().OwnerScene();
    // The nodes are created once and start inactive; Burst wakes them and LateUpdate puts them
    // back to sleep.
    for (Pulse& pulse : pulses) {
        SceneObject& node = Primitives::CreateQuad(scene, GlintName, &Owner());
        auto* renderer = node.GetComponent<MeshRenderer>();
        renderer->CastShadows = false;
        renderer->ReceiveShadows = false;
        // All glints draw with the one shared sprite material; each fades on its own through its renderer's
        // colour override.
        renderer->Materials.assign(1, glintMaterial);
        renderer->ColorOverride = glm::vec4(0.0f);
        node.SetActive(false);
        pulse.Node = &node;
        pulse.Renderer = renderer;
    }

    if (mixer) mixer->Master().Configure(MasterSettings());
    sounds = std::make_unique<AudioSource>(mixer);
    // The eight clips draw from the component's generator in their order; their upper layers and every other
    // sound draw from generators of their own, so the eight tones stay exactly as they were.
    Random layer(LayerSeed);
    for (size_t i = 0; i < clips.size(); ++i)
        clips[i] = PlayedTone(random, layer, Recipes()[i], static_cast<int>(i));
    // These sounds share one generator in sequence, so a new one belongs at the end, or those
    // after it will sound different.
    Random synth(CrowdSeed);
    otherStep = PlayedTone(synth, layer, OtherStepRecipe(), 6); // layered like the first foot
    whistle = std::make_unique<AudioClip>("Referee whistle", SoundSynthesis::Whistle(0.42, synth), SampleRateHz);
    longWhistle =
        std::make_unique<AudioClip>("Long referee whistle", SoundSynthesis::Whistle(1.15, synth), SampleRateHz);
    cheer = std::make_unique<AudioClip>("Crowd cheer", SoundSynthesis::Cheer(1.6, false, synth), SampleRateHz);
    bigCheer = std::make_unique<AudioClip>("Crowd big cheer", SoundSynthesis::Cheer(2.6, true, synth), SampleRateHz);
    groan = std::make_unique<AudioClip>("Crowd groan", SoundSynthesis::Groan(1.3, synth), SampleRateHz);
    tensionClip = std::make_unique<AudioClip>("Tense crowd", SoundSynthesis::Tension(4.0, synth), SampleRateHz);

    // The murmur, the tension loop, the events and the crowd's one-shots have a source each, so
    // their volumes can be set apart.
    ambience = std::make_unique<AudioSource>(mixer);
    ambience->SetClip(clips[7].get());
    ambience->SetLoop(true);
    crowd = std::make_unique<AudioSource>(mixer);
    tension = std::make_unique<AudioSource>(mixer);
    tension->SetClip(tensionClip.get());
    tension->SetLoop(true);
    // Must come before Play, so that the loops start at the right volume, or silent when sound is
    // off.
    ApplyVolumes();
    ambience->Play();
    tension->Play();
}

// The component keeps ownership: the pointers are good only as long as it lives. The eight recipe
// clips come first, in recipe order.
std::vector<const AudioClip*> MatchFeedback::AllClips() const {
    std::vector<const AudioClip*> all;
    for (const auto& clip : clips)
        all.push_back(clip.get());
    for (const auto* clip : {&otherStep, &whistle, &longWhistle, &cheer, &bigCheer, &groan, &tensionClip})
        all.push_back(clip->get());
    return all;
}

// ---- Moments of play -------------------------------------------------------------------------------

void MatchFeedback::Throw(glm::vec3 position, bool selected) {
    Play(ThrowSound(), selected ? 0.34f : 0.14f);
    Burst(3, false, position, {1, 0.85f, 0.22f, 1}, 0.12f, 0.14f);
    if (selected) Haptic(0);
}

void MatchFeedback::Catch(glm::vec3 position, bool blue) {
    Play(CatchSound(), 0.52f);
    Burst(9, false, position, blue ? glm::vec4(0.25f, 1, 1, 1) : glm::vec4(1, 0.7f, 0.22f, 1), 0.27f, 0.35f);
    GroundRing(position, blue ? glm::vec4(0, 1, 1, 1) : glm::vec4(1, 0.6f, 0.2f, 1), 0.8f, 0.3f);
    if (blue) Haptic(1);
}

void MatchFeedback::Hit(glm::vec3 position, bool controlled) {
    Play(HitSound(), controlled ? 0.5f : 0.28f);
    Burst(6, false, position + glm::vec3(0, 0.85f, 0), {1, 0.72f, 0.32f, 1}, 0.22f, 0.3f);
    if (controlled) Haptic(2);
}

void MatchFeedback::Block(glm::vec3 position, bool selected) {
    Play(BounceSound(), 0.26f);
    Burst(5, false, position, {1, 0.96f, 0.58f, 1}, 0.15f, 0.2f);
    if (selected) Haptic(0);
}

void MatchFeedback::Dodge(glm::vec3 position, bool selected) {
    if (!selected) return;
    Play(DodgeSound(), 0.24f);
    GroundRing(position, {0.52f, 0.82f, 1, 1}, 0.7f, 0.22f);
    Haptic(0);
}

void MatchFeedback::Bounce(glm::vec3 position) {
    Play(BounceSound(), 0.08f);
    GroundRing(position, {1, 0.86f, 0.3f, 0.6f}, 0.28f, 0.16f);
}

void MatchFeedback::Point(bool blue) {
    Play(PointSound(), 0.4f);
    if (blue) Haptic(1);
}

void MatchFeedback::Footstep(glm::vec3 position, bool right, float speed) {
    // Written as a negated comparison so that a NaN speed is dropped too.
    if (!(speed >= StepMinimumSpeedMetresPerSecond) || paused) return;
    Play(right ? OtherStepSound() : StepSound(), 0.09f);
    GroundRing(position, {0.95f, 0.86f, 0.7f, 0.42f}, 0.25f, 0.19f);
}

void MatchFeedback::BurdenCount(int seconds) {
    const bool changed = seconds != lastBurdenCount;
    // Stored even when the count is out of range, so a countdown that starts again at 5 is heard,
    // while the same second reported on several frames sounds once.
    lastBurdenCount = seconds;
    if (!changed || seconds < 1 || seconds > 5) return;
    // 5 plays as recorded, each second after a whole tone higher: the urgency climbs. No random pitch here,
    // so the climb is never blurred.
    const float pitch = std::pow(2.0f, BurdenSemitonesPerSecond * static_cast<float>(5 - seconds) / 12.0f);
    Play(BounceSound(), 0.32f, pitch, false, Bus::Events);
}

void MatchFeedback::Play(const AudioClip* clip, float volume) {
    Play(clip, volume, 1.0f, true, Bus::Events);
}

// Every one-shot ends up here. The volume varies evenly in decibels, and the pitch by a small
// factor around the one asked for. While muted or paused the sound is dropped, not held back for
// later.
void MatchFeedback::Play(const AudioClip* clip, float volume, float pitch, bool varyPitch, Bus bus) {
    AudioSource* source = bus == Bus::Crowd ? crowd.get() : sounds.get();
    if (!soundEnabled || paused || clip == nullptr || source == nullptr) return;
    const auto q1 = static_cast<float>(variation.NextDouble());
    // Both values are drawn even when the pitch is fixed, so varyPitch does not shift the
    // variation of later sounds.
    const auto q2 = static_cast<float>(variation.NextDouble());
    const float spread = varyPitch ? 1.0f + PitchVariation * (2.0f * q1 - 1.0f) : 1.0f;
    const float level = FromDb(LevelVariationDb * (2.0f * q2 - 1.0f));
    source->PlayOneShot(*clip, volume * level, pitch * spread);
}

// ---- Whistles and the crowd --------------------------------------------------------------------------------

void MatchFeedback::OnWhistle(Whistle kind) {
    const bool longBlast = kind == Whistle::Halftime || kind == Whistle::MatchEnd;
    Play(longBlast ? LongWhistleSound() : WhistleSound(), WhistleVolume);
}

// Chosen by the phase the match enters after the set, so a set that also ends the half or the
// match gets the long blast instead of the short one.
MatchFeedback::Whistle MatchFeedback::SetEndWhistle(MatchPhase after) {
    if (after == MatchPhase::Complete) return Whistle::MatchEnd;
    if (after == MatchPhase::Halftime) return Whistle::Halftime;
    return Whistle::SetEnd;
}

// The crowd sides with Blue: it groans when a Blue athlete goes out and cheers when a Coral one
// does.
void MatchFeedback::OnElimination(glm::vec3 position, TeamSide side, OutReason reason, bool controlled) {
    Hit(position, controlled);
    if (side == TeamSide::Blue)
        React(0.5f, GroanSound(), GroanVolume);
    else if (reason == OutReason::Caught)
        React(0.3f, nullptr, 0.0f); // the catch that put him out brings its own cheer
    else
        React(0.5f, CheerSound(), CheerVolume * 0.8f);
}

void MatchFeedback::OnCatch(glm::vec3 position, TeamSide side, bool returnsTeammate) {
    Catch(position, side == TeamSide::Blue);
    if (side == TeamSide::Coral)
        React(0.4f, nullptr, 0.0f); // the Blue thrower's elimination carries the groan
    else if (returnsTeammate)
        React(1.0f, BigCheerSound(), BigCheerVolume);
    else
        React(0.6f, CheerSound(), CheerVolume);
}

void MatchFeedback::OnPoint(TeamSide side, bool setWon) {
    Point(side == TeamSide::Blue);
    if (setWon)
        React(1.5f, BigCheerSound(), BigCheerVolume);
    else
        React(0.7f, CheerSound(), CheerVolume);
}

void MatchFeedback::OnTension(Tension level) {
    // Only the goal is set here; LateUpdate moves the level towards it gradually.
    tensionTarget = level == Tension::Decisive ? 1.0f : level == Tension::Tense ? 0.75f : 0.0f;
}

// Lifts the murmur and, if given a clip, plays it on the crowd's source. A null clip means the
// swell alone.
void MatchFeedback::React(float swellBy, const AudioClip* crowdClip, float volume) {
    if (!soundEnabled || paused) return;
    // The larger swell wins instead of adding up: 0.5 arriving while 1.2 remains leaves 1.2, so a
    // run of events cannot drive the murmur ever louder.
    swell = std::max(swell, swellBy);
    ApplyVolumes();
    if (crowdClip) Play(crowdClip, volume, 1.0f, true, Bus::Crowd);
}

void MatchFeedback::SetBusGain(Bus bus, float gain) {
    // A NaN, infinite or negative gain counts as silence.
    busGain[static_cast<size_t>(bus)] = std::isfinite(gain) && gain > 0.0f ? gain : 0.0f;
    ApplyVolumes();
}

// ---- Glints ----------------------------------------------------------------------------------------

void MatchFeedback::GroundRing(glm::vec3 position, glm::vec4 color, float size, float duration) {
    Burst(1, true, {position.x, GroundRingHeightMetres, position.z}, color, size, duration);
}

// Wakes count glints from the pool at one position, each with its own drift and size. Callers need
// not wait for a free slot, and nothing is allocated.
void MatchFeedback::Burst(int count, bool ground, glm::vec3 position, glm::vec4 color, float size, float duration) {
    if (paused) return;
    for (int i = 0; i < count; ++i) {
        // Circular reuse: with all 40 alive, the oldest glint gives up its slot.
        Pulse& pulse = pulses[static_cast<size_t>(cursor % PoolSize)];
        cursor = (cursor + 1) % PoolSize;
        // Separate statements fix the order of the draws. A ground glint takes three and an
        // airborne one four, as it also needs an upward speed.
        const auto q1 = static_cast<float>(random.NextDouble());
        const float q2 = ground ? 0.0f : static_cast<float>(random.NextDouble());
        const auto q3 = static_cast<float>(random.NextDouble());
        const auto q4 = static_cast<float>(random.NextDouble());
        pulse.Velocity = {2.4f * q1 - 1.2f, ground ? 0.0f : q2 + 0.2f, 2.4f * q3 - 1.2f};
        pulse.Age = 0.0f;
        pulse.Duration = duration;
        pulse.Ground = ground;
        pulse.Color = color;
        // Between 0.65 and 1.25 times the size asked for.
        pulse.Size = size * (0.65f + 0.6f * q4);
        pulse.Node->SetPosition(position);
        pulse.Node->SetActive(true);
        // Posed at once, so the glint does not show a frame with the scale, rotation or colour of
        // its slot's last use.
        Pose(pulse, 0.0f);
    }
}

// Sets the look for a, the share of its life that has passed. Ground glints lie flat and grow to
// three times their size, while the others face the way the camera does and shrink to half. The
// fade is squared: at half its life a glint keeps a quarter of its opacity.
void MatchFeedback::Pose(Pulse& pulse, float a) {
    if (pulse.Ground)
        pulse.Node->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    else if (view)
        pulse.Node->SetRotation(view->Owner().Rotation());
    pulse.Node->SetLocalScale(pulse.Size * (pulse.Ground ? 1.0f + 2.0f * a : 1.0f - 0.5f * a));
    const float fade = (1.0f - a) * (1.0f - a);
    pulse.Renderer->ColorOverride = glm::vec4(pulse.Color.r, pulse.Color.g, pulse.Color.b, fade * pulse.Color.a);
}

float MatchFeedback::CurrentAmbienceVolume() const {
    if (!soundEnabled || paused) return 0.0f;
    // The factors multiply: a swell of 1.5 alone makes the murmur 2.5 times as loud. Slot 1 of
    // busGain also scales the tension loop.
    return AmbienceVolume * (1.0f + swell) * (1.0f + TensionMurmurRise * tensionLevel) * busGain[1];
}

float MatchFeedback::CurrentTensionVolume() const {
    return soundEnabled && !paused ? TensionVolume * tensionLevel * busGain[1] : 0.0f;
}

// Volumes are always worked out afresh from the current state, so this can be called after any
// change and in any order.
void MatchFeedback::ApplyVolumes() {
    if (ambience) ambience->SetVolume(CurrentAmbienceVolume());
    if (tension) tension->SetVolume(CurrentTensionVolume());
    const float on = soundEnabled ? 1.0f : 0.0f;
    if (sounds) sounds->SetVolume(on * busGain[0]);
    if (crowd) crowd->SetVolume(on * busGain[2]);
}

void MatchFeedback::LateUpdate(float deltaSeconds) {
    if (!paused && std::isfinite(deltaSeconds) && deltaSeconds > 0.0f) {
        // The crowd settles after a swell and eases into (or out of) tension.
        swell *= std::exp(-deltaSeconds / SwellSeconds);
        // The exponential form makes the easing independent of the frame rate: two steps of 10 ms
        // reach the same level as one of 20 ms.
        const float ease = 1.0f - std::exp(-deltaSeconds / TensionEaseSeconds);
        tensionLevel += (tensionTarget - tensionLevel) * ease;
    }
    // Runs while paused as well, as this is what silences the two loops.
    ApplyVolumes();
    if (paused || view == nullptr) return;
    // The cap keeps a long frame from throwing the glints far across the court.
    const float dt = std::min(deltaSeconds, MaxGlintStepSeconds); // game time: slow motion slows the glints
    for (Pulse& pulse : pulses) {
        if (pulse.Node == nullptr || !pulse.Node->ActiveSelf()) continue;
        pulse.Age += dt;
        // A duration of zero or less counts as finished, which avoids the division.
        const float a = pulse.Duration > 0.0f ? pulse.Age / pulse.Duration : 1.0f;
        if (a >= 1.0f) {
            pulse.Node->SetActive(false);
            continue;
        }
        pulse.Node->SetPosition(pulse.Node->Position() + pulse.Velocity * dt);
        Pose(pulse, a);
    }
}

// ---- Haptics ---------------------------------------------------------------------------------------

void MatchFeedback::Haptic(int strength) {
    if (!hapticsEnabled) return;
    // Real time, so slow motion does not stretch the gap between two ticks.
    const double now = RealNow();
    if (now < hapticAt) return; // a tick asked for sooner is dropped
    hapticAt = now + HapticIntervalSeconds;
    if (haptics) haptics->Haptic(strength <= 0 ? HapticPulse::Light : HapticPulse::Strong);
}

double MatchFeedback::RealNow() const {
    return realTime->Now();
}

// ---- Preferences -----------------------------------------------------------------------------------

void MatchFeedback::ToggleSound() {
    // SetSoundEnabled changes only the running state; the choice is stored here, and saved at
    // once.
    SetSoundEnabled(!soundEnabled);
    store->SetInt(SoundPreferenceKey, soundEnabled ? 1 : 0);
    store->Save();
}

void MatchFeedback::SetSoundEnabled(bool value) {
    soundEnabled = value;
    if (!soundEnabled) {
        // Off means silence now: the one-shots still ringing (a long whistle, a cheer) stop too.
        if (sounds) sounds->Stop();
        if (crowd) crowd->Stop();
        // Otherwise the murmur would come back still raised when sound is turned on again. The
        // loops are not stopped, only set to volume zero below, so they need no restart.
        swell = 0.0f;
    }
    ApplyVolumes();
}

void MatchFeedback::ToggleHaptics() {
    hapticsEnabled = !hapticsEnabled;
    store->SetInt(HapticsPreferenceKey, hapticsEnabled ? 1 : 0);
    store->Save();
}

} // namespace Dodgeball
