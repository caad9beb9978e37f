// End-to-end test of the web build in headless Chromium on a phone-sized touch viewport: the page loads, WebGL2
// draws the arena and HUD, touches reach the game, and, once the shell runs the game component, the Arabic menu
// starts a match on a tap, an upward swipe throws, a phone held sideways pauses it and the pause button pauses.
// Screenshots go to <build>/artifacts/ for people to look at; figures (time to first frame, frame rate, each
// stage's wall time) are printed and kept in <build>/artifacts/browser-report.json. Every step waits for the state
// it expects with a budget counted in the page's frames and game time, never for a fixed time, so a slow software
// renderer makes the run longer, not red.
//
// usage: node BrowserTest.mjs --build DIR --node-modules DIR [--chromium PATH] [--slowdown N] [--session-check PATH]
// (--slowdown N runs the page's main thread N times slower, as on a small, busy machine: the run takes longer and
// must still pass. --session-check names the native dodgeball-session-check, which records the replay the kept-replay
// check puts in local storage; without it that check is left out.)
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { checkContextLoss } from './ContextLossCheck.mjs';
import { checkSideways } from './SidewaysCheck.mjs';
import { checkKeptReplay } from './KeptReplayCheck.mjs';
import { execFileSync } from 'node:child_process';
import { startServer } from '../../app/web/StaticServer.mjs';
import { runLoadChecks } from './LoadChecks.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
const buildDir = path.resolve(args.build ?? 'build/web');
const nodeModules = path.resolve(args['node-modules'] ?? 'build/tools/node_modules');
const chromiumPath = args.chromium ?? '/usr/bin/chromium';
const slowdown = Number(args.slowdown ?? 1);
const sessionCheck = args['session-check'];
const artifacts = path.join(buildDir, 'artifacts');
const Viewport = { width: 390, height: 844 };
const PixelRatio = 3;
// The canvas holds the picture the game draws: the CSS size at the pixel ratio capped to 2, then scaled so that
// its short edge is at most 720 pixels, each side rounded to an even count (the phone profile's render size).
const Drawable = (() => {
  const w = Viewport.width * Math.min(PixelRatio, 2), h = Viewport.height * Math.min(PixelRatio, 2);
  const scale = Math.min(1, 720 / Math.min(w, h));
  const even = (v) => Math.max(2, 2 * Math.round(v / 2));
  return { width: even(w * scale), height: even(h * scale) };
})();

const siteDir = path.join(buildDir, 'site');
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

// --- The site, served on the loopback interface only by the project's own server (a static host's rules) -----------
const serve = (root) => startServer({ root });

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

// Where the run's time goes: each stage's wall time, printed as it ends and kept in the report, so a slow run
// shows which part grew.
const stageSeconds = {};
let stageName = null, stageFrom = Date.now();
function stage(name) {
  const now = Date.now();
  if (stageName !== null) {
    stageSeconds[stageName] = +((now - stageFrom) / 1000).toFixed(1);
    console.log(`time: ${stageName} took ${stageSeconds[stageName]} s`);
  }
  stageName = name, stageFrom = now;
}

const ArabicLetters = /[\u0600-\u06FF\uFB50-\uFDFF\uFE70-\uFEFF]/;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- The run -------------------------------------------------------------------------------------------------------
if (!fs.existsSync(path.join(buildDir, 'dodgeball.js'))) fatal(`no web build in ${buildDir} (run make web)`);
if (!fs.existsSync(chromiumPath)) fatal(`no Chromium at ${chromiumPath} (scripts/install-deps installs it)`);
fs.mkdirSync(artifacts, { recursive: true });
const server = await serve(siteDir);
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

// --- Waiting without trusting the clock ----------------------------------------------------------------------------
// A software renderer on a small, busy machine may draw a frame a second or slower, and the game clamps each
// frame's step, so game time can run slower than the wall clock. A wait therefore gives up only once the page has
// drawn `frames` frames, played `gameSeconds` of game time and `ms` have passed since it began (all three), or,
// whatever the page does, after `maxMs`, so that a hung page still ends with a message.
const DefaultBudget = { frames: 30, gameSeconds: 0, ms: 5000, maxMs: 180000 };
const LoadTimeoutMs = 300000;

