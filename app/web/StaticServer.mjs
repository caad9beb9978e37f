// A static file server with a real host's rules, for trying the web game on this machine and for the browser
// test: the precompressed twin (name.br, name.gz) the browser accepts, Vary on Accept-Encoding, cache headers
// (content-hashed files immutable for a year, the page, service worker and manifest revalidated on every visit),
// ETags for revalidation, proper MIME types. Listens on 127.0.0.1 only.
//
// usage: node StaticServer.mjs --root DIR [--port N]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

// name.0123456789.ext: the hash in the name changes whenever the content does.
export const isVersioned = (name) => /\.[0-9a-f]{10}\.[a-z0-9]+$/.test(name);

export function cacheControl(name) {
  return isVersioned(name) ? 'public, max-age=31536000, immutable' : 'no-cache';
}

// The encodings the request accepts with a non-zero quality, from its Accept-Encoding header.
export function acceptedEncodings(header) {
  const accepted = new Map();
  for (const part of String(header ?? '').split(',')) {
    const [token, ...params] = part.trim().toLowerCase().split(';');
    if (!token) continue;
    let q = 1;
    for (const p of params) {
      const m = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p);
      if (m) q = Number(m[1]);
    }
    accepted.set(token, q);
  }
  const ok = (name) => (accepted.has(name) ? accepted.get(name) > 0 : accepted.has('*') && accepted.get('*') > 0);
  return { br: ok('br'), gzip: ok('gzip') };
}

// Picks the file to send for a request path: { file, encoding, type, cache, vary } or null.
export function resolve(root, urlPath, acceptEncoding) {
  let rel;
  try {
    rel = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  if (rel.endsWith('/')) rel += 'index.html';
  const file = path.join(root, path.normalize(rel));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return null;
  const name = path.basename(file);
  const base = { type: Types[path.extname(name)] ?? 'application/octet-stream', cache: cacheControl(name) };
  const twins = ['br', 'gz'].filter((ext) => fs.existsSync(`${file}.${ext}`));
  const vary = twins.length > 0;
  const accepts = acceptedEncodings(acceptEncoding);
  if (accepts.br && twins.includes('br')) return { ...base, file: `${file}.br`, encoding: 'br', vary };
  if (accepts.gzip && twins.includes('gz')) return { ...base, file: `${file}.gz`, encoding: 'gzip', vary };
  return { ...base, file, encoding: null, vary };
}

// Starts the server; resolves to the http.Server. onSent(record) hears of every response (path, status, bytes
// of body sent, encoding), so a test can add up what went over the wire.
export function startServer({ root, port = 0, onSent = null } = {}) {
  const absolute = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const finish = (status, headers, body) => {
      res.writeHead(status, headers);
      if (body && req.method !== 'HEAD') {
        const stream = fs.createReadStream(body);
        stream.pipe(res);
        stream.on('error', () => res.destroy());
      } else res.end();
      if (onSent) onSent({ path: url.pathname, status, bytes: body && req.method !== 'HEAD' ? headers['Content-Length'] : 0,
                           encoding: headers['Content-Encoding'] ?? null });
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      finish(405, { Allow: 'GET, HEAD', 'Content-Length': 0 });
      return;
    }
    const found = resolve(absolute, url.pathname, req.headers['accept-encoding']);
    if (!found) {
      finish(404, { 'Content-Type': 'text/plain; charset=utf-8', 'Content-Length': 0, 'Cache-Control': 'no-cache' });
      return;
    }
    const stat = fs.statSync(found.file);
    const etag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${found.encoding ? `-${found.encoding}` : ''}"`;
    const headers = { 'Content-Type': found.type, 'Cache-Control': found.cache, ETag: etag,
                      'X-Content-Type-Options': 'nosniff' };
    if (found.vary) headers.Vary = 'Accept-Encoding';
    if (found.encoding) headers['Content-Encoding'] = found.encoding;
    const matches = String(req.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (matches.includes(etag)) {
      finish(304, headers);
      return;
    }
    headers['Content-Length'] = stat.size;
    finish(200, headers, found.file);
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolvePromise(server));
  });
}

// --- Command line --------------------------------------------------------------------------------------------------
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = Object.fromEntries(
    process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
  if (!args.root || !fs.existsSync(path.join(args.root, 'index.html'))) {
    console.error(`StaticServer: no site in ${args.root ?? '(no --root)'} (make web builds it)`);
    process.exit(1);
  }
  const server = await startServer({ root: args.root, port: Number(args.port ?? 8000) });
  console.log(`Serving ${path.resolve(args.root)} on http://127.0.0.1:${server.address().port}/ (this machine only)`);
}
