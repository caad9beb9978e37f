// The web game as a phone on a mobile network meets it: what the server sends (compressed, cacheable, the right
// types), cold loads on an emulated 4G link, the repeat visit from the service worker on the loopback and
// offline, the manifest and its icons, failed and cut-short downloads, a stale cache left by an older version,
// and a quiet console. Timings are measured and reported, never demanded: a slow machine must not fail them.
// Screenshots go to the artifacts folder. (The sideways phone is checked in the browser test's own match.)
import fs from 'node:fs';
import path from 'node:path';
import { startServer } from '../../app/web/StaticServer.mjs';

// The emulated phone network: 9 Mbit/s down, 60 ms round trip.
export const Network4G = { offline: false, latency: 60, downloadThroughput: (9e6 / 8), uploadThroughput: (3e6 / 8) };
const ColdLoads = 3;
const LoadDeadlineMs = 90000; // software rendering on a small machine is slow; this only catches a hang
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (values) => {
  const v = values.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  return v.length ? v[Math.floor(v.length / 2)] : null;
};

// Waits for a condition in the page, polled; returns its value or null at the deadline.
async function until(page, fn, arg, timeoutMs = LoadDeadlineMs) {
  try {
    const handle = await page.waitForFunction(fn, arg, { timeout: timeoutMs, polling: 50 });
    return await handle.jsonValue();
  } catch {
    return null;
  }
}

