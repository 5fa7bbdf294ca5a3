// The site as a host serves it, through nginx with the project's own configuration
// (src/web/nginx/kelvorn.conf, a top-level configuration of the test's own around it): hashed
// names and compressed copies, headers, what a first and a second visit move, a new version that
// never mixes with the old one, offline play after one visit; and the page as one file, opened
// from disk. One case per run:
//   node hosting_test.js WEB_BUILD CASE      (WEB_BUILD: the folder `make web` built)
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { isDeepStrictEqual } = require('util');
const zlib = require('zlib');
const { startNginx } = require('../../tools/site/nginx.js');
const {
  PAGE, MANIFEST, WORKER, FIXED, OFFLINE_SCRIPT, MODULE_ELEMENT_ID, HASHED_NAME, CACHE_CONTROL, BUDGET,
  nameHash, contentType, siteFiles,
} = require('../../tools/site/site.js');
const { builtSite, launch, plays, playsAt } = require('./playing.js');

const [webBuild, caseName] = process.argv.slice(2);
const SITE = builtSite(webBuild);
const PUBLISH = path.join(__dirname, '../../tools/site/publish.js');

// The service worker's own record of its version and files.
function workerSite(site) {
  const text = fs.readFileSync(path.join(site, WORKER), 'utf8');
  return JSON.parse(/^const SITE = (.*);$/m.exec(text)[1]);
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// Each case gets a fresh folder and, where it asks, nginx serving `site` and a browser; all go
// when the case ends, passed or not.
/**
 * @param {{ site?: string | ((folder: string) => string), browser?: boolean }} options
 * @param {(host: { server: any, browser: any, folder: string }) => Promise<void>} run
 */
async function withHost({ site = SITE, browser: wantsBrowser = true } = {}, run) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvorn-hosting-'));
  let server = null;
  let browser = null;
  try {
    const servedSite = typeof site === 'function' ? site(folder) : site;
    server = await startNginx({ site: servedSite, folder: path.join(folder, 'nginx') });
    if (wantsBrowser) browser = await launch(webBuild);
    await run({ server, browser, folder });
  } finally {
    if (browser) await browser.close();
    if (server) await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function newContext(browser) {
  return browser.newContext({ viewport: { width: 1600, height: 1000 } });
}

// A visit that ends once the game plays and the service worker controls the page, its files
// all in its cache.
async function visit(context, url) {
  const page = await context.newPage();
  await page.goto(url);
  await plays(page);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
  return page;
}

// Waits until `read()` gives `wanted`, at most 10 s, then asserts that it does.
async function until(read, wanted, what) {
  const deadline = Date.now() + 10000;
  let value = await read();
  while (!isDeepStrictEqual(value, wanted) && Date.now() < deadline) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    value = await read();
  }
  assert.deepEqual(value, wanted, what);
}

function total(requests) {
  return requests.reduce((sum, request) => sum + request.bytes, 0);
}

function shown(requests) {
  return requests.map((r) => `  ${r.status} ${r.bytes} ${r.encoding || '-'} ${r.path}`).join('\n');
}

const cases = {
  // Every file but three carries its content's hash; a gzip and a brotli copy of the same bytes
  // lie beside each; the page and the manifest name only files that are there; the service
  // worker keeps exactly the page, the manifest and the hashed files.
  async site_files() {
    const files = siteFiles(SITE);
    const hashed = files.filter((name) => !FIXED.includes(name));
    assert.deepEqual(files.filter((name) => FIXED.includes(name)), [...FIXED].sort());
    for (const name of files) {
      const bytes = fs.readFileSync(path.join(SITE, name));
      if (hashed.includes(name)) {
        const parts = HASHED_NAME.exec(name);
        assert.ok(parts, `${name} has no hash in its name`);
        assert.equal(parts[2], nameHash(bytes), name);
      }
      assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(SITE, `${name}.gz`))).equals(bytes), `${name}.gz`);
      assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(SITE, `${name}.br`))).equals(bytes),
        `${name}.br`);
    }
    const page = fs.readFileSync(path.join(SITE, PAGE), 'utf8');
    const manifest = JSON.parse(fs.readFileSync(path.join(SITE, MANIFEST), 'utf8'));
    const named = [...page.matchAll(/(?:src|href)="([^"]*)"/g)].map((match) => match[1])
      .concat(manifest.icons.map((icon) => icon.src));
    for (const name of named) assert.ok(files.includes(name), `${name} is named but not there`);
    assert.deepEqual(new Set(named), new Set(hashed.concat(MANIFEST)));
    assert.deepEqual(workerSite(SITE).files.sort(), ['./', MANIFEST, ...hashed].sort());
    assert.equal(manifest.display, 'standalone');
    assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512', 'any']);
  },

  // Each file as nginx sends it: its type, in the encoding asked for, the same bytes decoded;
  // hashed files kept for a year, the others revalidated, a 304 when nothing changed.
  async headers() {
    await withHost({ browser: false }, async ({ server }) => {
      for (const name of siteFiles(SITE)) {
        const bytes = fs.readFileSync(path.join(SITE, name));
        const url = `${server.url}${name}`;
        const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (body) => body };
        const asked = { br: 'gzip, deflate, br', gzip: 'gzip, deflate', identity: '' };
        let etag;
        for (const encoding of Object.keys(asked)) {
          const response = await get(url, { 'Accept-Encoding': asked[encoding] });
          assert.equal(response.status, 200, name);
          assert.equal(response.headers['content-encoding'] || 'identity', encoding, name);
          assert.ok(decode[encoding](response.body).equals(bytes), `${name} sent ${encoding}`);
          assert.equal(response.headers['cache-control'],
            FIXED.includes(name) ? CACHE_CONTROL.fixed : CACHE_CONTROL.hashed, name);
          assert.ok(response.headers['last-modified'], `${name}: Last-Modified`);
          if (encoding === 'br') etag = response.headers.etag;
        }
        assert.ok(etag, `${name}: ETag`);
        const again = await get(url, { 'Accept-Encoding': asked.br, 'If-None-Match': etag });
        assert.equal(again.status, 304, `${name} asked again`);
      }
      for (const name of siteFiles(SITE)) {
        const response = await get(`${server.url}${name}`);
        assert.equal(response.headers['content-type'], contentType(name), name);
      }
      // The one type a browser holds to the letter: it compiles a module while it downloads only
      // when it comes as application/wasm.
      const module = siteFiles(SITE).find((name) => name.endsWith('.wasm'));
      assert.equal((await get(`${server.url}${module}`)).headers['content-type'], 'application/wasm');
      assert.equal((await get(`${server.url}kelvorn.wasm`)).status, 404, 'an unhashed name');
    });
  },

  async first_visit() {
    await withHost({}, async ({ server, browser }) => {
      const context = await newContext(browser);
      await visit(context, server.url);
      const requests = server.requests();
      console.log(`first visit: ${total(requests)} bytes in ${requests.length} requests\n${shown(requests)}`);
      assert.ok(total(requests) <= BUDGET.firstVisit,
        `the first visit moved ${total(requests)} bytes (at most ${BUDGET.firstVisit})`);
      const module = requests.find((request) => request.path.endsWith('.wasm'));
      assert.ok(module && ['br', 'gzip'].includes(module.encoding), 'the module comes compressed');
    });
  },

  // The second visit (a new tab) moves nothing but the page, or 304s, the worker's check for a
  // new version among them.
  async second_visit() {
    await withHost({}, async ({ server, browser }) => {
      const context = await newContext(browser);
      await (await visit(context, server.url)).close();
      const before = server.requests().length;
      const page = await visit(context, server.url);
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      const requests = server.requests().slice(before);
      console.log(`second visit: ${total(requests)} bytes in ${requests.length} requests\n${shown(requests)}`);
      const moved = requests.filter((request) => request.status !== 304 && request.path !== '/');
      assert.deepEqual(moved, [], 'only the page or 304s');
      assert.ok(requests.some((request) => request.path === '/'), 'the page was asked for');
    });
  },

  // A visit, then a new version put in place (a copy of the staged files with one stylesheet
  // changed, made into a site by the same step): the next visit shows the new version whole,
  // the new worker takes over with only the new version's cache, and offline the new version plays.
  async new_version() {
    const second = (folder) => {
      const stage = path.join(folder, 'stage');
      fs.cpSync(path.join(webBuild, 'stage'), stage, { recursive: true });
      fs.appendFileSync(path.join(stage, 'kelvorn.css'), '\n:root { --kelvorn-site: second; }\n');
      const site = path.join(folder, 'second');
      execFileSync(process.execPath, [PUBLISH, stage, site]);
      const current = path.join(folder, 'current');
      fs.symlinkSync(path.resolve(SITE), current);
      return current;
    };
    await withHost({ site: second }, async ({ server, browser, folder }) => {
      const newSite = path.join(folder, 'second');
      const oldOnly = siteFiles(SITE).filter((name) => !siteFiles(newSite).includes(name));
      assert.ok(oldOnly.length > 0, 'the versions differ');
      const context = await newContext(browser);
      await (await visit(context, server.url)).close();

      // As a host swaps versions: a new link, renamed over the old one.
      fs.symlinkSync(newSite, path.join(folder, 'next'));
      fs.renameSync(path.join(folder, 'next'), path.join(folder, 'current'));
      const before = server.requests().length;
      const page = await context.newPage();
      const used = [];
      page.on('request', (request) => used.push(path.basename(new URL(request.url()).pathname)));
      await page.goto(server.url);
      await plays(page);
      const mark = () => page.evaluate(() => getComputedStyle(document.documentElement)
        .getPropertyValue('--kelvorn-site').trim());
      assert.equal(await mark(), 'second', 'the new stylesheet applies');
      const cache = `kelvorn ${server.url} ${workerSite(newSite).version}`;
      await until(() => page.evaluate(() => caches.keys()), [cache], 'the caches');

      await server.stop();
      await context.setOffline(true);
      await page.reload();
      await plays(page);
      assert.equal(await mark(), 'second', 'offline, the new version');
      const asked = server.requests().slice(before).map((request) => path.basename(request.path));
      for (const name of used.concat(asked)) assert.ok(!oldOnly.includes(name), `${name} is the old version's`);
    });
  },

  // After one visit, the game plays with the host gone and the network off.
  async offline() {
    await withHost({}, async ({ server, browser }) => {
      const context = await newContext(browser);
      const page = await visit(context, server.url);
      await server.stop();
      await context.setOffline(true);
      await page.reload();
      await plays(page);
    });
  },

  // build-web/kelvorn.html holds the page's scripts and stylesheets as they are (but the one that
  // registers the service worker, and the source map's line) and the module; it plays opened from
  // disk, asking for nothing beyond itself.
  async one_file() {
    const file = path.join(webBuild, 'kelvorn.html');
    const size = fs.statSync(file).size;
    console.log(`kelvorn.html: ${size} bytes`);
    assert.ok(size <= BUDGET.oneFile, `kelvorn.html is ${size} bytes (at most ${BUDGET.oneFile})`);
    const html = fs.readFileSync(file, 'utf8');
    const stage = path.join(webBuild, 'stage');
    const page = fs.readFileSync(path.join(stage, PAGE), 'utf8');
    const inside = [...page.matchAll(/<script src="([^"]*)"|<link rel="stylesheet" href="([^"]*)"/g)]
      .map((match) => match[1] || match[2]).filter((name) => name !== OFFLINE_SCRIPT);
    assert.ok(inside.length >= 5, `the page's scripts and stylesheets: ${inside}`);
    for (const name of inside) {
      const text = fs.readFileSync(path.join(stage, name), 'utf8').replace(/^\/\/# sourceMappingURL=.*$/m, '');
      assert.ok(html.includes(text), `${name} is not inside as it is`);
    }
    const module = new RegExp(`<script id="${MODULE_ELEMENT_ID}" [^>]*>\\s*([A-Za-z0-9+/=]+)\\s*</script>`)
      .exec(html);
    assert.ok(module && Buffer.from(module[1], 'base64').equals(fs.readFileSync(path.join(webBuild, 'kelvorn.wasm'))),
      'the module inside');
    const browser = await launch(webBuild);
    try {
      const asked = await playsAt(browser, pathToFileURL(file).href);
      assert.deepEqual(asked.filter((url) => !/^(file|data):/.test(url)), [], 'what it asked for');
    } finally {
      await browser.close();
    }
  },
};

(async () => {
  const run = cases[caseName];
  if (!run) throw new Error(`no case "${caseName}"; the cases: ${Object.keys(cases).join(' ')}`);
  await run();
  console.log(`${caseName}: passed`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
