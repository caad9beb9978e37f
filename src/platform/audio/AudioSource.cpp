/*
 * Forwards playback calls to the mixer under an id taken at construction and given back at
 * destruction, so the mixer has to outlive the source.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixer.h"

namespace Dodgeball {

AudioSource::AudioSource(AudioMixer* audioMixer) : mixer(audioMixer) {
    if (mixer) id = mixer->CreateSource();
}

AudioSource::~AudioSource() {
    if (mixer) mixer->ReleaseSource(id);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale, float pitch) {
    if (mixer) mixer->PlayOneShot(id, oneShot, volumeScale, pitch);
}

void AudioSource::SetVolume(float value) {
    volume = value;
    if (mixer) mixer->SetSourceVolume(id, value);
}

void AudioSource::Play() {
    if (!clip) return;
    // Set even without a mixer or when the command is dropped: it records the request, not audible
    // sound.
    playing = true;
    if (mixer) mixer->Play(id, *clip, loop);
}

void AudioSource::Stop() {
    playing = false;
    if (mixer) mixer->Stop(id);
}

} // namespace Dodgeball
