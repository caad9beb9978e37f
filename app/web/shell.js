// The page around the game module: checks for WebGL2 before downloading anything, shows the download progress,
// reports failures in plain words, and keeps the page from scrolling or zooming under the player's fingers.
'use strict';
(function () {
  var loading = document.getElementById('loading');
  var fill = document.getElementById('progress-fill');
  var label = document.getElementById('loading-text');
  var canvas = document.getElementById('canvas');
  var started = performance.now();

  function showMessage(title, body, latin, reload) {
    loading.hidden = true;
    document.getElementById('message-title').textContent = title;
    document.getElementById('message-body').textContent = body;
    document.getElementById('message-latin').textContent = latin;
    var button = document.getElementById('message-reload');
    button.hidden = !reload;
    button.onclick = function () { location.reload(); };
    document.getElementById('message').hidden = false;
  }

  function setProgress(fraction) {
    var percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + '%';
    label.textContent = percent + '%';
    loading.setAttribute('aria-valuenow', String(percent));
  }

  // Pinch zoom, double-tap zoom and rubber-band scrolling would fight the game's own gestures.
  ['gesturestart', 'gesturechange', 'dblclick'].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });

  function hasWebGL2() {
    try {
      var probe = document.createElement('canvas');
      return !!(window.WebGL2RenderingContext && probe.getContext('webgl2'));
    } catch (e) {
      return false;
    }
  }

  var page = window.dodgeballPage = { webgl2: hasWebGL2(), firstFrameMs: null, fatal: null, contextLost: false };
  if (!page.webgl2) {
    showMessage('هذا المتصفح لا يدعم WebGL2',
                'تحتاج اللعبة إلى WebGL2 لرسم الملعب. جرّب متصفحًا حديثًا أو فعّل تسريع الرسوميات.',
                'This game needs WebGL2, which this browser does not offer. Try a current browser, or turn on ' +
                'hardware acceleration.', false);
    return;
  }

  // A lost WebGL context pauses the game (it draws nothing meanwhile) and comes back when the browser restores it;
  // the match waits on the pause card. Only a context that stays away long is worth a reload, which loses the match.
  var graphicsWait = null;
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    page.contextLost = true;
    showMessage('توقف الرسم مؤقتًا', 'فقد المتصفح سياق الرسم. المباراة متوقفة وستعود حين يستعيده.',
                'The browser dropped the graphics context. The match is paused and comes back when it is restored.',
                false);
    clearTimeout(graphicsWait);
    graphicsWait = setTimeout(function () {
      if (page.contextLost) document.getElementById('message-reload').hidden = false;
    }, 15000);
  });
  function graphicsBack() {
    if (!page.contextLost || page.fatal !== null) return;
    page.contextLost = false;
    clearTimeout(graphicsWait);
    document.getElementById('message').hidden = true;
  }

  window.Module = {
    canvas: canvas,
    // The asset package reports "Downloading data... (loaded/total)"; everything before it is the module itself.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m && +m[2] > 0) setProgress(0.05 + 0.9 * (+m[1] / +m[2]));
    },
    monitorRunDependencies: function (left) {
      if (left === 0) setProgress(0.97);
    },
    onFirstFrame: function () {
      page.firstFrameMs = performance.now() - started;
      setProgress(1);
      loading.hidden = true;
    },
    // The game draws again, on its pause card.
    onGraphicsRestored: graphicsBack,
    onFatal: function (text) {
      page.fatal = text;
      showMessage('تعذّر تشغيل اللعبة', 'حدث خطأ أثناء التشغيل. أعد تحميل الصفحة.', text, true);
    },
    onAbort: function (what) {
      page.fatal = String(what);
      showMessage('تعذّر تشغيل اللعبة', 'حدث خطأ أثناء التشغيل. أعد تحميل الصفحة.', String(what), true);
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    dodgeballState: function () {
      return window.Module._dodgeball_state_json ? window.Module.UTF8ToString(window.Module._dodgeball_state_json()) : '{"frames":0}';
    },
    dodgeballElement: function (name) {
      var M = window.Module;
      var bytes = new TextEncoder().encode(name + '\0');
      var ptr = M._malloc(bytes.length);
      M.HEAPU8.set(bytes, ptr);
      var text = M.UTF8ToString(M._dodgeball_element_json(ptr));
      M._free(ptr);
      return text;
    }
  };
  setProgress(0.02);
  var script = document.createElement('script');
  script.src = 'dodgeball.js';
  script.async = true;
  script.onerror = function () {
    showMessage('تعذّر تحميل اللعبة', 'تحقق من الاتصال ثم أعد تحميل الصفحة.', 'The game could not be downloaded.', true);
  };
  document.body.appendChild(script);
})();
