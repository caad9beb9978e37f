#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Dodgeball {

// A mono sound held in memory as float samples in [-1, 1]. The samples are shared with the mixer's
// voices, so a clip can be destroyed while it is still playing without the mixer reading freed memory.
class AudioClip {
public:
    // A silent clip of sampleCount samples; fill it with SetData. Only mono clips are supported.
    AudioClip(std::string name, int sampleCount, int channels, int frequencyHz);
    // A clip holding exactly these samples.
    AudioClip(std::string name, std::vector<float> samples, int frequencyHz);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Name() const { return name; }
    int Samples() const { return static_cast<int>(data->size()); }
    int Channels() const { return 1; }
    int Frequency() const { return frequency; }
    double LengthSeconds() const { return static_cast<double>(Samples()) / frequency; }

    // Writes samples starting at offsetSamples; the clip keeps its length.
    void SetData(std::span<const float> samples, int offsetSamples = 0);
    std::span<const float> Data() const { return *data; }

    // The shared sample store the mixer's voices hold on to.
    const std::shared_ptr<const std::vector<float>>& SharedData() const { return shared; }

private:
    std::string name;
    int frequency;
    std::shared_ptr<std::vector<float>> data;
    std::shared_ptr<const std::vector<float>> shared;
};

} // namespace Dodgeball
