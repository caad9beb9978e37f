#include "platform/backend/web/WebCanvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dodgeball {

namespace {

// The page keeps an invisible element padded by the safe-area insets (see index.html); its computed padding is
// the inset in CSS pixels, which env() cannot give to script directly.
// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_read_safe_insets, (float* out), {
    var probe = document.getElementById('safe-area-probe');
    var v = [0, 0, 0, 0];
    if (probe) {
        var s = getComputedStyle(probe);
        v = [ s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft ].map(function(x) {
            var n = parseFloat(x);
            return isFinite(n) && n > 0 ? n : 0;
        });
    }
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = v[i];
});
// clang-format on

// Asks for every extension the context offers (as emscripten does at creation) but the debugging ones and the one
// that loses the context on purpose.
// The body is JavaScript: the formatter would break its operators.
// clang-format off
EM_JS(void, dodgeball_enable_extensions, (const char* selector), {
    var canvas = document.querySelector(UTF8ToString(selector));
    var gl = canvas && canvas.getContext('webgl2');
    if (!gl || gl.isContextLost()) return;
    (gl.getSupportedExtensions() || []).forEach(function(name) {
        if (name.indexOf('lose_context') < 0 && name.indexOf('debug') < 0) gl.getExtension(name);
    });
});
// clang-format on

} // namespace

WebCanvas::WebCanvas(std::string canvasSelector) : selector(std::move(canvasSelector)) {
    // The page asked the canvas for WebGL2 with these attributes already (app/web/shell.js), so this gets that
    // context back: keep the two lists the same.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = false;
    // The renderer draws into targets of its own and only copies its picture onto the canvas, so the canvas
    // needs neither depth nor multisampling (each would cost an allocation and a clear every frame).
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = true;
    attributes.preserveDrawingBuffer = false;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.failIfMajorPerformanceCaveat = false;
    attributes.enableExtensionsByDefault = true;
    context = static_cast<int>(emscripten_webgl_create_context(selector.c_str(), &attributes));
    if (context <= 0) throw std::runtime_error("WebGL2 is not available on this canvas");
    MakeCurrent();
    EnableExtensions();
    Refresh();
}

void WebCanvas::SetPictureSize(PictureSize rule) {
    pictureSize = std::move(rule);
    width = height = 0; // resized by the refresh
    Refresh();
}

void WebCanvas::EnableExtensions() const {
    // The renderer reads the extension list, which names every extension the browser offers, but WebGL enables
    // one only when asked; emscripten asks for most at creation by itself, never again after a restore, and never
    // for this one.
    dodgeball_enable_extensions(selector.c_str());
}

WebCanvas::~WebCanvas() {
    if (context > 0) emscripten_webgl_destroy_context(context);
}

void WebCanvas::MakeCurrent() const {
    emscripten_webgl_make_context_current(context);
}

bool WebCanvas::ContextLost() const {
    return emscripten_is_webgl_context_lost(context) != 0;
}

bool WebCanvas::Refresh() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector.c_str(), &cssW, &cssH);
    const double dpr = emscripten_get_device_pixel_ratio();
    const double ratio = std::clamp(dpr, 1.0, MaxPixelRatio);
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (pictureSize) {
        const Size picture = pictureSize(w, h);
        w = std::max(1, picture.Width);
        h = std::max(1, picture.Height);
    }
    float insets[4] = {0, 0, 0, 0};
    dodgeball_read_safe_insets(insets);
    const bool changed = w != width || h != height || dpr != devicePixelRatio || insets[0] != insetTop ||
                         insets[1] != insetRight || insets[2] != insetBottom || insets[3] != insetLeft;
    if (!changed) return false;
    cssWidth = cssW;
    cssHeight = cssH;
    devicePixelRatio = dpr;
    insetTop = insets[0];
    insetRight = insets[1];
    insetBottom = insets[2];
    insetLeft = insets[3];
    if (w != width || h != height) emscripten_set_canvas_element_size(selector.c_str(), w, h);
    width = w;
    height = h;
    const double sx = ScaleX(), sy = ScaleY();
    const float left = static_cast<float>(insetLeft * sx), right = static_cast<float>(insetRight * sx);
    const float top = static_cast<float>(insetTop * sy), bottom = static_cast<float>(insetBottom * sy);
    safe.Left = std::min(left, static_cast<float>(width) - 1.0f);
    safe.Bottom = std::min(bottom, static_cast<float>(height) - 1.0f);
    safe.Width = std::max(1.0f, static_cast<float>(width) - left - right);
    safe.Height = std::max(1.0f, static_cast<float>(height) - top - bottom);
    return true;
}

} // namespace Dodgeball
