// The offline game: on install, caches the page and every file of this version under the version's name; serves
// them from that cache only (so one page never mixes two versions' files), the network for anything else.
// A new version installs beside the running one and takes over on the next visit (or as soon as the running page
// has everything it needs, when that page says so); on taking over it drops every older version's cache.
// The build writes the version and the file names in.
'use strict';
const Version = 'unversioned';
const VersionedFiles = [];
const Prefix = 'dodgeball-';
const CacheName = Prefix + Version;
const Page = 'index.html';

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CacheName);
    try {
      // The page must be this version's page: a host that already moved on would otherwise pair a newer page
      // with these files. Failing the install leaves the next visit to try the newer worker.
      const page = await fetch(new Request(Page, { cache: 'no-cache' }));
      if (!page.ok) throw new Error(`${Page}: HTTP ${page.status}`);
      const text = await page.clone().text();
      if (!text.includes(`<meta name="dodgeball-version" content="${Version}">`))
        throw new Error(`${Page} is not version ${Version}`);
      await cache.addAll(VersionedFiles);
      await cache.put(Page, page);
    } catch (error) {
      await caches.delete(CacheName);
      // Out of storage: install without a cache, so everything comes from the network.
      if (error && error.name === 'QuotaExceededError') return;
      throw error;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(Prefix) && name !== CacheName) await caches.delete(name);
  })());
});

// The running page has loaded everything it needs: a waiting version may take over now.
self.addEventListener('message', (event) => {
  if (event.data && event.data.type === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const navigation = request.mode === 'navigate' && (url.pathname.endsWith('/') || url.pathname.endsWith('/' + Page));
  event.respondWith((async () => {
    try {
      const cache = await caches.open(CacheName);
      // Navigations (with any query) get this version's page; other requests only an exact file of this version.
      const hit = navigation ? await cache.match(Page) : await cache.match(request, { ignoreVary: true });
      if (hit) return hit;
    } catch (error) {
      // Storage trouble: the network still works.
    }
    return fetch(request);
  })());
});
