// The page around the game module: checks for WebGL2 before downloading anything, downloads the module and its
// assets with progress (a failed or cut-short download says so, with a retry button), reports failures in plain
// words, covers the game while a phone is held sideways, registers the offline cache, and keeps the page from
// scrolling or zooming under the player's fingers.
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

  // Asked of the game's own canvas with the attributes the game asks for (src/platform/backend/web/WebCanvas.cpp):
  // the game then gets this context back instead of waiting for a second one to be made.
  function hasWebGL2() {
    try {
      return !!(window.WebGL2RenderingContext && canvas.getContext('webgl2', {
        alpha: false, depth: false, stencil: false, antialias: false, premultipliedAlpha: true,
        preserveDrawingBuffer: false, powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false
      }));
    } catch (e) {
      return false;
    }
  }

  // webgl2: whether the browser knows WebGL2 at all; once the context is made, whether it could be.
  var page = window.dodgeballPage = { webgl2: !!window.WebGL2RenderingContext, firstFrameMs: null, firstFrameAt: null,
                                      fatal: null, contextLost: false, sideways: false, worker: 'none', assetBytes: null,
                                      timings: {} };
  // Milliseconds since the navigation began at which each stage of the start was reached.
  var mark = function (name) { page.timings[name] = Math.round(performance.now()); };
  mark('script');
  var noWebGL2 = function () {
    page.webgl2 = false;
    showMessage('هذا المتصفح لا يدعم WebGL2',
                'تحتاج اللعبة إلى WebGL2 لرسم الملعب. جرّب متصفحًا حديثًا أو فعّل تسريع الرسوميات.',
                'This game needs WebGL2, which this browser does not offer. Try a current browser, or turn on ' +
                'hardware acceleration.', false);
  };
  if (!page.webgl2) {
    noWebGL2();
    return;
  }
  // Making the context takes a while and holds up the page: it is made once the module is compiling (on a repeat
  // visit the files come from the cache at once), and the module starts only if it could be made.
  var graphicsReady;
  var graphicsChecked = new Promise(function (resolve) { graphicsReady = resolve; });
  var checkGraphics = function () {
    if (!graphicsReady) return;
    var resolve = graphicsReady;
    graphicsReady = null;
    var ok = hasWebGL2();
    mark('context');
    if (!ok) noWebGL2();
    resolve(ok);
  };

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

  // The build names every file after its content; without a build's file map (a bare page) the plain names do.
  var files = {};
  try {
    files = JSON.parse(document.getElementById('dodgeball-files').textContent || '{}');
  } catch (e) {
    files = {};
  }
  var names = { 'dodgeball.js': files.module, 'dodgeball.wasm': files.wasm, 'dodgeball.data': files.data };
  var locate = function (name) { return names[name] || name; };

  var downloadFailed = function (error) {
    if (page.fatal !== null || !page.webgl2) return;
    page.fatal = 'download: ' + (error && error.message ? error.message : String(error));
    showMessage('تعذّر تحميل اللعبة', 'انقطع التنزيل أو لم يكتمل. تحقق من الاتصال ثم أعد المحاولة.',
                'The game could not be downloaded completely. Check the connection and try again.', true);
  };

  // Downloads the big files with progress. A file that arrives shorter or longer than the build made it is a
  // failed download, not a game to start.
  var expected = { wasm: files.wasmSize || 0, data: files.dataSize || 0 };
  var received = { wasm: 0, data: 0 };
  var showBytes = function () {
    var total = expected.wasm + expected.data;
    if (total > 0) setProgress(0.03 + 0.9 * Math.min(1, (received.wasm + received.data) / total));
  };
  var counting = function (url, key, response) {
    if (!response.body || !window.ReadableStream) return response;
    var reader = response.body.getReader();
    var body = new ReadableStream({
      pull: function (controller) {
        return reader.read().then(function (part) {
          if (part.done) {
            if (expected[key] && received[key] !== expected[key])
              controller.error(new Error(url + ': ' + received[key] + ' of ' + expected[key] + ' bytes'));
            else controller.close();
            return;
          }
          received[key] += part.value.byteLength;
          showBytes();
          controller.enqueue(part.value);
        }, function (error) { controller.error(error); });
      }
    });
    return new Response(body, { headers: { 'Content-Type': key === 'wasm' ? 'application/wasm' : 'application/octet-stream' } });
  };
  var fetched = function (url) {
    return fetch(url, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
      return response;
    });
  };
  var counted = function (url, key) {
    return fetched(url).then(function (response) { return counting(url, key, response); });
  };
  // The module compiles while the assets are still arriving. It compiles from the response itself, so the browser
  // can keep the compiled code beside the cached file and skip the compile on the next visit; a copy of the
  // response is counted for the progress bar and the length check.
  var wasmModule = fetched(locate('dodgeball.wasm')).then(function (response) {
    // The context is made on the next task, with the compile under way.
    setTimeout(checkGraphics, 0);
    if (!WebAssembly.compileStreaming)
      return counting(locate('dodgeball.wasm'), 'wasm', response).arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
    var checked = counting(locate('dodgeball.wasm'), 'wasm', response.clone()).arrayBuffer();
    return Promise.all([WebAssembly.compileStreaming(response), checked]).then(function (done) { return done[0]; });
  });
  // Without the module there is nothing to draw, but the page still says whether WebGL2 works.
  wasmModule.then(null, checkGraphics);
  wasmModule.then(function () { mark('compiled'); }, function () {});
  var assetData = counted(locate('dodgeball.data'), 'data').then(function (response) { return response.arrayBuffer(); });
  assetData.then(function () { mark('assets'); }, function () {});
  wasmModule.catch(downloadFailed);
  assetData.catch(downloadFailed);

  // Held sideways on a phone the page covers the game and the game pauses; upright it goes on.
  var sideways = window.matchMedia('(orientation: landscape) and (pointer: coarse) and (hover: none)');
  page.sideways = sideways.matches;
  var applySideways = function () {
    page.sideways = sideways.matches;
    var M = window.Module;
    if (M && M._dodgeball_set_sideways && page.firstFrameMs !== null) M._dodgeball_set_sideways(page.sideways ? 1 : 0);
  };
  if (sideways.addEventListener) sideways.addEventListener('change', applySideways);
  else if (sideways.addListener) sideways.addListener(applySideways);

  // Offline play: the service worker caches this version once the game runs (its files then come from the
  // browser's cache, not the network again). A newer version waiting from an earlier visit may take over now
  // that this page has everything; the next visit gets it whole.
  var registerWorker = function () {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) {
      page.worker = 'unsupported';
      return;
    }
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      page.worker = 'registered';
      var takeOver = function (worker) { if (worker) worker.postMessage({ type: 'take-over' }); };
      takeOver(registration.waiting);
      registration.addEventListener('updatefound', function () {
        var worker = registration.installing;
        if (!worker) return;
        worker.addEventListener('statechange', function () {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) takeOver(worker);
          if (worker.state === 'activated' || worker.state === 'redundant') page.worker = worker.state;
        });
      });
      if (registration.active && !registration.installing && !registration.waiting) page.worker = 'activated';
    }, function () {
      page.worker = 'unavailable';
    });
  };

  window.Module = {
    canvas: canvas,
    locateFile: locate,
    // The assets arrive through the download above; the module starts only once they are here.
    getPreloadedPackage: function () { return page.assetBytes; },
    instantiateWasm: function (imports, receive) {
      wasmModule.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
      }).catch(function (error) {
        page.fatal = String(error);
        showMessage('تعذّر تشغيل اللعبة', 'حدث خطأ أثناء التشغيل. أعد المحاولة.', String(error), true);
      });
      return {};
    },
    onRuntimeInitialized: function () { mark('runtime'); },
    monitorRunDependencies: function (left) {
      if (left === 0) setProgress(0.97);
    },
    onFirstFrame: function () {
      page.firstFrameMs = performance.now() - started;
      page.firstFrameAt = performance.now();
      mark('firstFrame');
      setProgress(1);
      loading.hidden = true;
      page.assetBytes = null;
      applySideways();
      registerWorker();
    },
    // The game draws again, on its pause card.
    onGraphicsRestored: graphicsBack,
    onFatal: function (text) {
      page.fatal = text;
      showMessage('تعذّر تشغيل اللعبة', 'حدث خطأ أثناء التشغيل. أعد المحاولة.', text, true);
    },
    onAbort: function (what) {
      page.fatal = String(what);
      showMessage('تعذّر تشغيل اللعبة', 'حدث خطأ أثناء التشغيل. أعد المحاولة.', String(what), true);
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
  // Opening the sound's context takes a noticeable moment: do it while the downloads run (it stays suspended
  // until the first touch either way).
  try {
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (AudioContextType) window.Module.preparedAudioContext = new AudioContextType({ latencyHint: 'interactive' });
  } catch (e) {
    window.Module.preparedAudioContext = null;
  }
  Promise.all([assetData, graphicsChecked]).then(function (ready) {
    if (!ready[1]) return;
    page.assetBytes = ready[0];
    var script = document.createElement('script');
    script.src = locate('dodgeball.js');
    script.async = true;
    script.onerror = function () { downloadFailed(new Error(script.src + ' did not load')); };
    document.body.appendChild(script);
  }, function () {});
})();
