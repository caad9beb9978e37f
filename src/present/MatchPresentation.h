#pragma once
// MatchPresentation: what a player sees and hears of a match around the simulation — the arena, the game camera,
// the feedback (sound, glints, haptics), the balls' meshes and trails — built by the session and fed the match's
// events. The match creates none of it; a headless run builds none (or only the camera or the sound it asks for).
#include "common/MatchEventListener.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Dodgeball {

class AudioMixer;
class Behaviour;
class Camera;
class Clock;
class DodgeballGame;
class MatchCamera;
class MatchDrawing;
class MatchEventPresenter;
class MatchFeedback;
class Platform;
class Preferences;
class Scene;

class MatchPresentation final : public MatchEventListener {
public:
    struct Options {
        // The arena, the balls' meshes, the camera and the feedback: the game as a player sees it.
        bool Arena = true;
        // Without the arena: the camera alone (swipes are aimed through it).
        bool Camera = false;
        // Where the feedback plays; without the arena a mixer still gets the feedback (sound without pictures).
        AudioMixer* Mixer = nullptr;
        const Clock* RealTime = nullptr;
        Preferences* Store = nullptr;
        std::optional<std::uint64_t> Seed;
        Platform* Haptics = nullptr;
    };
    // The game camera alone, for headless runs whose swipes are aimed through it.
    static Options CameraOnly() {
        Options o;
        o.Arena = false;
        o.Camera = true;
        return o;
    }

    // Builds the arena, camera and feedback the options ask for and starts listening to the game, which must not
    // be initialized yet (so these come first in the scene, under the figures); call Attach once it is.
    MatchPresentation(Scene& scene, DodgeballGame& game, const Options& options);
    ~MatchPresentation() override;
    MatchPresentation(const MatchPresentation&) = delete;
    MatchPresentation& operator=(const MatchPresentation&) = delete;

    // Creates the initialized game's figures and balls' objects (meshes, trails).
    void Attach();
    // The match's figures, balls and ring into their scene objects (after every scene update and match frame).
    void WriteScene();
    const MatchDrawing* Objects() const { return objects.get(); }

    // Null when not built.
    Dodgeball::Camera* GameCamera() const;
    MatchFeedback* Feedback() const { return feedback; }
    const MatchEventPresenter* Presenter() const { return presenter.get(); }

    void OnEvents(std::span<const MatchEvent> events, float now) override;
    void OnFrameEnded(float frameSeconds) override;

private:
    Scene& scene;
    DodgeballGame& game;
    bool arena;
    std::unique_ptr<MatchCamera> camera;
    MatchFeedback* feedback = nullptr;
    std::unique_ptr<MatchDrawing> objects;
    std::unique_ptr<MatchEventPresenter> presenter;
    // Writes the figures' poses into the scene every scene update (with the arena only).
    Behaviour* drawing = nullptr;
};

} // namespace Dodgeball
