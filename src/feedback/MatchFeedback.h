#pragma once
#include "common/MatchPhase.h"
#include "common/TeamSide.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMaster.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Random.h"
#include "platform/scene/Behaviour.h"

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Dodgeball {

class AudioMixer;
class Camera;
class Clock;
class Material;
class Platform;
class MeshRenderer;
class Preferences;
class Scene;
class SceneObject;
class Texture2D;

// Sound, glints and haptic ticks for the moments of play. The eight clips of play are synthesised at build
// time from a swept sine mixed with low-passed noise, then given an upper layer so a phone's small speaker
// carries them; around them the referee's whistle and a crowd that cheers, groans and grows tense. Every
// one-shot plays at a slightly different pitch and level, drawn from a presentation stream of its own so
// the simulation's random source is never touched. The component sets the mixer's master stage (loudness
// and limiter) for the match. Glints are a fixed pool of soft sprites recycled in circular order; haptic
// ticks go to the platform's haptics, at most one per 0.09 s of real time. Also owns the player's sound and
// haptics preferences, which the pause card toggles.
//
// Each public entry point reacts to one kind of thing that happened in the match (a throw released, a
// catch, an elimination, a whistle, a point, a footstep, a burden second, the tension of play), so a
// caller reading the step's events can call exactly one per event.
class MatchFeedback : public Behaviour {
public:
    struct Pulse {
        SceneObject* Node = nullptr;
        MeshRenderer* Renderer = nullptr;
        glm::vec3 Velocity{0.0f}; // metres per second
        float Age = 0.0f;         // seconds
        float Duration = 0.0f;    // seconds
        float Size = 0.0f;        // metres
        glm::vec4 Color{1.0f};
        bool Ground = false; // lies flat on the floor instead of facing the camera
    };

    // What the component reaches the platform through. Null members take the game's defaults: no mixer
    // means silence, no clock means the monotonic system clock, no store means Preferences::Shared().
    struct Services {
        AudioMixer* Mixer = nullptr;
        const Clock* RealTime = nullptr;
        Preferences* Store = nullptr;
        // Seeds the presentation stream behind the sounds' variation (the game's seed, so a seeded match
        // sounds the same every time); absent: a fixed seed.
        std::optional<std::uint64_t> Seed;
        // Where haptic ticks go; none: no ticks.
        Platform* Haptics = nullptr;
    };

    // The referee's whistles: a short blast for a set's start, a ball reset's restart, a set's end and a
    // timeout; a long one for halftime and the end of the match.
    enum class Whistle { SetStart, BallReset, SetEnd, Timeout, Halftime, MatchEnd };
    // Why an athlete went out.
    enum class OutReason { Hit, Caught, LineContact, Disarmed };
    // How tense play is: calm; tense (no blocking, or a team down to its last athlete); decisive (both).
    enum class Tension { Calm = 0, Tense = 1, Decisive = 2 };
    // The mix's three layers, for tools and tests that listen to one alone.
    enum class Bus { Events = 0, Murmur = 1, Crowd = 2 };

    static constexpr int PoolSize = 40;
    static constexpr int SampleRateHz = 22050;
    static constexpr std::uint64_t RandomSeed = 7351;
    static constexpr std::uint64_t VariationSeed = 0x5eed50da;
    // The murmur bed's volume (calm, without a swell).
    static constexpr float AmbienceVolume = 0.035f;
    // The tense crowd's loop at full tension, and how much the murmur rises with it.
    static constexpr float TensionVolume = 0.045f;
    static constexpr float TensionMurmurRise = 0.3f;
    // A one-shot's random spread: pitch within +-4 % (by resampling), level within +-1.5 dB.
    static constexpr float PitchVariation = 0.04f;
    static constexpr float LevelVariationDb = 1.5f;
    // The burden countdown climbs a whole tone per second over its last five.
    static constexpr float BurdenSemitonesPerSecond = 2.0f;
    static constexpr float WhistleVolume = 0.34f;
    static constexpr float CheerVolume = 0.16f;
    static constexpr float BigCheerVolume = 0.32f;
    static constexpr float GroanVolume = 0.17f;
    // The murmur's swell after a moment of play decays with this time constant (game seconds).
    static constexpr float SwellSeconds = 1.1f;
    static constexpr float TensionEaseSeconds = 0.8f;
    // The match's master stage: the loudness lift of the whole mix and where the limiter holds peaks.
    static constexpr float MasterGainDb = 13.0f;
    static constexpr float MasterLimiterDb = -4.0f;
    static constexpr float MasterCeilingDb = -1.0f;
    // Feet planted slower than this (turning on the spot, settling) make no sound.
    static constexpr float StepMinimumSpeedMetresPerSecond = 0.6f;
    static constexpr double HapticIntervalSeconds = 0.09;
    static constexpr float GroundRingHeightMetres = 0.085f;
    static constexpr float MaxGlintStepSeconds = 0.05f;
    static constexpr int GlintTextureSize = 64;
    static constexpr const char* SoundPreferenceKey = "dodgeball.sound";
    static constexpr const char* HapticsPreferenceKey = "dodgeball.haptics";
    static constexpr const char* ObjectName = "Match feedback";
    static constexpr const char* GlintName = "Pooled match glint";
    static constexpr const char* GlintMaterialName = "Soft match glints";

    // One synthesised clip: duration, linear frequency sweep, share of noise, looping or one-shot.
    struct ClipRecipe {
        const char* Name;
        double DurationSeconds;
        double StartHz;
        double FinishHz;
        double NoiseShare;
        bool Loop;
    };
    // The eight clips in the order they are synthesised (the order matters: they share one generator).
    static const std::array<ClipRecipe, 8>& Recipes();
    // The other foot's step: the same length, a little higher and grittier.
    static const ClipRecipe& OtherStepRecipe();
    // The master stage the component sets on its mixer.
    static AudioMaster::Settings MasterSettings();

    // Creates the object "Match feedback" carrying the component; camera may be null (glints then freeze).
    static MatchFeedback& Create(Scene& scene, Camera* camera, const Services& services);
    static MatchFeedback& Create(Scene& scene, Camera* camera);

    // Use Create; public for SceneObject::AddComponent.
    MatchFeedback(Camera* camera, const Services& services);
    ~MatchFeedback() override;

    // --- Moments of play (positions in world metres, y up) ---------------------------------------
    void Throw(glm::vec3 position, bool selected);
    void Catch(glm::vec3 position, bool blue);
    void Hit(glm::vec3 position, bool controlled);
    void Block(glm::vec3 position, bool selected);
    void Dodge(glm::vec3 position, bool selected);
    void Bounce(glm::vec3 position);
    void Point(bool blue);
    // A foot of the controlled athlete planted at position (right: the right foot, which sounds a little higher)
    // while it moved at speed (m/s).
    void Footstep(glm::vec3 position, bool right, float speed);
    // Call every step with the audible burden second (ceil of what remains), or -1 when there is none. The
    // ticks rise in pitch as the count runs down.
    void BurdenCount(int seconds);

    // --- Match events with a crowd ----------------------------------------------------------------
    // A referee's whistle.
    void OnWhistle(Whistle kind);
    // The whistle that ends a set, from the phase the set's award left the match in: long when it ended the
    // half or the match.
    static Whistle SetEndWhistle(MatchPhase after);
    // An athlete of side went out (its Hit moment): the murmur swells; a Blue athlete out makes the crowd
    // groan, a Coral one hit or out on a line makes it cheer (a Coral thrower caught out is the catch's cheer).
    void OnElimination(glm::vec3 position, TeamSide side, OutReason reason, bool controlled);
    // A catch by side (its Catch moment): the murmur swells, and a Blue catch is cheered, bigger when it
    // brings a teammate back.
    void OnCatch(glm::vec3 position, TeamSide side, bool returnsTeammate);
    // A point for side (the Point moment): the murmur swells under a cheer, a big one for a set won.
    void OnPoint(TeamSide side, bool setWon);
    // How tense play is now; call every step (or whenever it changes). The crowd eases towards it.
    void OnTension(Tension level);

    // --- Preferences -----------------------------------------------------------------------------
    void ToggleSound();
    void ToggleHaptics();
    bool Paused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    bool SoundEnabled() const { return soundEnabled; }
    // Without storing it; off silences everything at once, sounds already playing included.
    void SetSoundEnabled(bool value);
    bool HapticsEnabled() const { return hapticsEnabled; }
    void SetHapticsEnabled(bool value) { hapticsEnabled = value; }

    // Glint animation and the ambience volume, after every other per-frame update.
    void LateUpdate(float deltaSeconds) override;

    // Synthesises one clip from the generator: one draw per sample, always.
    static std::unique_ptr<AudioClip> Tone(Random& random, const ClipRecipe& recipe);
    // The envelope of sample k of n: three slow swells for a loop, else a 1/55 attack and a decay.
    static double Envelope(int k, int n, bool loop);
    // A clip as the game plays it: the swept tone (drawn from tone) with the small-speaker layer of the
    // eight clips' layeredAs-th (drawn from layer), the same length.
    static std::unique_ptr<AudioClip> PlayedTone(Random& tone, Random& layer, const ClipRecipe& recipe, int layeredAs);
    // The glint texture's alpha at row i, column j: a soft disc.
    static std::uint8_t GlintAlpha(int i, int j);

    // --- Inspection (tools and tests) ------------------------------------------------------------
    const AudioClip* ThrowSound() const { return clips[0].get(); }
    const AudioClip* CatchSound() const { return clips[1].get(); }
    const AudioClip* HitSound() const { return clips[2].get(); }
    const AudioClip* BounceSound() const { return clips[3].get(); }
    const AudioClip* DodgeSound() const { return clips[4].get(); }
    const AudioClip* PointSound() const { return clips[5].get(); }
    const AudioClip* StepSound() const { return clips[6].get(); }
    const AudioClip* AmbienceClip() const { return clips[7].get(); }
    const AudioClip* OtherStepSound() const { return otherStep.get(); }
    const AudioClip* WhistleSound() const { return whistle.get(); }
    const AudioClip* LongWhistleSound() const { return longWhistle.get(); }
    const AudioClip* CheerSound() const { return cheer.get(); }
    const AudioClip* BigCheerSound() const { return bigCheer.get(); }
    const AudioClip* GroanSound() const { return groan.get(); }
    const AudioClip* TensionClip() const { return tensionClip.get(); }
    // Every clip the component plays, for checks over all of them.
    std::vector<const AudioClip*> AllClips() const;
    float Swell() const { return swell; }
    float TensionLevel() const { return tensionLevel; }
    // Scales one layer of the mix (1 by default); a tool can listen to the crowd alone, say.
    void SetBusGain(Bus bus, float gain);
    std::span<const Pulse> Pulses() const { return pulses; }
    int Cursor() const { return cursor; }
    double HapticAt() const { return hapticAt; }
    int LastBurdenCount() const { return lastBurdenCount; }
    const AudioSource& Ambience() const { return *ambience; }
    const std::shared_ptr<Material>& GlintMaterial() const { return glintMaterial; }

private:
    void Build();
    void Play(const AudioClip* clip, float volume);
    // A one-shot on a bus with the random spread of level and (when vary) pitch around pitch.
    void Play(const AudioClip* clip, float volume, float pitch, bool varyPitch, Bus bus);
    void React(float swellBy, const AudioClip* crowdClip, float volume);
    void ApplyVolumes();
    void Burst(int count, bool ground, glm::vec3 position, glm::vec4 color, float size, float duration);
    void GroundRing(glm::vec3 position, glm::vec4 color, float size, float duration);
    void Haptic(int strength);
    void Pose(Pulse& pulse, float age);
    float CurrentAmbienceVolume() const;
    float CurrentTensionVolume() const;
    double RealNow() const;

    std::array<Pulse, PoolSize> pulses{};
    Random random{RandomSeed};
    std::shared_ptr<Material> glintMaterial;
    std::shared_ptr<Texture2D> glintTexture;
    Camera* view;
    std::unique_ptr<AudioSource> sounds;
    std::unique_ptr<AudioSource> ambience;
    std::array<std::unique_ptr<AudioClip>, 8> clips;
    std::unique_ptr<AudioSource> crowd;
    std::unique_ptr<AudioSource> tension;
    std::unique_ptr<AudioClip> otherStep, whistle, longWhistle, cheer, bigCheer, groan, tensionClip;
    Random variation{VariationSeed};
    std::array<float, 3> busGain{1.0f, 1.0f, 1.0f};
    float swell = 0.0f;
    float tensionLevel = 0.0f;
    float tensionTarget = 0.0f;
    double hapticAt = 0.0;
    int lastBurdenCount = -1;
    int cursor = 0;
    bool paused = false;
    bool soundEnabled = true;
    bool hapticsEnabled = true;

    AudioMixer* mixer;
    const Clock* realTime;
    Preferences* store;
    Platform* haptics;
};

} // namespace Dodgeball
