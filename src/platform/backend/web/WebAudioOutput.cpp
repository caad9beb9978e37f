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
        // The page may have opened it already, while the downloads ran: opening a context takes a while.
        var ctx = Module['preparedAudioContext'] || new Ctor({latencyHint : 'interactive'});
        Module['preparedAudioContext'] = null;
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

// An AudioWorklet fed over its message port: the worklet asks for another block whenever less than a few blocks
// are queued, the page's thread mixes it and posts it back (no threads or shared memory needed). Where there is
// no AudioWorklet (older browsers, pages that are not a secure context) the deprecated ScriptProcessorNode pulls
// the same mixer instead.
// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_audio_attach, (void* owner, int frames), {
    var audio = Module['dodgeballAudio'];
    if (!audio) return;
    var ctx = audio.context;
    var mix = function(count) {
        audio.blocks = (audio.blocks | 0) + 1;
        var ptr = _dodgeball_web_audio_fill(owner, count);
        return ptr ? HEAPF32.slice(ptr >> 2, (ptr >> 2) + count) : new Float32Array(count);
    };
    var scriptProcessor = function() {
        if (!Module['dodgeballAudio']) return;
        var node = ctx.createScriptProcessor(frames, 0, 1);
        node.onaudioprocess = function(e) { e.outputBuffer.getChannelData(0).set(mix(e.outputBuffer.length)); };
        node.connect(ctx.destination);
        audio.node = node;
        audio.path = 'script-processor';
    };
    if (!ctx.audioWorklet || typeof AudioWorkletNode === 'undefined' || !window.Blob || !window.URL) {
        scriptProcessor();
        return;
    }
    var source = [
        'class DodgeballMixer extends AudioWorkletProcessor {',
        '  constructor(options) {',
        '    super();',
        '    this.block = options.processorOptions.block;',
        '    this.target = options.processorOptions.target;',
        '    this.queue = [];',
        '    this.offset = 0;',
        '    this.queued = 0;',
        '    this.asked = 0;',
        '    this.port.onmessage = (e) => { this.queue.push(e.data); this.queued += e.data.length; this.asked -= e.data.length; };',
        '  }',
        '  process(inputs, outputs) {',
        '    const out = outputs[0][0];',
        '    let i = 0;',
        '    while (i < out.length && this.queue.length) {',
        '      const head = this.queue[0];',
        '      const take = Math.min(out.length - i, head.length - this.offset);',
        '      out.set(head.subarray(this.offset, this.offset + take), i);',
        '      i += take;',
        '      this.offset += take;',
        '      if (this.offset >= head.length) { this.queue.shift(); this.offset = 0; }',
        '    }',
        '    if (i < out.length) out.fill(0, i);',
        '    this.queued -= i;',
        '    while (this.queued + this.asked < this.target) { this.port.postMessage(this.block); this.asked += this.block; }',
        '    return true;',
        '  }',
        '}',
        'registerProcessor("dodgeball-mixer", DodgeballMixer);'
    ].join('\n');
    var url = URL.createObjectURL(new Blob([source], {type : 'text/javascript'}));
    ctx.audioWorklet.addModule(url).then(function() {
        URL.revokeObjectURL(url);
        if (!Module['dodgeballAudio']) return;
        var block = Math.max(128, frames >> 1);
        var node = new AudioWorkletNode(ctx, 'dodgeball-mixer', {
            numberOfInputs : 0,
            numberOfOutputs : 1,
            outputChannelCount : [1],
            processorOptions : {block : block, target : block * 4}
        });
        node.port.onmessage = function(e) {
            var samples = mix(e.data | 0);
            node.port.postMessage(samples, [samples.buffer]);
        };
        node.connect(ctx.destination);
        audio.node = node;
        audio.path = 'audio-worklet';
    }, function() {
        URL.revokeObjectURL(url);
        scriptProcessor();
    });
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
        if (audio.node.port) audio.node.port.onmessage = null;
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

// The result stays valid until the next call, which reuses the buffer; nullptr makes the callback
// write silence.
float* WebAudioOutput::Fill(int frames) {
    if (!mixer || frames <= 0) return nullptr;
    // The browser picks the buffer size it was asked for; grow once if it ever asks for more.
    if (static_cast<std::size_t>(frames) > buffer.size()) buffer.resize(static_cast<std::size_t>(frames));
    mixer->Mix(buffer.data(), frames, 1);
    return buffer.data();
}

} // namespace Dodgeball

// Only JavaScript calls this, so it needs an unmangled name and protection from being stripped by
// the linker.
extern "C" EMSCRIPTEN_KEEPALIVE float* dodgeball_web_audio_fill(Dodgeball::WebAudioOutput* owner, int frames) {
    return owner ? owner->Fill(frames) : nullptr;
}
