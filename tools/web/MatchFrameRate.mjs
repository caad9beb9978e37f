// Frame rate of the web build in headless Chromium on a phone viewport (390 x 844 CSS pixels at pixel ratio 3):
// starts a match from the menu, lets play run for a while and counts the game's frames, once as the game draws and
// once with "?reference-render" (no shadow cache, levels of detail or culling), so the two rates stand side by
// side. Prints one JSON line per run and, last, the medians of both modes and their ratio.
//
// Where a frame goes: the page's own thread (the game's update and the issuing of its draw calls, smoothed by the
// game) and, where the system shows it (Linux /proc), the CPU time Chromium's GPU process spent per frame: in
// headless Chromium that is the software rasteriser drawing the WebGL commands, usually most of the frame.
//
// Before and after on a shared machine: --against DIR plays another build (an earlier site folder) in a second
// browser at the same time, same mode, same seconds, so both meet the same load; the summary then gives the
// medians of both builds and the rate of this one over the other's.
//
// usage: node MatchFrameRate.mjs --build DIR --node-modules DIR [--chromium PATH] [--seconds 20] [--runs 1]
//                                [--against DIR]
import { createRequire } from 'node:module';
import http from 'node:http';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
const buildDir = path.resolve(args.build ?? 'build/web');
const nodeModules = path.resolve(args['node-modules'] ?? 'build/tools/node_modules');
const chromiumPath = args.chromium ?? '/usr/bin/chromium';
const seconds = Number(args.seconds ?? 20);
const runs = Math.max(1, Number(args.runs ?? 1));
const require = createRequire(path.join(nodeModules, 'noop.js'));
const { chromium } = require('playwright-core');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const Types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json' };
const serve = (root) => new Promise((resolve) => {
  const s = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname)));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  s.listen(0, '127.0.0.1', () => resolve(s));
});
const builds = [buildDir, ...(args.against ? [path.resolve(args.against)] : [])];
const servers = await Promise.all(builds.map(serve));
const origins = servers.map((s) => `http://127.0.0.1:${s.address().port}`);
// The browsers of one measurement start counting together, once each is in play.
let inPlay = null;
const together = () => {
  if (!inPlay || inPlay.count === builds.length) {
    let release;
    inPlay = { count: 0, all: new Promise((r) => (release = r)) };
    inPlay.release = release;
  }
  if (++inPlay.count === builds.length) inPlay.release();
  return inPlay.all;
};
const flags = ['--no-first-run', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
               '--ignore-gpu-blocklist', '--use-gl=angle', '--use-angle=gl-egl'];
if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');

// CPU milliseconds so far of each kind of Chromium process started with this profile (browser, renderer,
// gpu-process, ...), or null where /proc is not there to read.
function processCpu(profile) {
  let entries;
  try {
    entries = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d));
  } catch {
    return null;
  }
  const msPerTick = 10; // USER_HZ is 100 on Linux
  const all = new Map();
  for (const pid of entries) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      // Chromium's helpers rewrite their command line as one string with spaces.
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ');
      all.set(pid, { parent: fields[1], ms: (Number(fields[11]) + Number(fields[12])) * msPerTick, command });
    } catch {
      // gone meanwhile
    }
  }
  // The browser names the profile; its helpers descend from it.
  const ours = new Set([...all].filter(([, p]) => p.command.includes(profile)).map(([pid]) => pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of all)
      if (!ours.has(pid) && ours.has(p.parent)) {
        ours.add(pid);
        grew = true;
      }
  }
  const out = {};
  for (const pid of ours) {
    const p = all.get(pid);
    const type = p.command.match(/--type=([\w-]+)/)?.[1] ?? 'browser';
    out[type] = (out[type] ?? 0) + p.ms;
  }
  return out;
}

