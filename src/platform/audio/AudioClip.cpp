/*
 * Builds a clip's sample store and overwrites ranges of it. Both constructors leave data and
 * shared pointing at one vector, shared being the read-only view, so samples written by SetData
 * show up for every holder of it.
 */
#include "platform/audio/AudioClip.h"

#include "common/Errors.h"

#include <algorithm>

namespace Dodgeball {

AudioClip::AudioClip(std::string clipName, int sampleCount, int channels, int frequencyHz)
    : name(std::move(clipName)), frequency(frequencyHz) {
    if (sampleCount < 0) throw ArgumentOutOfRange("sampleCount");
    if (channels != 1) throw ArgumentOutOfRange("channels", "Only mono clips are supported.");
    if (frequencyHz <= 0) throw ArgumentOutOfRange("frequencyHz");
    data = std::make_shared<std::vector<float>>(static_cast<size_t>(sampleCount), 0.0f);
    shared = data;
}

AudioClip::AudioClip(std::string clipName, std::vector<float> samples, int frequencyHz)
    : name(std::move(clipName)), frequency(frequencyHz) {
    if (frequencyHz <= 0) throw ArgumentOutOfRange("frequencyHz");
    data = std::make_shared<std::vector<float>>(std::move(samples));
    shared = data;
}

void AudioClip::SetData(std::span<const float> samples, int offsetSamples) {
    // The negative test comes first so that the cast cannot wrap. In a clip of 10 samples, 4
    // samples fit at offset 6, while offset 7 throws before anything is written.
    if (offsetSamples < 0 || static_cast<size_t>(offsetSamples) + samples.size() > data->size())
        throw ArgumentOutOfRange("offsetSamples");
    std::copy(samples.begin(), samples.end(), data->begin() + offsetSamples);
}

} // namespace Dodgeball
