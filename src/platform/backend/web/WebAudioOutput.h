#pragma once
#include <string>
#include <vector>

namespace Dodgeball {

class AudioMixer;

// Web Audio for the mixer: one AudioContext at the device's own rate and an AudioWorklet that asks the page's main
// thread (like everything else here) for mono floats from the mixer over its message port; a ScriptProcessorNode
// pulls them where AudioWorklet is missing. Browsers start the
// context suspended until the page is touched, so the first touch, click or key resumes it; a hidden page
// suspends it. Without Web Audio the game runs silent with one warning.
class WebAudioOutput {
public:
    static constexpr int BufferFrames = 1024; // ~21 ms at 48 kHz
    static constexpr int FallbackRateHz = 44100;

    WebAudioOutput();
    ~WebAudioOutput();
    WebAudioOutput(const WebAudioOutput&) = delete;
    WebAudioOutput& operator=(const WebAudioOutput&) = delete;

    bool Available() const { return rate > 0; }
    // The context's sample rate, for the mixer's output rate (FallbackRateHz without Web Audio).
    int SampleRate() const { return rate > 0 ? rate : FallbackRateHz; }
    // Starts pulling from the mixer; its output rate should be SampleRate().
    void Attach(AudioMixer& mixer);
    // Stops pulling: the output plays silence until the next Attach.
    void Detach() { mixer = nullptr; }
    void SetPageHidden(bool hidden);
    // "running", "suspended", "closed" or "none".
    std::string State() const;

    // Called by the audio node: fills and returns the buffer of frames samples.
    float* Fill(int frames);

private:
    AudioMixer* mixer = nullptr;
    std::vector<float> buffer;
    int rate = 0;
    bool attached = false;
};

} // namespace Dodgeball