async function run(query, origin) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dodgeball-rate-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, args: flags, viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    const state = async () => JSON.parse(await page.evaluate(() => window.Module.dodgeballState()));
    await page.goto(`${origin}/index.html${query}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.dodgeballPage && window.dodgeballPage.firstFrameMs !== null, null,
                               { timeout: 90000 });
    const cdp = await context.newCDPSession(page);
    const start = JSON.parse(await page.evaluate(() => window.Module.dodgeballElement('Start match')));
    const at = { x: start.x + start.width / 2, y: start.y + start.height / 2 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
    await sleep(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    for (let until = Date.now() + 120000; Date.now() < until;) {
      const s = await state();
      if (s.phase === 'Playing') break;
      await sleep(200);
    }
    const renderer = await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
    });
    // Not forever: a browser that never got into play fails its own run.
    await Promise.race([together(), sleep(180000)]);
    const before = await state();
    const cpuBefore = processCpu(profile);
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const after = await state();
    const cpuAfter = processCpu(profile);
    const elapsed = (Date.now() - t0) / 1000;
    const frames = after.frames - before.frames;
    const perFrame = (type) =>
      cpuBefore && cpuAfter && frames > 0 ? +(((cpuAfter[type] ?? 0) - (cpuBefore[type] ?? 0)) / frames).toFixed(1) : null;
    return { query: query || '(none)', phase: after.phase, seconds: +elapsed.toFixed(1),
             framesPerSecond: +(frames / elapsed).toFixed(2), frameMs: frames > 0 ? +(elapsed * 1000 / frames).toFixed(1) : null,
             updateMs: +after.updateMs.toFixed(2), submitMs: +after.renderMs.toFixed(2),
             gpuProcessCpuMsPerFrame: perFrame('gpu-process'), rendererCpuMsPerFrame: perFrame('renderer'),
             canvas: `${after.width}x${after.height}`, presentedDirectly: after.presentedDirectly ?? null, renderer };
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

const median = (values) => {
  const v = values.filter((x) => x !== null).sort((a, b) => a - b);
  if (v.length === 0) return null;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
try {
  // The two modes alternate, so a machine that gets busier meanwhile weighs on both alike.
  const queries = ['', '?reference-render'];
  const results = builds.map(() => ({ '': [], '?reference-render': [] }));
  for (let r = 0; r < runs; ++r)
    for (const query of queries) {
      const measured = await Promise.all(origins.map((origin) => run(query, origin)));
      measured.forEach((result, b) => {
        results[b][query].push(result);
        console.log(JSON.stringify(builds.length > 1 ? { build: builds[b], ...result } : result));
      });
    }
  const summary = (list) => ({
    framesPerSecond: median(list.map((x) => x.framesPerSecond)), frameMs: median(list.map((x) => x.frameMs)),
    updateMs: median(list.map((x) => x.updateMs)), submitMs: median(list.map((x) => x.submitMs)),
    gpuProcessCpuMsPerFrame: median(list.map((x) => x.gpuProcessCpuMsPerFrame)),
    rendererCpuMsPerFrame: median(list.map((x) => x.rendererCpuMsPerFrame)) });
  const ratio = (a, b) => (a && b ? +(a / b).toFixed(2) : null);
  const medians = results.map((r) => ({ game: summary(r['']), reference: summary(r['?reference-render']) }));
  const line = { runs, median: medians[0], ratio: ratio(medians[0].game.framesPerSecond, medians[0].reference.framesPerSecond) };
  if (builds.length > 1) {
    // Each pair was measured at the same time: the median of the per-pair rates is steadier than the rate of the
    // medians.
    const pairs = (query) => median(results[0][query].map((x, i) => ratio(x.framesPerSecond, results[1][query][i].framesPerSecond)));
    Object.assign(line, { against: builds[1], againstMedian: medians[1],
                          againstRatio: ratio(medians[1].game.framesPerSecond, medians[1].reference.framesPerSecond),
                          gameOverAgainst: pairs(''), referenceOverAgainst: pairs('?reference-render') });
  }
  console.log(JSON.stringify(line));
} finally {
  servers.forEach((s) => s.close());
}
