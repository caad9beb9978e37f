// End-to-end test of the web build in headless Chromium on a phone-sized touch viewport: the page loads, WebGL2
// draws the arena and HUD, touches reach the game, and, once the shell runs the game component, the Arabic menu
// starts a match on a tap, an upward swipe throws and the pause button pauses. Screenshots go to
// <build>/artifacts/ for people to look at; figures (time to first frame, frame rate) are printed and kept in
// <build>/artifacts/browser-report.json.
//
// usage: node BrowserTest.mjs --build DIR --node-modules DIR [--chromium PATH]
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { checkContextLoss } from './ContextLossCheck.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
const buildDir = path.resolve(args.build ?? 'build/web');
const nodeModules = path.resolve(args['node-modules'] ?? 'build/tools/node_modules');
const chromiumPath = args.chromium ?? '/usr/bin/chromium';
const artifacts = path.join(buildDir, 'artifacts');
const Viewport = { width: 390, height: 844 };
const PixelRatio = 3;

const require = createRequire(path.join(nodeModules, 'noop.js'));
const { chromium } = require('playwright-core');

// --- Checks ------------------------------------------------------------------------------------------------------
const results = [];
let failed = 0;
function check(name, ok, detail = '') {
  results.push({ name, ok: !!ok, detail: String(detail) });
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail !== '' ? ` (${detail})` : ''}`);
  return !!ok;
}
function fatal(message) {
  console.error(`FAIL ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}

// --- A static server on the loopback interface only ----------------------------------------------------------------
const Types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json' };
function serve(root) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.join(root, path.normalize(rel));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream',
                         'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- PNG decoding (8-bit RGB/RGBA, as Chromium writes its screenshots) ---------------------------------------------