// In-page: the time since navigation at which the main menu's start button is on screen and active, once.
const MenuReady = () => {
  const M = window.Module;
  if (!M || !M._dodgeball_element_json || !window.dodgeballPage || window.dodgeballPage.firstFrameAt === null) return false;
  const start = JSON.parse(M.dodgeballElement('Start match'));
  if (!(start.found && start.active && start.width > 0)) return false;
  if (!window.dodgeballMenuAt) window.dodgeballMenuAt = performance.now();
  return { firstFrameAt: window.dodgeballPage.firstFrameAt, menuAt: window.dodgeballMenuAt };
};
export async function runLoadChecks({ chromium, contextOptions, siteDir, profile, artifacts, check, report,
                                      stage = () => {} }) {
  const sent = [];
  const server = await startServer({ root: siteDir, onSent: (r) => sent.push(r) });
  const origin = `http://127.0.0.1:${server.address().port}`;
  const load = (report.load = {});
  // One browser for the checks: each opens a context of its own (its own storage, caches and service workers, as a
  // fresh profile has) instead of starting a browser, which costs seconds on a small machine. Only a check that
  // needs other browser flags (the app window) starts a browser of its own.
  const { executablePath, headless, args } = contextOptions;
  let browser = null;
  const open = async (options = contextOptions) => {
    let context;
    if (options.args === args) {
      browser ??= await chromium.launch({ executablePath, headless, args });
      const own = { ...options };
      for (const key of ['executablePath', 'headless', 'args']) delete own[key];
      context = await browser.newContext(own);
    } else {
      context = await chromium.launchPersistentContext(fs.mkdtempSync(path.join(profile, 'load-')), options);
    }
    const page = context.pages()[0] ?? (await context.newPage());
    const consoleLines = [];
    page.on('console', (m) => consoleLines.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => consoleLines.push({ type: 'pageerror', text: String(e) }));
    return { context, page, consoleLines };
  };

  try {
    stage('served files');
    // 1. What the server sends: each file's encoding, type and cache rule, and the bytes of a whole first visit.
    const site = fs.readdirSync(siteDir);
    const versionedNames = site.filter((n) => /\.[0-9a-f]{10}\.(js|wasm|data)$/.test(n));
    const headersOf = async (name, acceptEncoding) => {
      const r = await fetch(`${origin}/${name}`, { headers: { 'Accept-Encoding': acceptEncoding } });
      await r.arrayBuffer();
      return { status: r.status, type: r.headers.get('content-type'), encoding: r.headers.get('content-encoding'),
               cache: r.headers.get('cache-control'), vary: r.headers.get('vary'), length: +r.headers.get('content-length') };
    };
    const rules = [];
    for (const name of [...versionedNames, 'index.html', 'sw.js', 'manifest.webmanifest']) {
      const br = await headersOf(name, 'gzip, deflate, br');
      const gz = await headersOf(name, 'gzip;q=1, br;q=0');
      const plain = await headersOf(name, 'identity');
      const size = fs.statSync(path.join(siteDir, name)).size;
      const versioned = versionedNames.includes(name);
      rules.push({ name, size, br: br.length, gzip: gz.length, type: br.type, cache: br.cache });
      check(`${name} is sent as brotli, gzip or plain as accepted`, br.status === 200 && br.encoding === 'br' &&
            gz.encoding === 'gzip' && plain.encoding === null && plain.length === size && br.length < size &&
            br.vary === 'Accept-Encoding', `${size} B plain, ${br.length} B brotli, ${gz.length} B gzip`);
      check(`${name} has its cache rule`, versioned ? /immutable/.test(br.cache) && /max-age=31536000/.test(br.cache)
                                                    : br.cache === 'no-cache', br.cache);
    }
    const wasmType = (await headersOf(versionedNames.find((n) => n.endsWith('.wasm')), 'br')).type;
    check('the module is served as application/wasm', wasmType === 'application/wasm', wasmType);
    check('the manifest is served as application/manifest+json', /^application\/manifest\+json/.test(rules.find((r) => r.name === 'manifest.webmanifest').type));
    check('nothing outside the site is served', (await fetch(`${origin}/..%2fCMakeCache.txt`)).status === 404);
    load.files = rules;

    stage('cold loads');
    // 2. Cold loads on emulated 4G, each in a fresh profile: first frame and interactive menu from the start of
    //    navigation, and every byte the server sent until the service worker has cached the version.
    const cold = [];
    let keep = null;
    for (let i = 0; i < ColdLoads; i++) {
      const run = await open();
      const cdp = await run.context.newCDPSession(run.page);
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', Network4G);
      sent.length = 0;
      await run.page.goto(`${origin}/`, { waitUntil: 'commit' });
      const ready = await until(run.page, MenuReady, null);
      // The menu comes first; the whole arena (the crowd seated) follows behind it a dozen frames later.
      const sceneAt = ready ? await until(run.page, () => JSON.parse(window.Module.dodgeballState()).sceneShown &&
                                                          Math.round(performance.now()), null) : null;
      const fatal = await run.page.evaluate(() => window.dodgeballPage && window.dodgeballPage.fatal);
      const worker = await until(run.page, () => window.dodgeballPage && ['activated', 'unavailable', 'redundant',
        'unsupported'].includes(window.dodgeballPage.worker) && window.dodgeballPage.worker, null, 60000);
      await sleep(300); // lets the last response of the worker's install finish on the server's side
      const bytes = sent.filter((r) => r.status === 200).reduce((sum, r) => sum + r.bytes, 0);
      const timings = await run.page.evaluate(() => window.dodgeballPage && window.dodgeballPage.timings);
      const result = { firstFrameMs: ready ? Math.round(ready.firstFrameAt) : null, menuMs: ready ? Math.round(ready.menuAt) : null,
                       sceneMs: sceneAt, bytes, timings, requests: sent.map((r) => `${r.status} ${r.path} ${r.encoding ?? 'plain'} ${r.bytes}`), worker };
      cold.push(result);
      console.log(`cold load ${i + 1} on 4G: first frame ${result.firstFrameMs} ms, menu ${result.menuMs} ms, ` +
                  `whole arena ${result.sceneMs} ms, ` +
                  `${(bytes / 1e6).toFixed(3)} MB sent, service worker ${worker}; stages ${JSON.stringify(timings)}`);
      check(`cold load ${i + 1} on 4G reaches the menu`, ready && !fatal, fatal ?? '');
      check(`cold load ${i + 1}: the whole arena follows the menu`, sceneAt !== null);
      check(`cold load ${i + 1}: the service worker takes the version`, worker === 'activated', worker);
      if (i === 0) {
        const warnings = run.consoleLines.filter((l) => ['warning', 'error', 'pageerror'].includes(l.type));
        check('a clean load prints no console warning or error', warnings.length === 0,
              warnings.slice(0, 4).map((l) => `${l.type}: ${l.text}`).join(' | '));
        check('nothing about Android on the console', !run.consoleLines.some((l) => /android/i.test(l.text)));
        const audioPath = await until(run.page, () => window.Module.dodgeballAudio && window.Module.dodgeballAudio.path, null, 15000);
        check('the sound goes through an AudioWorklet', audioPath === 'audio-worklet', audioPath);
        load.consoleOfFirstLoad = run.consoleLines.map((l) => `${l.type}: ${l.text}`);
        const big = sent.filter((r) => /\.(js|wasm|data)$/.test(r.path) && r.status === 200);
        check('the first visit downloads every big file compressed, once', big.length > 0 &&
              big.every((r) => r.encoding === 'br') && new Set(big.map((r) => r.path)).size === big.length,
              big.map((r) => `${r.path} ${r.encoding}`).join(', '));
      }
      await cdp.detach();
      if (i === ColdLoads - 1) keep = run;
      else await run.context.close();
    }
    load.cold = cold;
    load.firstFrameMedianMs = median(cold.map((c) => c.firstFrameMs));
    load.menuMedianMs = median(cold.map((c) => c.menuMs));
    load.sceneMedianMs = median(cold.map((c) => c.sceneMs));
    load.firstVisitBytesMedian = median(cold.map((c) => c.bytes));

    stage('repeat visits');
    // 3. Repeat visits from the service worker in the last profile: on the loopback, then with the network off.
    const repeat = [], offline = [];
    if (keep) {
      const { context } = keep;
      let page = keep.page;
      for (const [list, label, offlineMode] of [[repeat, 'loopback', false], [offline, 'offline', true]]) {
        await context.setOffline(offlineMode);
        for (let i = 0; i < ColdLoads; i++) {
          // A returning player opens the game afresh: a new tab, the previous one closed.
          const previous = page;
          page = await context.newPage();
          await previous.close();
          await sleep(500); // lets the closed game's renderer wind down, as it long has for a returning player
          sent.length = 0;
          await page.goto(`${origin}/`, { waitUntil: 'commit' }).catch(() => {});
          const ready = await until(page, MenuReady, null);
          const fromNetwork = sent.filter((r) => /\.(js|wasm|data)$/.test(r.path)).length;
          list.push(ready ? Math.round(ready.menuAt) : null);
          (load.repeatStages ??= []).push({ label, stages: await page.evaluate(() => window.dodgeballPage && window.dodgeballPage.timings) });
          check(`repeat visit ${i + 1} (${label}) reaches the menu from the service worker`, ready && fromNetwork === 0,
                ready ? `${Math.round(ready.menuAt)} ms, ${fromNetwork} module files from the network` : 'no menu');
        }
      }
      await context.setOffline(false);
      load.repeatMenuMs = repeat;
      load.offlineMenuMs = offline;
      load.repeatMenuMedianMs = median(repeat);
      load.offlineMenuMedianMs = median(offline);

      stage('manifest');
      // 4. The manifest parses, says what an installed game needs, and its icons load at their sizes.
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel="manifest"]');
        const r = await fetch(link.href);
        const json = await r.json();
        const icons = [];
        for (const icon of json.icons ?? []) {
          const img = new Image();
          img.src = new URL(icon.src, link.href).href;
          try {
            await img.decode();
            icons.push({ sizes: icon.sizes, width: img.naturalWidth, height: img.naturalHeight });
          } catch {
            icons.push({ sizes: icon.sizes, width: 0, height: 0 });
          }
        }
        return { json, icons };
      });
      const m = manifest.json;
      check('the manifest names the game, standalone and upright', m.name && m.short_name && m.display === 'standalone' &&
            m.orientation === 'portrait' && /^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color) &&
            m.start_url, JSON.stringify({ name: m.name, short_name: m.short_name, display: m.display, orientation: m.orientation }));
      for (const size of [192, 512])
        check(`the ${size} px icon loads`, manifest.icons.some((i) => i.sizes === `${size}x${size}` && i.width === size && i.height === size),
              JSON.stringify(manifest.icons));

      await context.close();
    }

    stage('installed app');
    // 6. The installed game opens in a window of its own (display-mode standalone, as an app window shows it).
    {
      // (Chromium's mobile emulation would turn the app window back into a browser tab; touch and the pixel
      // ratio stay.)
      const run = await open({ ...contextOptions, isMobile: false, args: [...contextOptions.args, `--app=${origin}/`] });
      const app = run.context.pages().find((p) => p.url().startsWith(origin)) ?? run.page;
      if (!app.url().startsWith(origin)) await app.goto(`${origin}/`);
      const ready = await until(app, MenuReady, null);
      const shown = await app.evaluate(() => ({ standalone: matchMedia('(display-mode: standalone)').matches,
                                                 width: innerWidth, height: innerHeight,
                                                 stage: document.getElementById('stage').getBoundingClientRect().toJSON() }));
      check('as an installed app (standalone display) the game fills its window and reaches the menu',
            ready && shown.standalone && Math.abs(shown.stage.width - shown.width) < 1 && Math.abs(shown.stage.height - shown.height) < 1,
            JSON.stringify(shown));
      await app.screenshot({ path: path.join(artifacts, '11-standalone.png') });
      await run.context.close();
    }

    stage('stale cache, small storage');
    // 7. A stale cache in a fresh profile, then a first visit: the new worker drops it on taking over.
    {
      const run = await open();
      await run.page.goto(`${origin}/manifest.webmanifest`);
      await run.page.evaluate(async () => (await caches.open('dodgeball-0123456789')).put('index.html', new Response('old')));
      await run.page.goto(`${origin}/`);
      await until(run.page, () => window.dodgeballPage && window.dodgeballPage.worker === 'activated', null, LoadDeadlineMs);
      const keys = await until(run.page, async () => {
        const k = await caches.keys();
        return k.length === 1 && k;
      }, null, 15000);
      check('a worker that finds files of another version drops that cache', keys && keys[0].startsWith('dodgeball-') &&
            keys[0] !== 'dodgeball-0123456789', JSON.stringify(keys ?? (await run.page.evaluate(() => caches.keys()))));
      await run.context.close();
    }

    // 7b. Storage too small for the version: the worker installs without a cache and the game comes from the
    //     network, on this visit and the next.
    {
      const run = await open();
      const cdp = await run.context.newCDPSession(run.page);
      let quota = 'set';
      try {
        await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 64 * 1024 });
      } catch (error) {
        quota = `not available: ${error.message}`;
      }
      if (quota === 'set') {
        await run.page.goto(`${origin}/`);
        const worker = await until(run.page, () => window.dodgeballPage && ['activated', 'redundant', 'unavailable']
          .includes(window.dodgeballPage.worker) && window.dodgeballPage.worker, null, LoadDeadlineMs);
        const keys = await run.page.evaluate(() => caches.keys());
        await run.page.reload();
        const again = await until(run.page, MenuReady, null);
        check('with storage too small for the version, the game loads from the network, again and again',
              worker === 'activated' && keys.length === 0 && again, `worker ${worker}, caches ${JSON.stringify(keys)}`);
      } else {
        console.log(`note: the storage quota check is skipped (${quota})`);
      }
      await cdp.detach();
      await run.context.close();
    }

    stage('failed downloads');
    // 8. Failed and cut-short downloads show a message with a retry button, never a blank page; retry recovers.
    const faults = [
      { name: 'a failed download of the assets', pattern: /\.data$/, act: (route) => route.abort('failed') },
      // A complete response with half the file, as a broken proxy or an interrupted cache would deliver it.
      { name: 'a cut-short download of the assets', pattern: /\.data$/,
        act: async (route) => {
          const response = await route.fetch();
          const body = await response.body();
          await route.fulfill({ status: 200, contentType: 'application/octet-stream', body: body.subarray(0, body.length >> 1) });
        } },
      { name: 'a failed download of the module', pattern: /dodgeball\.[0-9a-f]+\.wasm$/, act: (route) => route.abort('failed') },
    ];
    for (const fault of faults) {
      const run = await open();
      let broken = true;
      await run.page.route(fault.pattern, (route) => (broken ? fault.act(route) : route.continue()));
      await run.page.goto(`${origin}/`);
      const shown = await until(run.page, () => {
        const message = document.getElementById('message');
        const button = document.getElementById('message-reload');
        return !message.hidden && !button.hidden && getComputedStyle(message).display !== 'none' &&
          document.getElementById('message-title').textContent.length > 0 && window.dodgeballPage.fatal;
      }, null, 45000);
      check(`${fault.name} shows a message with a retry button`, shown, shown ?? '');
      if (fault === faults[1]) await run.page.screenshot({ path: path.join(artifacts, '12-download-failed.png') });
      broken = false;
      if (shown) {
        await run.page.click('#message-reload');
        const recovered = await until(run.page, () => window.dodgeballPage && window.dodgeballPage.firstFrameMs !== null &&
                                                     window.dodgeballPage.fatal === null, null, LoadDeadlineMs);
        check(`after ${fault.name}, retry loads the game`, recovered);
      }
      await run.context.close();
    }

    stage('no WebGL2 context');
    // 8b. A browser that knows WebGL2 but cannot make its context (a blocked GPU): the page says so and the game
    //     never starts.
    {
      const run = await open();
      await run.page.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      });
      await run.page.goto(`${origin}/`);
      const told = await until(run.page, () => window.dodgeballPage && window.dodgeballPage.webgl2 === false &&
        !document.getElementById('message').hidden && /WebGL2/.test(document.getElementById('message-latin').textContent),
      null, 45000);
      await sleep(500); // time the module would have taken to start from the loopback
      const started = await run.page.evaluate(() => !!(window.Module && window.Module._dodgeball_state_json));
      check('without a WebGL2 context the page says so and the game does not start', told && !started,
            JSON.stringify({ told, started }));
      await run.context.close();
    }

    stage('desktop');
    // 9. A desktop browser: no touch, a wide window; the centred portrait strip stays and nothing covers it.
    {
      const desktop = { ...contextOptions, viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, isMobile: false,
                        hasTouch: false, userAgent: undefined };
      const run = await open(desktop);
      await run.page.goto(`${origin}/`);
      const ready = await until(run.page, MenuReady, null);
      const layout = await run.page.evaluate(() => ({
        turn: getComputedStyle(document.getElementById('turn')).display,
        stage: document.getElementById('stage').getBoundingClientRect().toJSON(),
        sideways: JSON.parse(window.Module.dodgeballState()).sideways,
      }));
      check('on a desktop the portrait strip stays, uncovered', ready && layout.turn === 'none' && !layout.sideways &&
            Math.abs(layout.stage.width - 720 * 0.5625) < 2 && Math.abs(layout.stage.x + layout.stage.width / 2 - 640) < 2,
            JSON.stringify(layout));
      await run.page.screenshot({ path: path.join(artifacts, '13-desktop.png') });
      await run.context.close();
    }
  } finally {
    if (browser) await browser.close();
    server.close();
  }

  const mb = (b) => (b === null ? 'n/a' : `${(b / 1e6).toFixed(3)} MB`);
  const ms = (v) => (v === null || v === undefined ? 'n/a' : `${v} ms`);
  const lines = [
    `first visit on the wire (median of ${ColdLoads}): ${mb(load.firstVisitBytesMedian)} (target 1.0 MB)`,
    `first game frame on 4G (median): ${ms(load.firstFrameMedianMs)} (target 3000 ms)`,
    `interactive menu on 4G (median): ${ms(load.menuMedianMs)} (target 3200 ms)`,
    `whole arena behind the menu on 4G (median): ${ms(load.sceneMedianMs)}`,
    `repeat visit from the service worker, loopback (median): ${ms(load.repeatMenuMedianMs)} (target 1000 ms)`,
    `repeat visit from the service worker, offline (median): ${ms(load.offlineMenuMedianMs)} (target 1000 ms)`,
  ];
  load.summary = lines;
  for (const line of lines) console.log(line);
}
