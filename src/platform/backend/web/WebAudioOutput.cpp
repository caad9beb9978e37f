#include "platform/backend/web/WebAudioOutput.h"

#include "platform/audio/AudioMixer.h"
#include "platform/device/Log.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Dodgeball {

namespace {

// Returns the context's sample rate, or 0 when Web Audio is missing.
// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(int, dodgeball_audio_open, (), {
    var Ctor = window.AudioContext || window.webkitAudioContext;
    if (!Ctor) return 0;
    try {
        var ctx = new Ctor({latencyHint : 'interactive'});
        var audio = {context : ctx, node : null, unlocked : false, hidden : false};
        Module['dodgeballAudio'] = audio;
        // Autoplay rules: only a user gesture may start sound.
        var unlock = function() {
            audio.unlocked = true;
            if (!audio.hidden && ctx.state !== 'running') ctx.resume();
        };
        ['touchend', 'mouseup', 'keydown', 'pointerup', 'click'].forEach(function(type) {
            window.addEventListener(type, unlock, {capture : true, passive : true});
        });
        return ctx.sampleRate | 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_audio_attach, (void* owner, int frames), {
    var audio = Module['dodgeballAudio'];
    if (!audio) return;
    var node = audio.context.createScriptProcessor(frames, 0, 1);
    node.onaudioprocess = function(e) {
        var out = e.outputBuffer.getChannelData(0);
        var ptr = _dodgeball_web_audio_fill(owner, out.length);
        if (ptr) out.set(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + out.length));
        else out.fill(0);
    };
    node.connect(audio.context.destination);
    audio.node = node;
});
// clang-format on

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_audio_hidden, (int hidden), {
    var audio = Module['dodgeballAudio'];
    if (!audio) return;
    audio.hidden = !!hidden;
    if (hidden) audio.context.suspend();
    else if (audio.unlocked) audio.context.resume();
});
// clang-format on

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(int, dodgeball_audio_state, (), {
    var audio = Module['dodgeballAudio'];
    if (!audio) return 0;
    return ({suspended : 1, running : 2, closed : 3})[audio.context.state] || 0;
});
// clang-format on

// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_audio_close, (), {
    var audio = Module['dodgeballAudio'];
    if (!audio) return;
    if (audio.node) {
        audio.node.onaudioprocess = null;
        audio.node.disconnect();
    }
    audio.context.close();
    Module['dodgeballAudio'] = null;
});
// clang-format on

} // namespace

WebAudioOutput::WebAudioOutput() : rate(dodgeball_audio_open()) {
    if (rate <= 0) Log::Warning("Audio unavailable, running silent: no Web Audio in this browser");
}

WebAudioOutput::~WebAudioOutput() {
    if (rate > 0) dodgeball_audio_close();
}

void WebAudioOutput::Attach(AudioMixer& audioMixer) {
    if (rate <= 0 || mixer) return;
    mixer = &audioMixer;
    if (mixer->OutputRate() != rate)
        Log::Warning("Audio mixer rate differs from the page's audio rate; sounds play at the wrong pitch");
    if (attached) return; // the script processor is already there; it pulls from the new mixer
    attached = true;
    buffer.assign(BufferFrames * 4, 0.0f);
    dodgeball_audio_attach(this, BufferFrames);
}

void WebAudioOutput::SetPageHidden(bool hidden) {
    if (rate > 0) dodgeball_audio_hidden(hidden ? 1 : 0);
}

std::string WebAudioOutput::State() const {
    switch (dodgeball_audio_state()) {
    case 1:
        return "suspended";
    case 2:
        return "running";
    case 3:
        return "closed";
    default:
        return "none";
    }
}

float* WebAudioOutput::Fill(int frames) {
    if (!mixer || frames <= 0) return nullptr;
    // The browser picks the buffer size it was asked for; grow once if it ever asks for more.
    if (static_cast<std::size_t>(frames) > buffer.size()) buffer.resize(static_cast<std::size_t>(frames));
    mixer->Mix(buffer.data(), frames, 1);
    return buffer.data();
}

} // namespace Dodgeball

extern "C" EMSCRIPTEN_KEEPALIVE float* dodgeball_web_audio_fill(Dodgeball::WebAudioOutput* owner, int frames) {
    return owner ? owner->Fill(frames) : nullptr;
}
