#pragma once
#include "platform/audio/AudioClip.h"

namespace Dodgeball {

class AudioMixer;

// A 2D (unspatialised) sound source on a mixer: one-shots that overlap freely, each with its own volume,
// and a main clip played once or in a loop. The source's volume scales everything it plays. A source
// made without a mixer accepts every call and stays silent, so the game runs the same with no audio.
class AudioSource {
public:
    explicit AudioSource(AudioMixer* mixer);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Pitch 1 plays the clip as recorded; 1.04 a little higher and shorter (resampled).
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1.0f, float pitch = 1.0f);

    // The main clip; it must stay alive while the source may start it.
    void SetClip(const AudioClip* value) { clip = value; }
    const AudioClip* Clip() const { return clip; }
    void SetLoop(bool value) { loop = value; }
    bool Loop() const { return loop; }
    void SetVolume(float volume);
    float Volume() const { return volume; }

    // Starts the main clip from its beginning (restarting it if it was playing).
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // True from Play until Stop for a looping clip; a clip played once counts as playing until Stop too,
    // since the game's thread does not hear back from the mixer.
    bool IsPlaying() const { return playing; }

private:
    AudioMixer* mixer;
    int id = -1;
    const AudioClip* clip = nullptr;
    bool loop = false;
    bool playing = false;
    float volume = 1.0f;
};

} // namespace Dodgeball
