#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Random.h"
#include "platform/scene/Behaviour.h"

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>

namespace Dodgeball {

class AudioMixer;
class Camera;
class Clock;
class Material;
class MeshRenderer;
class Preferences;
class Scene;
class SceneObject;
class Texture2D;

// Sound, glints and haptic ticks for the moments of play. Every sound is synthesised at build time from a
// swept sine mixed with low-passed noise; glints are a fixed pool of soft sprites recycled in circular
// order; haptic ticks go to Android's view haptics on its UI thread, at most one per 0.09 s of real time.
// Also owns the player's sound and haptics preferences, which the pause card toggles.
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
    };

    static constexpr int PoolSize = 40;
    static constexpr int SampleRateHz = 22050;
    static constexpr std::uint64_t RandomSeed = 7351;
    static constexpr float AmbienceVolume = 0.035f;
    static constexpr float StepMinimumSpeedMetresPerSecond = 0.6f;
    static constexpr double HapticIntervalSeconds = 0.09;
    static constexpr float GroundRingHeightMetres = 0.085f;
    static constexpr float MaxGlintStepSeconds = 0.05f;
    static constexpr int GlintTextureSize = 64;
    // Android's HapticFeedbackConstants.
    static constexpr int KeyboardTapFeedback = 3;
    static constexpr int VirtualKeyFeedback = 1;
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
    // The controlled athlete's footsteps: call every frame with its position and speed (m/s).
    void Step(glm::vec3 position, float speed);
    // Call every step with the audible burden second (ceil of what remains), or -1 when there is none.
    void BurdenCount(int seconds);
    void ResetCameraPose() {}

    // --- Preferences -----------------------------------------------------------------------------
    void ToggleSound();
    void ToggleHaptics();
    bool Paused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    bool SoundEnabled() const { return soundEnabled; }
    void SetSoundEnabled(bool value) { soundEnabled = value; }
    bool HapticsEnabled() const { return hapticsEnabled; }
    void SetHapticsEnabled(bool value) { hapticsEnabled = value; }

    // Glint animation and the ambience volume, after every other per-frame update.
    void LateUpdate(float deltaSeconds) override;

    // Synthesises one clip from the generator: one draw per sample, always.
    static std::unique_ptr<AudioClip> Tone(Random& random, const ClipRecipe& recipe);
    // The envelope of sample k of n: three slow swells for a loop, else a 1/55 attack and a decay.
    static double Envelope(int k, int n, bool loop);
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
    std::span<const Pulse> Pulses() const { return pulses; }
    int Cursor() const { return cursor; }
    double StepAt() const { return stepAt; }
    double HapticAt() const { return hapticAt; }
    int LastBurdenCount() const { return lastBurdenCount; }
    const AudioSource& Ambience() const { return *ambience; }
    const std::shared_ptr<Material>& GlintMaterial() const { return glintMaterial; }

private:
    void Build();
    void Play(const AudioClip* clip, float volume);
    void Burst(int count, bool ground, glm::vec3 position, glm::vec4 color, float size, float duration);
    void GroundRing(glm::vec3 position, glm::vec4 color, float size, float duration);
    void Haptic(int strength);
    void Pose(Pulse& pulse, float age);
    float CurrentAmbienceVolume() const;
    double RealNow() const;

    std::array<Pulse, PoolSize> pulses{};
    Random random{RandomSeed};
    std::shared_ptr<Material> glintMaterial;
    std::shared_ptr<Texture2D> glintTexture;
    Camera* view;
    std::unique_ptr<AudioSource> sounds;
    std::unique_ptr<AudioSource> ambience;
    std::array<std::unique_ptr<AudioClip>, 8> clips;
    double stepAt = 0.0;
    double hapticAt = 0.0;
    int lastBurdenCount = -1;
    int cursor = 0;
    bool paused = false;
    bool soundEnabled = true;
    bool hapticsEnabled = true;

    AudioMixer* mixer;
    const Clock* realTime;
    Preferences* store;
};

} // namespace Dodgeball
