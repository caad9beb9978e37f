// Frame rate of the web build in headless Chromium on a phone viewport (390 x 844 CSS pixels at pixel ratio 3):
// starts a match from the menu, lets play run for a while and counts the game's frames, once as the game draws and
// once with "?reference-render" (no shadow cache, levels of detail or culling), so the two rates stand side by
// side. Prints one JSON line per run.
//
// usage: node MatchFrameRate.mjs --build DIR --node-modules DIR [--chromium PATH] [--seconds 20]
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
const require = createRequire(path.join(nodeModules, 'noop.js'));
const { chromium } = require('playwright-core');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const Types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json' };
const server = await new Promise((resolve) => {
  const s = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(buildDir, path.normalize(decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname)));
    if (!file.startsWith(buildDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': Types[path.extname(file)] ?? 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  s.listen(0, '127.0.0.1', () => resolve(s));
});
const origin = `http://127.0.0.1:${server.address().port}`;
const flags = ['--no-first-run', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
               '--ignore-gpu-blocklist', '--use-gl=angle', '--use-angle=gl-egl'];
if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');

async function run(query) {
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
    const before = await state();
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const after = await state();
    const elapsed = (Date.now() - t0) / 1000;
    return { query: query || '(none)', phase: after.phase, seconds: +elapsed.toFixed(1),
             framesPerSecond: +((after.frames - before.frames) / elapsed).toFixed(2),
             canvas: `${after.width}x${after.height}` };
  } finally {
    await context.close();
  }
}

try {
  for (const query of ['', '?reference-render']) console.log(JSON.stringify(await run(query)));
} finally {
  server.close();
}
