// Lays out the web game as a static host serves it: every file the page loads is named after its content hash
// (so it can be cached for ever), the page, the service worker and the manifest name those files, and each file
// has a brotli and a gzip twin beside it for the server to send when the browser accepts them.
//
// usage: node PackageSite.mjs --out DIR --module DIR --page DIR --icons DIR
//   --module: the folder with dodgeball.js, dodgeball.wasm and dodgeball.data
//   --page:   the folder with index.html, shell.js, sw.js and manifest.webmanifest (templates)
//   --icons:  the folder with icon-192.png and icon-512.png
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []));
for (const required of ['out', 'module', 'page', 'icons']) {
  if (!args[required]) {
    console.error(`PackageSite: --${required} is missing`);
    process.exit(2);
  }
}
const read = (dir, name) => {
  const file = path.join(dir, name);
  if (!fs.existsSync(file)) {
    console.error(`PackageSite: ${file} is missing`);
    process.exit(1);
  }
  return fs.readFileSync(file);
};
const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);

// Versioned files: name.HASH.ext.
const versioned = {};
const add = (key, dir, name) => {
  const bytes = read(dir, name);
  const ext = path.extname(name);
  versioned[key] = { name: `${path.basename(name, ext)}.${hashOf(bytes)}${ext}`, bytes, size: bytes.length };
};
add('module', args.module, 'dodgeball.js');
add('wasm', args.module, 'dodgeball.wasm');
add('data', args.module, 'dodgeball.data');
add('shell', args.page, 'shell.js');
add('icon192', args.icons, 'icon-192.png');
add('icon512', args.icons, 'icon-512.png');
const version = hashOf(Buffer.from(Object.values(versioned).map((f) => f.name).sort().join('\n')));

// The page: the file map for shell.js, early downloads of the big files, the manifest and the icons.
const files = { version, module: versioned.module.name, wasm: versioned.wasm.name, data: versioned.data.name,
                wasmSize: versioned.wasm.size, dataSize: versioned.data.size };
let page = read(args.page, 'index.html').toString('utf8');
const replaceOnce = (text, from, to) => {
  if (!text.includes(from)) {
    console.error(`PackageSite: the page template lacks ${from}`);
    process.exit(1);
  }
  return text.replace(from, () => to);
};
page = replaceOnce(page, '<script id="dodgeball-files" type="application/json">{}</script>',
                   `<script id="dodgeball-files" type="application/json">${JSON.stringify(files)}</script>`);
page = replaceOnce(page, '<meta name="dodgeball-version" content="">', `<meta name="dodgeball-version" content="${version}">`);
page = replaceOnce(page, '<!-- early downloads -->', [
  `<link rel="preload" href="${versioned.wasm.name}" as="fetch" type="application/wasm" crossorigin>`,
  `<link rel="preload" href="${versioned.data.name}" as="fetch" crossorigin>`,
  `<link rel="preload" href="${versioned.module.name}" as="script">`,
].join('\n'));
page = replaceOnce(page, 'href="icon-192.png"', `href="${versioned.icon192.name}"`);
page = replaceOnce(page, '<script src="shell.js"></script>', `<script src="${versioned.shell.name}"></script>`);

const manifest = JSON.parse(read(args.page, 'manifest.webmanifest').toString('utf8'));
manifest.icons = [
  { src: versioned.icon192.name, sizes: '192x192', type: 'image/png', purpose: 'any maskable' },
  { src: versioned.icon512.name, sizes: '512x512', type: 'image/png', purpose: 'any maskable' },
];

// The service worker caches the page and every versioned file under the version's name.
let worker = read(args.page, 'sw.js').toString('utf8');
worker = replaceOnce(worker, "const Version = 'unversioned';", `const Version = '${version}';`);
worker = replaceOnce(worker, 'const VersionedFiles = [];', `const VersionedFiles = ${JSON.stringify(Object.values(versioned).map((f) => f.name))};`);

const site = {
  'index.html': Buffer.from(page),
  'sw.js': Buffer.from(worker),
  'manifest.webmanifest': Buffer.from(JSON.stringify(manifest, null, 2) + '\n'),
};
for (const f of Object.values(versioned)) site[f.name] = f.bytes;

// Write the site, each file with its compressed twins (PNG is compressed already), and drop what an earlier
// version left behind.
fs.mkdirSync(args.out, { recursive: true });
const written = new Set();
const write = (name, bytes) => {
  const file = path.join(args.out, name);
  if (!fs.existsSync(file) || !fs.readFileSync(file).equals(bytes)) fs.writeFileSync(file, bytes);
  written.add(name);
};
let plain = 0, brotli = 0, gzip = 0;
for (const [name, bytes] of Object.entries(site)) {
  write(name, bytes);
  plain += bytes.length;
  if (name.endsWith('.png')) {
    brotli += bytes.length;
    gzip += bytes.length;
    continue;
  }
  const br = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
    [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
    [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  const gz = zlib.gzipSync(bytes, { level: 9 });
  write(`${name}.br`, br);
  write(`${name}.gz`, gz);
  brotli += br.length;
  gzip += gz.length;
}
for (const name of fs.readdirSync(args.out))
  if (!written.has(name)) fs.rmSync(path.join(args.out, name), { recursive: true, force: true });
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
console.log(`site ${version}: ${Object.keys(site).length} files, ${kb(plain)} (${kb(brotli)} brotli, ${kb(gzip)} gzip)`);