let browser;
const report = { viewport: Viewport, devicePixelRatio: PixelRatio };
try {
  stage('browser start');
  const launched = await launch();
  browser = launched.context;
  const page = launched.page;
  // Screenshots and navigations wait for frames; a slow page gets the time it needs.
  page.setDefaultTimeout(LoadTimeoutMs);
  report.gl = launched.gl;
  report.renderer = launched.renderer;
  console.log(`WebGL2 through ${launched.gl}: ${launched.renderer}`);
  const consoleLines = [], pageErrors = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  const state = async () => JSON.parse(await page.evaluate(() => window.Module.dodgeballState()));
  const element = async (name) => JSON.parse(await page.evaluate((n) => window.Module.dodgeballElement(n), name));

  // A budget started now; expired(st) once it is spent, spent(st) describes how much went by.
  const budget = async (limits = {}) => {
    // A bare number is the least wall time to wait, the frames and game time still counting.
    const b = { ...DefaultBudget, ...(typeof limits === 'number' ? { ms: limits } : limits) };
    const began = Date.now(), first = await state();
    const frames = (st) => st.frames - first.frames;
    const game = (st) => (st.simulationTime ?? 0) - (first.simulationTime ?? 0);
    return {
      expired: (st) => Date.now() - began >= b.maxMs ||
        (Date.now() - began >= b.ms && frames(st) >= b.frames && (first.simulationTime === undefined || game(st) >= b.gameSeconds)),
      spent: (st) => `${Date.now() - began} ms, ${frames(st)} page frames` +
        (first.simulationTime !== undefined ? `, ${game(st).toFixed(2)} s of game time` : ''),
    };
  };
  // Polls until the predicate holds for what read() returns (the state by default); returns that value, or null
  // with the awaited condition, the last value seen and the budget spent in the failure's message.
  const until = async (predicate, limits = {}, read = null) => {
    const b = await budget(limits);
    for (;;) {
      const st = await state();
      const value = read ? await read() : st;
      if (predicate(value, st)) return { value };
      if (b.expired(st)) return { value: null, detail: `saw ${JSON.stringify(value)} after ${b.spent(st)}` };
      await sleep(100);
    }
  };
  const waitFor = async (what, predicate, limits = {}, read = null) => {
    const r = await until(predicate, limits, read);
    check(what, r.value !== null, r.value !== null ? '' : `awaited: ${what}; ${r.detail}`);
    return r.value;
  };
  // The page draws n more frames: time for an effect to show, however slowly it draws.
  const frames = async (n) => {
    const from = (await state()).frames;
    const r = await until((st) => st.frames >= from + n, { frames: Infinity });
    if (r.value === null) check(`${n} more frames are drawn`, false, r.detail);
    return r.value ?? (await state());
  };
  const shot = async (name) => {
    const file = path.join(artifacts, name);
    const png = await page.screenshot({ path: file });
    return pictureStats(png);
  };
  const cdp = await browser.newCDPSession(page);
  if (slowdown > 1) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
    report.slowdown = slowdown;
    console.log(`note: the page's main thread runs ${slowdown} times slower`);
  }
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y]) => ({ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 })) });
  // A swipe as the page's own touch events, all dispatched in one go with the page's clock running between them:
  // no frame can come between its events, so the stroke takes the same short time however slowly the page draws
  // (Chromium holds trusted touch moves back to the next animation frame, and at a software renderer's few frames
  // a second a stroke sent that way would outlast the swipe surface's 0.8 s limit). Returns the stroke's duration.
  const swipe = (x0, y0, x1, y1, steps = 2, gapMs = 10) => page.evaluate(({ x0, y0, x1, y1, steps, gapMs }) => {
    const canvas = document.getElementById('canvas');
    const point = (x, y) => new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x, pageY: y,
                                        screenX: x, screenY: y, radiusX: 4, radiusY: 4, force: 1 });
    const fire = (type, t, down) => canvas.dispatchEvent(new TouchEvent(type, {
      bubbles: true, cancelable: true, touches: down ? [t] : [], targetTouches: down ? [t] : [], changedTouches: [t] }));
    const pass = (ms) => { const end = performance.now() + ms; while (performance.now() < end); };
    const began = performance.now();
    fire('touchstart', point(x0, y0), true);
    for (let i = 1; i <= steps; i++) {
      pass(gapMs);
      fire('touchmove', point(x0 + ((x1 - x0) * i) / steps, y0 + ((y1 - y0) * i) / steps), true);
    }
    pass(gapMs);
    fire('touchend', point(x1, y1), false);
    return Math.round(performance.now() - began);
  }, { x0, y0, x1, y1, steps, gapMs });
  // A tap through the browser's own input path (a trusted touch: it may start the sound). HUD buttons act on the
  // way down, so nothing about it is timed; callers wait for its effect in the state.
  const tap = async (x, y) => {
    await touch('touchStart', [[x, y]]);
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
  const firstFrameOrFatal = () => page.waitForFunction(() => window.dodgeballPage && (window.dodgeballPage.firstFrameMs !== null ||
                                                                                     window.dodgeballPage.fatal !== null),
                                                       null, { timeout: LoadTimeoutMs, polling: 250 });

  // 1. Loading: the page, the WebGL2 probe, the module and the first frame.
  stage('first load');
  const t0 = Date.now();
  await page.goto(`${origin}/index.html`, { waitUntil: 'load' });
  const webgl2 = await page.evaluate(() => window.dodgeballPage && window.dodgeballPage.webgl2);
  check('the browser offers WebGL2', webgl2 === true);
  await firstFrameOrFatal();
  const pageState = await page.evaluate(() => window.dodgeballPage);
  check('the game started without a fatal error', pageState.fatal === null, pageState.fatal ?? '');
  report.firstFrameMs = Math.round(pageState.firstFrameMs);
  report.loadWallMs = Date.now() - t0;
  check('first frame drawn', pageState.firstFrameMs > 0, `${report.firstFrameMs} ms after the page script ran`);
  const loadingHidden = await page.evaluate(() => document.getElementById('loading').hidden &&
                                                  document.getElementById('message').hidden);
  check('the loading bar gave way to the game', loadingHidden);

  stage('screen and frame rate');
  // 2. The screen: the canvas fills the phone's viewport, drawn at the picture's size, with a safe area; the frame
  // is resolved straight onto it.
  const fills = (st) => Math.abs(st.cssWidth - Viewport.width) < 1 && Math.abs(st.cssHeight - Viewport.height) < 1;
  const drawable = (st) => st.devicePixelRatio === PixelRatio && st.width === Drawable.width &&
                           st.height === Drawable.height;
  let s = await waitFor('the canvas settles at the viewport and its pixel ratio',
                        (st) => st.frames >= 3 && fills(st) && drawable(st) && st.uiVertices > 0);
  s ??= await state();
  check('canvas fills the viewport', fills(s), `${s.cssWidth}x${s.cssHeight} CSS px`);
  check('drawable follows the pixel ratio', drawable(s),
        `${s.width}x${s.height} at DPR ${s.devicePixelRatio}, expected ${Drawable.width}x${Drawable.height}`);
  check('the frame is resolved onto the canvas', s.presentedDirectly === true, `presentedDirectly ${s.presentedDirectly}`);
  check('the HUD draws', s.uiVertices > 0, `${s.uiVertices} UI vertices`);
  check('preferences come from local storage', s.preferences && s.preferences.difficulty === 0 && s.preferences.sound === 0 &&
        s.preferences.haptics === 1, JSON.stringify(s.preferences));
  const scrollable = await page.evaluate(() => ({ x: document.documentElement.scrollWidth - innerWidth,
                                                  y: document.documentElement.scrollHeight - innerHeight }));
  check('the page cannot scroll', scrollable.x <= 0 && scrollable.y <= 0, JSON.stringify(scrollable));

  // Frame rate: requestAnimationFrame callbacks and the game's own frames over at least three seconds and at least
  // a few game frames, however long those take.
  const rate = await page.evaluate(({ minMs, minFrames, maxMs }) => new Promise((resolve) => {
    const gameFrames = () => JSON.parse(window.Module.dodgeballState()).frames;
    const start = performance.now(), framesBefore = gameFrames();
    let n = 0;
    const step = () => {
      n++;
      const ms = performance.now() - start, frames = gameFrames() - framesBefore;
      if ((ms >= minMs && frames >= minFrames) || ms >= maxMs) resolve({ n, ms, frames });
      else requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  }), { minMs: 3000, minFrames: 5, maxMs: DefaultBudget.maxMs });
  report.rafPerSecond = +(rate.n * 1000 / rate.ms).toFixed(1);
  report.gameFramesPerSecond = +(rate.frames * 1000 / rate.ms).toFixed(1);
  check('the game keeps drawing', rate.frames >= 5,
        `awaited 5 game frames; saw ${rate.frames} in ${Math.round(rate.ms)} ms: ${report.gameFramesPerSecond} game frames/s, ${report.rafPerSecond} rAF/s`);

  const first = await shot('01-loaded.png');
  report.loadedPicture = first;
  check('the canvas shows a picture, not a clear colour', first.colours > 40 && first.drawnShare > 0.25,
        `${first.colours} colours, ${(first.drawnShare * 100).toFixed(0)}% drawn`);

  stage('touch and sound');
  // 3. A touch reaches the game, in drawable pixels at the right place.
  // Headless Chromium lets pages play sound untouched, so suspend the sound as a phone's browser would have.
  await page.evaluate(() => window.Module.dodgeballAudio && window.Module.dodgeballAudio.context.suspend());
  await waitFor('the sound can be suspended', (st) => st.audio === 'suspended');
  const probe = [120, 700];
  s = await state();
  const downs = s.pointerDowns, ups = s.pointerUps;
  await tap(probe[0], probe[1]);
  s = await waitFor('the touch reached the game', (st) => st.pointerDowns > downs && st.pointerUps > ups);
  if (s) check('the touch landed where the finger was', Math.abs(s.lastPointer[0] - probe[0] * s.width / s.cssWidth) < 2 &&
               Math.abs(s.lastPointer[1] - probe[1] * s.height / s.cssHeight) < 2, `at ${s.lastPointer}`);
  s = await waitFor('a touch starts the sound', (st) => st.audio === 'running');
  report.audio = s ? `${s.audio} at ${s.audioRate} Hz` : 'not running';

  stage('menu and match start');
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
      s = await waitFor('a tap on the start button begins a match', (st) => st.session === 'Match');
      // The countdown runs in game time: a budget of game seconds, whatever the frame rate.
      if (s) s = await waitFor('play starts after the ready countdown', (st) => st.phase === 'Playing', { gameSeconds: 30, ms: 30000 });
      report.matchPicture = await shot('03-match.png');
      check('the match shows the court and its athletes', report.matchPicture.colours > 200 &&
            report.matchPicture.drawnShare > 0.8, JSON.stringify(report.matchPicture));
    }

    // A throw needs an activated ball in the controlled athlete's hands: after the opening rush, switch to a
    // teammate who holds a ball, and walk him back behind the attack line with the stick (held down) until the ball
    // activates. The swipe surface is the whole screen under the controls.
    stage('walk and throw');
    if (s && s.phase === 'Playing') {
      const walk = await budget({ frames: 0, gameSeconds: 60, ms: 60000, maxMs: 400000 });
      let stickHeld = false;
      const releaseStick = async () => {
        if (stickHeld) await touch('touchEnd', []);
        stickHeld = false;
      };
      for (;;) {
        s = await state();
        if (s.controlledBallActive || s.session !== 'Match' || walk.expired(s)) break;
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
          await sleep(100);
        } else {
          await releaseStick();
          if ((s.blueReadyHolders || s.blueHolders) !== 0) {
            const e = await element('Switch teammate');
            if (e.found && e.active) {
              const was = s.controlledIndex;
              await tap(e.x + e.width / 2, e.y + e.height / 2);
              // The switch shows within a few frames; the loop looks again either way.
              await until((st) => st.controlledIndex !== was, { frames: 5, ms: 0 });
            }
          } else await sleep(100);
        }
      }
      const walked = walk.spent(s);
      await releaseStick();
      s = await waitFor('the controlled athlete holds an activated ball', (st) => st.controlledBallActive,
                        { frames: 5, ms: 0 });
      if (!s) console.log(`note: the walk behind the attack line gave up after ${walked}`);
      if (s) {
        const throws = s.throwsMade;
        report.swipeMs = await swipe(Viewport.width / 2, Viewport.height * 0.74, Viewport.width / 2 + 12, Viewport.height * 0.46);
        check('the whole stroke fits in the swipe time limit', report.swipeMs < 800, `${report.swipeMs} ms`);
        s = await waitFor('a swipe up throws a ball', (st) => st.throwsMade > throws, { gameSeconds: 5 });
        if (s) check('one swipe makes one throw', s.throwsMade === throws + 1, `${throws} -> ${s.throwsMade}`);
        await frames(3);
        report.throwPicture = await shot('04-throw.png');
      }
    }

    stage('sideways');
    if ((await state()).session === 'Match') await checkSideways({ page, state, waitFor, check, artifacts, Viewport });

    stage('context loss');
    if ((await state()).session === 'Match')
      report.contextLoss = await checkContextLoss({ page, state, element, tapElement, waitFor, check, shot, consoleLines });

    stage('pause');
    if (await tapElement('Pause')) {
      s = await waitFor('the pause button pauses', (st) => st.paused);
      if (s) {
        const pauseCard = await element('Pause card');
        check('the pause card shows', pauseCard.found && pauseCard.active, JSON.stringify(pauseCard));
        check('the pause card is in Arabic', ArabicLetters.test(pauseCard.text ?? ''), pauseCard.text);
        // From the frame after the pause on, frames go on and game time stands still.
        const paused = await frames(1);
        const later = await frames(10);
        check('the match stays paused while frames go on', later.paused && later.frames >= paused.frames + 10 &&
              later.simulationTime === paused.simulationTime && later.throwsMade === paused.throwsMade,
              `frames ${paused.frames} -> ${later.frames}, game time ${paused.simulationTime} -> ${later.simulationTime}, ` +
              `throws ${paused.throwsMade} -> ${later.throwsMade}, paused ${later.paused}`);
        report.pausedPicture = await shot('05-paused.png');
        // The sound switch on the pause card is a stored preference: it must reach local storage.
        if (await tapElement('Sound preference')) {
          await waitFor('the sound switch is kept in local storage', (stored) => stored && stored['dodgeball.sound'] === 1,
                        {}, storedPreferences);
        }
        if (await tapElement('Resume')) await waitFor('resume ends the pause', (st) => !st.paused);
      }
    }

    // A later visit finds the preference again.
    stage('reload');
    await page.reload({ waitUntil: 'load' });
    await firstFrameOrFatal();
    const reloaded = await page.evaluate(() => window.dodgeballPage.fatal);
    check('the game starts again after a reload', reloaded === null, reloaded ?? '');
    s = await state();
    check('the stored sound choice survives a reload', s.preferences.sound === 1, JSON.stringify(s.preferences));

    stage('kept replay');
    if (sessionCheck) {
      const replayFile = path.join(artifacts, 'kept.replay');
      execFileSync(sessionCheck, ['--record-match', replayFile, '--thumb', 'steady'], { stdio: 'ignore' });
      const reloadPage = async () => {
        await page.reload({ waitUntil: 'load' });
        await firstFrameOrFatal();
      };
      report.keptReplay = await checkKeptReplay({ page, replayFile, state, element, tapElement, waitFor, frames, check,
                                                  shot, reloadPage });
    } else console.log('note: no --session-check given; the kept-replay check is left out');
  }

  // The game in the first tab ends before the load timings: its software-rendered match would otherwise share the
  // cores with every load measured (a phone runs one game at a time).
  await page.close();
  await runLoadChecks({ chromium, contextOptions: contextOptions(GlChoices.find((c) => c.name === report.gl).args),
                        siteDir, profile, artifacts, check, report, stage });
  stage(null);

  const glErrors = consoleLines.filter((l) => /webgl|GL_INVALID|GL ERROR/i.test(l));
  check('no WebGL errors on the console', glErrors.length === 0, glErrors.slice(0, 3).join(' | '));
  check('no script errors', pageErrors.length === 0, pageErrors.slice(0, 3).join(' | '));
  report.console = consoleLines.slice(0, 200);
} catch (error) {
  check('the run completed', false, error && error.stack ? error.stack.split('\n').slice(0, 3).join(' ') : error);
} finally {
  report.checks = results;
  report.stageSeconds = stageSeconds;
  fs.writeFileSync(path.join(artifacts, 'browser-report.json'), JSON.stringify(report, null, 2));
  if (browser) await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
console.log(`first frame ${report.firstFrameMs} ms, ${report.rafPerSecond} rAF/s, ${report.gameFramesPerSecond} game frames/s`);
console.log(failed === 0 ? `all ${results.length} checks passed` : `${failed} of ${results.length} checks failed`);
process.exitCode = failed === 0 ? 0 : 1;