function decodePng(buffer) {
  let offset = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('ascii', offset + 4, offset + 8);
    const data = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      colourType = data[9];
    } else if (type === 'IDAT') idat.push(data);
    offset += 12 + length;
  }
  const channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 0;
  if (!channels) throw new Error(`unsupported PNG colour type ${colourType}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? row[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 4] = row[x * channels];
      out[(y * width + x) * 4 + 1] = row[x * channels + 1];
      out[(y * width + x) * 4 + 2] = row[x * channels + 2];
      out[(y * width + x) * 4 + 3] = channels === 4 ? row[x * channels + 3] : 255;
    }
    [prev, row] = [row, prev];
  }
  return { width, height, pixels: out };
}

// How much of a picture is drawn: distinct colours (quantised) and the share of pixels unlike the page background.
function pictureStats(png, background = [11, 19, 38]) {
  const { width, height, pixels } = decodePng(png);
  const colours = new Set();
  let unlike = 0, count = 0;
  for (let y = 0; y < height; y += 3)
    for (let x = 0; x < width; x += 3) {
      const i = (y * width + x) * 4;
      const r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
      if (Math.abs(r - background[0]) + Math.abs(g - background[1]) + Math.abs(b - background[2]) > 30) unlike++;
      count++;
    }
  return { width, height, colours: colours.size, drawnShare: unlike / count };
}

const ArabicLetters = /[\u0600-\u06FF\uFB50-\uFDFF\uFE70-\uFEFF]/;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- The run -------------------------------------------------------------------------------------------------------
if (!fs.existsSync(path.join(buildDir, 'dodgeball.js'))) fatal(`no web build in ${buildDir} (run make web)`);
if (!fs.existsSync(chromiumPath)) fatal(`no Chromium at ${chromiumPath} (scripts/install-deps installs it)`);
fs.mkdirSync(artifacts, { recursive: true });
const server = await serve(buildDir);
const origin = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dodgeball-chromium-'));
const commonArgs = [
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--ignore-gpu-blocklist',
];
if (typeof process.getuid === 'function' && process.getuid() === 0) commonArgs.push('--no-sandbox');
// WebGL2 without a GPU: ANGLE on Mesa's llvmpipe through EGL is several times faster than SwiftShader, Chromium's
// own software renderer, which stays the fallback where Mesa's EGL is missing.
const GlChoices = [
  { name: 'ANGLE on Mesa EGL', args: ['--use-gl=angle', '--use-angle=gl-egl'] },
  { name: 'ANGLE on SwiftShader', args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] },
];
const contextOptions = (args) => ({
  executablePath: chromiumPath, headless: true, args: [...commonArgs, ...args],
  viewport: Viewport, deviceScaleFactor: PixelRatio, isMobile: true, hasTouch: true,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
});
async function launch() {
  for (const choice of GlChoices) {
    const context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(profile, 'run-')), contextOptions(choice.args));
    const page = context.pages()[0] ?? (await context.newPage());
    const renderer = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      if (!gl) return null;
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
    if (renderer) return { context, page, gl: choice.name, renderer };
    console.log(`note: no WebGL2 with ${choice.name}`);
    await context.close();
  }
  fatal('Chromium offers no WebGL2 with any software renderer');
}

let browser;
const report = { viewport: Viewport, devicePixelRatio: PixelRatio };
try {
  const launched = await launch();
  browser = launched.context;
  const page = launched.page;
  report.gl = launched.gl;
  report.renderer = launched.renderer;
  console.log(`WebGL2 through ${launched.gl}: ${launched.renderer}`);
  const consoleLines = [], pageErrors = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const state = async () => JSON.parse(await page.evaluate(() => window.Module.dodgeballState()));
  const element = async (name) => JSON.parse(await page.evaluate((n) => window.Module.dodgeballElement(n), name));
  const waitFor = async (what, predicate, timeoutMs) => {
    const until = Date.now() + timeoutMs;
    let last;
    while (Date.now() < until) {
      last = await state();
      if (predicate(last)) {
        check(what, true);
        return last;
      }
      await sleep(100);
    }
    check(what, false, `timed out after ${timeoutMs} ms; last state ${JSON.stringify(last)}`);
    return null;
  };
  const shot = async (name) => {
    const file = path.join(artifacts, name);
    const png = await page.screenshot({ path: file });
    return pictureStats(png);
  };
  const cdp = await browser.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })) });
  // A swipe as the page's own touch events, 40 ms apart: Chromium holds trusted touch moves back to the next
  // animation frame, and at a software renderer's few frames a second a stroke would outlast the swipe surface's
  // 0.8 s limit. Returns the stroke's duration in the page.
  const swipe = (x0, y0, x1, y1, steps = 4) => page.evaluate(async ({ x0, y0, x1, y1, steps }) => {
    const canvas = document.getElementById('canvas');
    const point = (x, y) => new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y,
                                        screenX: x, screenY: y, radiusX: 4, radiusY: 4, force: 1 });
    const fire = (type, t, down) => canvas.dispatchEvent(new TouchEvent(type, {
      bubbles: true, cancelable: true, touches: down ? [t] : [], targetTouches: down ? [t] : [], changedTouches: [t] }));
    const began = performance.now();
    fire('touchstart', point(x0, y0), true);
    for (let i = 1; i <= steps; i++) {
      await new Promise((r) => setTimeout(r, 40));
      fire('touchmove', point(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps), true);
    }
    fire('touchend', point(x1, y1), false);
    return Math.round(performance.now() - began);
  }, { x0, y0, x1, y1, steps });
  const tap = async (x, y) => {
    await touch('touchStart', [[x, y]]);
    await sleep(60);
    await touch('touchEnd', []);
  };
  const tapElement = async (name) => {
    const e = await element(name);
    if (!check(`"${name}" is on screen`, e.found && e.active && e.width > 0, JSON.stringify(e))) return false;
    await tap(e.x + e.width / 2, e.y + e.height / 2);
    return true;
  };

  // Stored preferences from an earlier visit, in local storage before the first load only.
  const SeededPreferences = { 'Dodgeball.Difficulty': 0, 'dodgeball.sound': 0, 'dodgeball.haptics': 1 };
  await browser.addInitScript((seed) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('dodgeball.preferences', JSON.stringify(seed));
    }
  }, SeededPreferences);
  const storedPreferences = async () => JSON.parse(await page.evaluate(() => localStorage.getItem('dodgeball.preferences')) ?? 'null');

  // 1. Loading: the page, the WebGL2 probe, the module and the first frame.
  const t0 = Date.now();
  await page.goto(`${origin}/index.html`, { waitUntil: 'load' });
  const webgl2 = await page.evaluate(() => window.dodgeballPage && window.dodgeballPage.webgl2);
  check('the browser offers WebGL2', webgl2 === true);
  await page.waitForFunction(() => window.dodgeballPage && (window.dodgeballPage.firstFrameMs !== null ||
                                                           window.dodgeballPage.fatal !== null), null, { timeout: 45000 });
  const pageState = await page.evaluate(() => window.dodgeballPage);
  check('the game started without a fatal error', pageState.fatal === null, pageState.fatal ?? '');
  report.firstFrameMs = Math.round(pageState.firstFrameMs);
  report.loadWallMs = Date.now() - t0;
  check('first frame drawn', pageState.firstFrameMs > 0, `${report.firstFrameMs} ms after the page script ran`);
  const loadingHidden = await page.evaluate(() => document.getElementById('loading').hidden &&
                                                  document.getElementById('message').hidden);
  check('the loading bar gave way to the game', loadingHidden);

  // 2. The screen: the canvas fills the phone's viewport, drawn at the capped pixel ratio, with a safe area.
  await sleep(500);
  let s = await state();
  check('canvas fills the viewport', Math.abs(s.cssWidth - Viewport.width) < 1 && Math.abs(s.cssHeight - Viewport.height) < 1,
        `${s.cssWidth}x${s.cssHeight} CSS px`);
  check('drawable follows the pixel ratio', s.devicePixelRatio === PixelRatio && s.width === Math.round(Viewport.width * 2) &&
        s.height === Math.round(Viewport.height * 2), `${s.width}x${s.height} at DPR ${s.devicePixelRatio}`);
  check('the HUD draws', s.uiVertices > 0, `${s.uiVertices} UI vertices`);
  check('preferences come from local storage', s.preferences && s.preferences.difficulty === 0 && s.preferences.sound === 0 &&
        s.preferences.haptics === 1, JSON.stringify(s.preferences));
  const scrollable = await page.evaluate(() => ({ x: document.documentElement.scrollWidth - innerWidth,
                                                  y: document.documentElement.scrollHeight - innerHeight }));
  check('the page cannot scroll', scrollable.x <= 0 && scrollable.y <= 0, JSON.stringify(scrollable));

  // Frame rate over a few seconds of requestAnimationFrame, and the game's own frame count over the same time.
  const framesBefore = s.frames;
  const raf = await page.evaluate(() => new Promise((resolve) => {
    let n = 0;
    const start = performance.now();
    const step = () => { n++; if (performance.now() - start < 3000) requestAnimationFrame(step); else resolve({ n, ms: performance.now() - start }); };
    requestAnimationFrame(step);
  }));
  s = await state();
  report.rafPerSecond = +(raf.n * 1000 / raf.ms).toFixed(1);
  report.gameFramesPerSecond = +((s.frames - framesBefore) * 1000 / raf.ms).toFixed(1);
  check('the game keeps drawing', s.frames - framesBefore >= 3, `${report.gameFramesPerSecond} game frames/s, ${report.rafPerSecond} rAF/s`);

  const first = await shot('01-loaded.png');
  report.loadedPicture = first;
  check('the canvas shows a picture, not a clear colour', first.colours > 40 && first.drawnShare > 0.25,
        `${first.colours} colours, ${(first.drawnShare * 100).toFixed(0)}% drawn`);

  // 3. A touch reaches the game, in drawable pixels at the right place.
  // Headless Chromium lets pages play sound untouched, so suspend the sound as a phone's browser would have.
  await page.evaluate(() => window.Module.dodgeballAudio && window.Module.dodgeballAudio.context.suspend());
  await waitFor('the sound can be suspended', (st) => st.audio === 'suspended', 3000);
  const probe = [120, 700];
  const downs = s.pointerDowns;
  await tap(probe[0], probe[1]);
  s = await waitFor('the touch reached the game', (st) => st.pointerDowns > downs && st.pointerUps > 0, 3000);
  if (s) check('the touch landed where the finger was', Math.abs(s.lastPointer[0] - probe[0] * 2) < 2 &&
               Math.abs(s.lastPointer[1] - probe[1] * 2) < 2, `at ${s.lastPointer}`);
  s = await waitFor('a touch starts the sound', (st) => st.audio === 'running', 3000);
  report.audio = s ? `${s.audio} at ${s.audioRate} Hz` : 'not running';

  // 4. The game: menu in Arabic, a tap starts a match, a swipe throws, the pause button pauses.
  s = await state();
  if (!s.game) {
    console.log('note: the shell runs no game component yet; menu, match, swipe and pause checks wait for it');
    report.game = false;
  } else {
    report.game = true;
    check('the game opens on the main menu', s.session === 'MainMenu', s.session);
    const start = await element('Start match');
    check('the menu shows its start button', start.found && start.active, JSON.stringify(start));
    check('the menu is in Arabic', ArabicLetters.test(start.text ?? '') && !/[A-Za-z]/.test(start.text ?? ''), start.text);
    report.menuPicture = await shot('02-menu.png');

    if (await tapElement('Start match')) {
      s = await waitFor('a tap on the start button begins a match', (st) => st.session === 'Match', 5000);
      s = await waitFor('play starts after the ready countdown', (st) => st.phase === 'Playing', 30000);
      report.matchPicture = await shot('03-match.png');
      check('the match shows the court and its athletes', report.matchPicture.colours > 200 &&
            report.matchPicture.drawnShare > 0.8, JSON.stringify(report.matchPicture));
    }

    // A throw needs an activated ball in the controlled athlete's hands: after the opening rush, switch to a
    // teammate who holds a ball, and walk him back behind the attack line with the stick (held down) until the ball
    // activates. The swipe surface is the whole screen under the controls.
    if (s && s.phase === 'Playing') {
      const until = Date.now() + 60000;
      let stickHeld = false;
      const releaseStick = async () => {
        if (stickHeld) await touch('touchEnd', []);
        stickHeld = false;
      };
      while (Date.now() < until) {
        s = await state();
        if (s.controlledBallActive || s.session !== 'Match') break;
        if (s.controlledHasBall) {
          if (!stickHeld) {
            const knob = await element('Joystick thumb');
            if (knob.found && knob.active) {
              const cx = knob.x + knob.width / 2, cy = knob.y + knob.height / 2;
              await touch('touchStart', [[cx, cy]]);
              await touch('touchMove', [[cx, cy + knob.height]]);
              stickHeld = true;
            }
          }
          await sleep(200);
        } else {
          await releaseStick();
          if ((s.blueReadyHolders || s.blueHolders) !== 0) {
            const e = await element('Switch teammate');
            if (e.found && e.active) await tap(e.x + e.width / 2, e.y + e.height / 2);
            await sleep(400);
          } else await sleep(200);
        }
      }
      await releaseStick();
      await sleep(300);
      s = await state();
      if (check('the controlled athlete holds an activated ball', s.controlledBallActive, JSON.stringify(s))) {
        const throws = s.throwsMade;
        report.swipeMs = await swipe(Viewport.width / 2, Viewport.height * 0.74, Viewport.width / 2 + 12, Viewport.height * 0.46);
        console.log(`the stroke took ${report.swipeMs} ms`);
        s = await waitFor('a swipe up throws a ball', (st) => st.throwsMade > throws, 5000);
        if (s) check('one swipe makes one throw', s.throwsMade === throws + 1, `${throws} -> ${s.throwsMade}`);
        await sleep(300);
        report.throwPicture = await shot('04-throw.png');
      }
    }

    if ((await state()).session === 'Match')
      report.contextLoss = await checkContextLoss({ page, state, element, tapElement, waitFor, check, shot, consoleLines });

    if (await tapElement('Pause')) {
      s = await waitFor('the pause button pauses', (st) => st.paused, 3000);
      if (s) {
        const pauseCard = await element('Pause card');
        check('the pause card shows', pauseCard.found && pauseCard.active, JSON.stringify(pauseCard));
        check('the pause card is in Arabic', ArabicLetters.test(pauseCard.text ?? ''), pauseCard.text);
        const framesPaused = s.frames;
        await sleep(1000);
        const later = await state();
        check('the match stays paused while frames go on', later.paused && later.frames > framesPaused &&
              later.throwsMade === s.throwsMade);
        report.pausedPicture = await shot('05-paused.png');
        // The sound switch on the pause card is a stored preference: it must reach local storage.
        if (await tapElement('Sound preference')) {
          await sleep(500);
          const stored = await storedPreferences();
          check('the sound switch is kept in local storage', stored && stored['dodgeball.sound'] === 1, JSON.stringify(stored));
        }
        if (await tapElement('Resume')) await waitFor('resume ends the pause', (st) => !st.paused, 3000);
      }
    }

    // A later visit finds the preference again.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.dodgeballPage && window.dodgeballPage.firstFrameMs !== null, null, { timeout: 45000 });
    s = await state();
    check('the stored sound choice survives a reload', s.preferences.sound === 1, JSON.stringify(s.preferences));
  }

  const glErrors = consoleLines.filter((l) => /webgl|GL_INVALID|GL ERROR/i.test(l));
  check('no WebGL errors on the console', glErrors.length === 0, glErrors.slice(0, 3).join(' | '));
  check('no script errors', pageErrors.length === 0, pageErrors.slice(0, 3).join(' | '));
  report.console = consoleLines.slice(0, 200);
} catch (error) {
  check('the run completed', false, error && error.stack ? error.stack.split('\n').slice(0, 3).join(' ') : error);
} finally {
  report.checks = results;
  fs.writeFileSync(path.join(artifacts, 'browser-report.json'), JSON.stringify(report, null, 2));
  if (browser) await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`first frame ${report.firstFrameMs} ms, ${report.rafPerSecond} rAF/s, ${report.gameFramesPerSecond} game frames/s`);
console.log(failed === 0 ? `all ${results.length} checks passed` : `${failed} of ${results.length} checks failed`);
process.exitCode = failed === 0 ? 0 : 1;
