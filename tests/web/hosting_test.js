// The site as a host serves it, through nginx with the project's own configuration
// (src/web/nginx/kelvorn.conf, a top-level configuration of the test's own around it): hashed
// names and compressed copies, headers, the game's headers beside a host's own, the page playing
// under its Content-Security-Policy, what a first and a second visit move, a new version that
// never mixes with the old one, a stalled host that does not stall the page, a service worker that
// keeps only whole files, offline play after one visit; and the page as one file, opened from
// disk under a policy of its own. One case per run:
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
const { startNginx, nginxEnvironment } = require('../../tools/site/nginx.js');
const {
  PAGE, MANIFEST, WORKER, FIXED, OFFLINE_SCRIPT, MODULE_ELEMENT_ID, HASHED_NAME, HOST_TIME_LIMIT_MS,
  BUDGET, HEADERS, ONE_FILE_POLICY, nameHash, contentType, cacheControl, siteFiles, policyText, scriptHashSource,
} = require('../../tools/site/site.js');
const { builtSite, launch, plays, textShown, withoutWebgl } = require('./playing.js');
const engines = require('./engines.js');

const [webBuild, caseName] = process.argv.slice(2);
const SITE = builtSite(webBuild);
const PUBLISH = path.join(__dirname, '../../tools/site/publish.js');
const README = path.join(__dirname, '../../README.md');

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

// Each case gets a fresh folder and, where it asks, nginx serving `site` (in the server block
// `server` writes, as tools/site/nginx.js takes it) and a browser; all go when the case ends,
// passed or not.
/**
 * @param {{ site?: string | ((folder: string) => string), browser?: boolean,
 *   server?: (folder: string) => (where: { listen: string, root: string, include: string }) => string }} options
 * @param {(host: { server: any, browser: any, folder: string }) => Promise<void>} run
 */
async function withHost({ site = SITE, browser: wantsBrowser = true, server: serverBlock } = {}, run) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvorn-hosting-'));
  let server = null;
  let browser = null;
  try {
    const servedSite = typeof site === 'function' ? site(folder) : site;
    server = await startNginx({ site: servedSite, folder: path.join(folder, 'nginx'),
      server: serverBlock && serverBlock(folder) });
    if (wantsBrowser) browser = await launch(webBuild);
    await run({ server, browser, folder });
  } finally {
    if (browser) await browser.close();
    if (server) await server.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// A host between the browser and nginx (at `upstream`) that passes every request on, but for
// those the test asks it to stall (answered never: the connection stays open, as on a stalled
// network) or to damage (answered once with a success and the first half of the file's bytes, as
// a download cut short that the host took for whole). With `reportPolicy`, every answer also
// carries that policy to report on, not to enforce (Content-Security-Policy-Report-Only), with
// REPORTS as the address its reports go to: the proxy keeps the reports it gets. Resolves, once
// it listens, to
//   url, asked(path) (how many requests for the path came), stall(pattern), damageOnce(path),
//   stalled() (the stalled requests: { path, closed }), reports() (each the report's fields),
//   close()
const REPORTS = '/policy-reports';
/** @param {string} upstream @param {{ reportPolicy?: string }} [options] */
function startProxy(upstream, { reportPolicy } = {}) {
  const target = new URL(upstream);
  /** @type {Record<string, any>[]} */
  const reports = [];
  /** @type {Record<string, number>} */
  const counts = {};
  /** @type {RegExp | null} */
  let stalling = null;
  const damaging = new Set();
  /** @type {{ path: string, closed: boolean }[]} */
  const stalled = [];
  const server = http.createServer((request, response) => {
    const address = request.url;
    counts[address] = (counts[address] || 0) + 1;
    if (reportPolicy && address === REPORTS) {
      const chunks = [];
      request.on('data', (chunk) => chunks.push(chunk));
      request.on('end', () => {
        reports.push(JSON.parse(Buffer.concat(chunks).toString('utf8'))['csp-report']);
        response.writeHead(204);
        response.end();
      });
      return;
    }
    const reporting = reportPolicy ? { 'content-security-policy-report-only': `${reportPolicy}; report-uri ${REPORTS}` } : {};
    if (stalling && stalling.test(address)) {
      const held = { path: address, closed: false };
      stalled.push(held);
      request.socket.on('close', () => { held.closed = true; });
      return;
    }
    const damage = damaging.delete(address);
    const headers = { ...request.headers };
    if (damage) delete headers['accept-encoding'];
    const upstreamRequest = http.request({ host: target.hostname, port: target.port, path: address,
      method: request.method, headers }, (answer) => {
      if (!damage || answer.statusCode !== 200) {
        response.writeHead(answer.statusCode, { ...answer.headers, ...reporting });
        answer.pipe(response);
        return;
      }
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const whole = Buffer.concat(chunks);
        const half = whole.subarray(0, whole.length >> 1);
        response.writeHead(200, { ...answer.headers, 'content-length': half.length });
        response.end(half);
      });
    });
    upstreamRequest.on('error', () => response.destroy());
    request.pipe(upstreamRequest);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('net').AddressInfo} */ (server.address());
      resolve({
        url: `http://127.0.0.1:${port}/`,
        asked: (address) => counts[address] || 0,
        stall: (pattern) => { stalling = pattern; },
        damageOnce: (address) => damaging.add(address),
        stalled: () => stalled,
        reports: () => reports,
        close: () => new Promise((done) => {
          server.close(() => done(undefined));
          server.closeAllConnections();
        }),
      });
    });
  });
}

// Run in the page before its scripts: what goes wrong in it (an error, a rejection nobody
// handled, an error written to the console) is kept in window.pageErrors.
function recordErrors() {
  const page = /** @type {any} */ (window);
  page.pageErrors = [];
  const keep = (text) => page.pageErrors.push(text);
  window.addEventListener('error', (event) => keep(event.message || 'an error'), true);
  window.addEventListener('unhandledrejection', (event) => keep(`unhandled rejection: ${event.reason}`));
  const consoleError = console.error;
  console.error = (...values) => {
    keep(values.join(' '));
    consoleError.apply(console, values);
  };
}

// Run in the page: the SHA-256 (hex) of the copy the service worker's cache holds of `file`, or
// null where it holds none.
async function cachedHash(file) {
  const names = (await caches.keys()).filter((name) => name.startsWith('kelvorn '));
  if (names.length !== 1) throw new Error(`the caches: ${names}`);
  const copy = await (await caches.open(names[0])).match(file);
  if (!copy) return null;
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await copy.arrayBuffer()));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

const sha256 = (bytes) => require('crypto').createHash('sha256').update(bytes).digest('hex');

// Run in the page before its scripts: every Content-Security-Policy violation the page meets,
// kept in window.policyViolations as { directive, blocked, source, line }.
function recordViolations() {
  const page = /** @type {any} */ (window);
  page.policyViolations = [];
  document.addEventListener('securitypolicyviolation', (event) => {
    page.policyViolations.push({ directive: event.effectiveDirective, blocked: event.blockedURI,
      source: event.sourceFile, line: event.lineNumber });
  });
}

// The page met no violation of its policy; and the policy holds there and is heard: a script
// put in the page as text never runs, and is reported.
async function assertPolicyHolds(page, where) {
  const violations = () => page.evaluate(() => /** @type {any} */ (window).policyViolations);
  assert.deepEqual(await violations(), [], `${where}: the policy's violations`);
  await page.evaluate(() => {
    const planted = document.createElement('script');
    planted.textContent = 'window.plantedScriptRan = true;';
    document.head.append(planted);
  });
  await until(async () => (await violations()).map((violation) => violation.directive), ['script-src-elem'],
    `${where}: the violations after a planted script`);
  assert.equal(await page.evaluate(() => /** @type {any} */ (window).plantedScriptRan), undefined,
    `${where}: the planted script ran`);
}

// The server block the README shows a host, with the test's address, site and configuration.
/** @param {{ listen: string, root: string, include: string }} where */
function readmeServer({ listen, root, include }) {
  const blocks = [...fs.readFileSync(README, 'utf8').matchAll(/```nginx\n([\s\S]*?)```/g)].map((match) => match[1]);
  assert.equal(blocks.length, 1, 'the README\'s nginx blocks');
  let block = blocks[0];
  /** @type {[RegExp, string][]} */
  const replacements = [[/listen 80;/, `listen ${listen};`], [/root \/var\/www\/kelvorn;/, `root ${root};`],
    [/include \/etc\/nginx\/snippets\/kelvorn\.conf;/, `include ${include};`]];
  for (const [before, after] of replacements) {
    assert.match(block, before, 'the README\'s server block');
    block = block.replace(before, after);
  }
  return block;
}

// A host's server block with headers of its own at its level, and locations of its own beside the
// game: one answered by nginx itself, one with a header of its own serving the host's notes.
const HOST_HEADERS = { 'strict-transport-security': 'max-age=63072000', 'x-host-header': 'the host\'s' };
/** @param {string} notes */
function hostServer(notes) {
  /** @param {{ listen: string, root: string, include: string }} where */
  return ({ listen, root, include }) => [
    'server {',
    `    listen ${listen};`,
    '    server_name games.example.org;',
    `    root ${root};`,
    ...Object.entries(HOST_HEADERS).map(([name, value]) => `    add_header ${name} "${value}" always;`),
    '    location = /status {',
    '        default_type text/plain;',
    '        return 200 "up\\n";',
    '    }',
    '    location /notes/ {',
    `        alias "${notes}/";`,
    '        add_header X-Notes "the host\'s notes";',
    '    }',
    `    include ${include};`,
    '}',
  ].join('\n');
}

/**
 * The headers of a response among `names`, in lower case, with their values.
 * @param {Record<string, any>} headers
 * @param {string[]} names
 */
function among(headers, names) {
  return Object.fromEntries(names.map((name) => name.toLowerCase()).filter((name) => name in headers)
    .map((name) => [name, headers[name]]));
}
const GAME_HEADERS = Object.fromEntries(Object.entries(HEADERS).map(([name, value]) => [name.toLowerCase(), value]));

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
  // worker keeps exactly the page, the manifest and the hashed files, knowing a hashed name as the
  // site does.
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
    // It reads a name's hash as the site names it, and waits for the host as long as the site says.
    assert.equal(workerSite(SITE).hashedName, HASHED_NAME.source);
    assert.equal(workerSite(SITE).hostTimeLimit, HOST_TIME_LIMIT_MS);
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
          assert.equal(response.headers['cache-control'], cacheControl(name), name);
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

  // The game's headers with every file of the game, 404s too, whatever else the host adds at the
  // level of its server block: in the README's server block, and in a host's with headers and
  // locations of its own, whose locations get none of the game's headers. Each passes `nginx -t`.
  async host_headers() {
    const blocks = [
      { what: 'the README\'s server block', server: () => readmeServer, host: {} },
      { what: 'a host\'s server block', server: (folder) => hostServer(path.join(folder, 'notes')), host: HOST_HEADERS },
    ];
    const names = [...Object.keys(HEADERS), 'Cache-Control', ...Object.keys(HOST_HEADERS), 'X-Notes'];
    for (const { what, server: serverBlock, host } of blocks) {
      await withHost({ browser: false, server: serverBlock }, async ({ server, folder }) => {
        fs.mkdirSync(path.join(folder, 'notes'));
        fs.writeFileSync(path.join(folder, 'notes', 'todo.txt'), 'More dungeons.\n');
        execFileSync(process.env.NGINX || 'nginx', ['-t', '-q', '-e', 'stderr', '-p', path.dirname(server.config),
          '-c', server.config], { stdio: ['ignore', 'ignore', 'inherit'], env: nginxEnvironment() });
        /** @type {{ name: string, status: number, cache?: string }[]} */
        const game = [
          ...['', ...siteFiles(SITE)].map((name) => ({
            name, status: 200, cache: cacheControl(name),
          })),
          { name: 'kelvorn.0123456789.js', status: 404 },
          { name: 'missing.html', status: 404 },
        ];
        for (const { name, status, cache } of game) {
          const response = await get(`${server.url}${name}`, { 'Accept-Encoding': 'gzip, deflate, br' });
          assert.equal(response.status, status, `${what}: /${name}`);
          assert.deepEqual(among(response.headers, names),
            { ...GAME_HEADERS, ...(cache ? { 'cache-control': cache } : {}), ...host }, `${what}: /${name}`);
        }
        if (what.startsWith('a host')) {
          const own = [
            { name: 'status', headers: HOST_HEADERS },
            { name: 'notes/todo.txt', headers: { 'x-notes': 'the host\'s notes' } },
          ];
          for (const { name, headers } of own) {
            const response = await get(`${server.url}${name}`);
            assert.equal(response.status, 200, `${what}: /${name}`);
            assert.deepEqual(among(response.headers, names), headers, `${what}: /${name}`);
          }
        }
      });
    }
  },

  // The page plays under its policy in Chromium, drawn by xterm.js's WebGL renderer and by its DOM
  // renderer, with its service worker in control, and meets no violation of the policy.
  async policy() {
    const renderers = [
      { what: 'WebGL', setup: [recordViolations], domRows: null },
      { what: 'no WebGL', setup: [recordViolations, withoutWebgl], domRows: 1 },
    ];
    await withHost({}, async ({ server, browser }) => {
      for (const { what, setup, domRows } of renderers) {
        const context = await newContext(browser);
        for (const script of setup) await context.addInitScript(script);
        const page = await visit(context, server.url);
        if (domRows !== null) assert.equal(await page.locator('.xterm-rows').count(), domRows, `${what}: the DOM renderer`);
        await assertPolicyHolds(page, what);
        await context.close();
      }
    });
  },

  // The same in WebKit, whose plain WebDriver cannot run a script in a page before the page's own
  // (recordViolations): the page is served through a proxy that adds the same policy again, to be
  // reported on (Content-Security-Policy-Report-Only, with a report-uri of the proxy's). A policy
  // reported on is broken exactly where the same policy enforced is: the page sends no report,
  // and a planted script is reported.
  async policy_webkit() {
    await withHost({ browser: false }, async ({ server }) => {
      const proxy = await startProxy(server.url, { reportPolicy: HEADERS['Content-Security-Policy'] });
      const engine = await engines.launch('webkit', path.resolve(webBuild));
      try {
        const page = await engine.open(proxy.url, { viewport: { width: 1600, height: 1000 } });
        await page.waitFor(textShown, 'Health');
        await page.press('v');
        await page.waitFor(textShown, 'You are playing version');
        await page.waitFor(() => navigator.serviceWorker.controller !== null);
        // Reports go out in the page's own time: the planted script's, sent after all the page's,
        // comes last.
        await page.evaluate(() => {
          const planted = document.createElement('script');
          planted.textContent = 'window.plantedScriptRan = true;';
          document.head.append(planted);
        });
        const directives = () => proxy.reports().map((report) => report['effective-directive'] || report['violated-directive']);
        await until(async () => directives().length > 0, true, 'a report of the planted script');
        assert.deepEqual(proxy.reports().map((report) => report['blocked-uri']), ['inline'], 'the reports');
        assert.match(directives()[0], /^script-src/, 'the planted script\'s report');
        assert.equal(await page.evaluate(() => /** @type {any} */ (window).plantedScriptRan ?? null), null,
          'the planted script ran');
        await page.close();
      } finally {
        await engine.close();
        await proxy.close();
      }
    });
  },

  // The same in Firefox, where the terminal draws with WebGL.
  async policy_firefox() {
    await withHost({ browser: false }, async ({ server }) => {
      const engine = await engines.launch('firefox', path.resolve(webBuild));
      try {
        const page = await engine.open(server.url, {
          viewport: { width: 1600, height: 1000 },
          setup: (native) => native.page.evaluateOnNewDocument(recordViolations),
        });
        await page.waitFor(textShown, 'Health');
        await page.press('v');
        await page.waitFor(textShown, 'You are playing version');
        await page.waitFor(() => navigator.serviceWorker.controller !== null);
        await assertPolicyHolds(page, 'Firefox');
        await page.close();
      } finally {
        await engine.close();
      }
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

  // A visit, then a new version put in place that changes the page, the manifest and a hashed
  // file (the stylesheet) at once, made into a site by the same step. Every page of the new
  // version, the first one after the change (while the old worker is still in control), one
  // under the new worker and one offline, gets only the new version's files, the manifest
  // included: each response it gets holds the new site's bytes. The new worker takes over with
  // only the new version's cache; and the page of the old version, still open all the while,
  // keeps playing: a new game, and `v`.
  async new_version() {
    const second = (folder) => {
      const stage = path.join(folder, 'stage');
      fs.cpSync(path.join(webBuild, 'stage'), stage, { recursive: true });
      fs.appendFileSync(path.join(stage, 'kelvorn.css'), '\n:root { --kelvorn-site: second; }\n');
      const page = path.join(stage, PAGE);
      fs.writeFileSync(page, fs.readFileSync(page, 'utf8')
        .replace('<meta charset="utf-8">', '<meta charset="utf-8">\n<meta name="kelvorn-site" content="second">'));
      const manifest = path.join(stage, MANIFEST);
      const fields = JSON.parse(fs.readFileSync(manifest, 'utf8'));
      fs.writeFileSync(manifest, JSON.stringify({ ...fields, description: `${fields.description} The second.` }, null, 2));
      const site = path.join(folder, 'second');
      execFileSync(process.execPath, [PUBLISH, stage, site]);
      const current = path.join(folder, 'current');
      fs.symlinkSync(path.resolve(SITE), current);
      return current;
    };
    await withHost({ site: second }, async ({ server, browser, folder }) => {
      const newSite = path.join(folder, 'second');
      const oldOnly = siteFiles(SITE).filter((name) => !siteFiles(newSite).includes(name));
      for (const name of [PAGE, MANIFEST, WORKER]) {
        assert.ok(!fs.readFileSync(path.join(SITE, name)).equals(fs.readFileSync(path.join(newSite, name))), `${name} changed`);
      }
      assert.ok(oldOnly.some((name) => name.endsWith('.css')), 'the versions differ in a hashed file');
      const context = await newContext(browser);
      await context.addInitScript(recordErrors);
      const oldPage = await visit(context, server.url);
      const oldCache = `kelvorn ${server.url} ${workerSite(SITE).version}`;
      await until(() => oldPage.evaluate(() => caches.keys()), [oldCache], 'the caches of the old version');

      // As a host swaps versions: a new link, renamed over the old one.
      fs.symlinkSync(newSite, path.join(folder, 'next'));
      fs.renameSync(path.join(folder, 'next'), path.join(folder, 'current'));
      const before = server.requests().length;

      // What a page of the new version shows and gets: its mark in the page and in the stylesheet,
      // the manifest as it fetches it, and every response it had, each the new site's bytes.
      const newVersionOnly = async (page, responses, where) => {
        const marks = await page.evaluate(async () => ({
          page: document.querySelector('meta[name="kelvorn-site"]')?.getAttribute('content'),
          stylesheet: getComputedStyle(document.documentElement).getPropertyValue('--kelvorn-site').trim(),
          manifest: await (await fetch(/** @type {HTMLLinkElement} */ (document.querySelector('link[rel="manifest"]')).href)).text(),
        }));
        assert.deepEqual(marks, { page: 'second', stylesheet: 'second',
          manifest: fs.readFileSync(path.join(newSite, MANIFEST), 'utf8') }, `${where}: the new version's marks`);
        const seen = [];
        for (const response of responses) {
          const url = new URL(response.url());
          if (url.origin !== new URL(server.url).origin || response.status() !== 200) continue;
          const name = url.pathname === '/' ? PAGE : url.pathname.slice(1);
          assert.ok(!oldOnly.includes(name), `${where}: ${name} is the old version's`);
          assert.ok((await response.body()).equals(fs.readFileSync(path.join(newSite, name))),
            `${where}: ${name} is not the new version's`);
          seen.push(name);
        }
        for (const name of [PAGE, MANIFEST]) assert.ok(seen.includes(name), `${where}: no ${name} among ${seen}`);
      };
      const newVisit = async (where, load) => {
        const page = await context.newPage();
        const responses = [];
        page.on('response', (response) => responses.push(response));
        await load(page);
        await plays(page);
        await newVersionOnly(page, responses, where);
        return page;
      };

      const first = await newVisit('the first page of the new version', (page) => page.goto(server.url));
      const cache = `kelvorn ${server.url} ${workerSite(newSite).version}`;
      await until(() => first.evaluate(() => caches.keys()), [cache], 'the caches');
      await first.close();
      const underTheNewWorker = await newVisit('a page under the new worker', (page) => page.goto(server.url));

      // The page of the old version, open all along (now under the new worker), plays on.
      await oldPage.bringToFront();
      assert.equal(await oldPage.evaluate(() => document.querySelector('meta[name="kelvorn-site"]')), null,
        'the old page is the old version\'s');
      await oldPage.keyboard.press('q');
      await oldPage.keyboard.press('q');
      await oldPage.waitForFunction(() => !document.getElementById('over').hidden);
      await oldPage.keyboard.press('Enter');
      await plays(oldPage);
      assert.deepEqual(await oldPage.evaluate(() => /** @type {any} */ (window).pageErrors), [], 'the old page\'s errors');

      await server.stop();
      await context.setOffline(true);
      await underTheNewWorker.close();
      const offline = await newVisit('offline', (page) => page.goto(server.url));
      assert.deepEqual(await offline.evaluate(() => /** @type {any} */ (window).pageErrors), [], 'the new page\'s errors');
      const asked = server.requests().slice(before).map((request) => path.basename(request.path));
      for (const name of asked) assert.ok(!oldOnly.includes(name), `${name} of the old version was asked for`);
    });
  },

  // After one visit, a host that takes the connection for the page and never answers: the page
  // comes from the service worker's cache once the host has had HOST_TIME_LIMIT_MS, and plays; the
  // request the host never answered is given up. In each engine, the second visit in the same
  // browsing session (WebKit's WebDriver keeps nothing from one session to the next).
  async stalled_host() {
    await withHost({ browser: false }, async ({ server }) => {
      for (const name of engines.ENGINES) {
        const proxy = await startProxy(server.url);
        const engine = await engines.launch(name, path.resolve(webBuild));
        try {
          const page = await engine.open(proxy.url, { viewport: { width: 1600, height: 1000 } });
          await page.waitFor(textShown, 'Health');
          await page.waitFor(() => navigator.serviceWorker.controller !== null);
          proxy.stall(/^\/(\?.*)?$/);
          const started = Date.now();
          if (page.native.page) await page.native.page.goto(proxy.url);
          else await page.command('POST', '/url', { url: proxy.url });
          const took = Date.now() - started;
          await page.waitFor(textShown, 'Health');
          await page.press('v');
          await page.waitFor(textShown, 'You are playing version');
          const answered = await page.evaluate(() =>
            /** @type {PerformanceNavigationTiming} */ (performance.getEntriesByType('navigation')[0]).responseStart);
          console.log(`${name}: the page came after ${Math.round(answered)} ms (the limit ${HOST_TIME_LIMIT_MS} ms); ` +
            `loaded in ${took} ms`);
          assert.equal(proxy.stalled().length, 1, `${name}: the host was asked for the page`);
          assert.ok(answered >= HOST_TIME_LIMIT_MS - 20, `${name}: the page came after ${answered} ms, before the host had its time`);
          // A second more, for a loaded machine's starting of the worker and reading of its cache.
          assert.ok(answered <= HOST_TIME_LIMIT_MS + 1000, `${name}: the page came after ${answered} ms`);
          await until(async () => proxy.stalled()[0].closed, true, `${name}: the unanswered request given up`);
          await page.close();
        } finally {
          await engine.close();
          await proxy.close();
        }
      }
    });
  },

  // The service worker keeps a hashed file only once its bytes match the hash in its name: a file
  // that arrives cut short with a success when the worker is installed is fetched again from the
  // host, and its whole copy kept; one that arrives cut short when a page asks for it is passed
  // to the page and not kept, and the next whole one is.
  async whole_files_only() {
    await withHost({}, async ({ server, browser }) => {
      const proxy = await startProxy(server.url);
      try {
        const [large, small] = ['icon-512', 'icon-192'].map((name) => siteFiles(SITE).find((file) => file.startsWith(`${name}.`)));
        const bytes = (name) => fs.readFileSync(path.join(SITE, name));
        proxy.damageOnce(`/${large}`);
        const context = await newContext(browser);
        const page = await visit(context, proxy.url);
        assert.equal(await page.evaluate(cachedHash, large), sha256(bytes(large)), `${large}, kept`);
        assert.ok(proxy.asked(`/${large}`) >= 2, `${large} was asked for ${proxy.asked(`/${large}`)} times`);

        // Asked for by the page (anew, as "Try again" asks), with the cache's copy gone.
        await page.evaluate(async (name) => {
          const [cacheName] = (await caches.keys()).filter((key) => key.startsWith('kelvorn '));
          await (await caches.open(cacheName)).delete(name);
        }, small);
        proxy.damageOnce(`/${small}`);
        const fetched = (name) => page.evaluate(async (file) => (await (await fetch(file, { cache: 'reload' })).arrayBuffer()).byteLength, name);
        assert.equal(await fetched(small), bytes(small).length >> 1, `${small}, cut short, to the page`);
        for (let read = 0; read < 10; read += 1) {
          assert.equal(await page.evaluate(cachedHash, small), null, `${small}, cut short, kept`);
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        assert.equal(await fetched(small), bytes(small).length, `${small}, whole, to the page`);
        await until(() => page.evaluate(cachedHash, small), sha256(bytes(small)), `${small}, whole, kept`);
      } finally {
        await proxy.close();
      }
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
  // disk, asking for nothing beyond itself, under a policy of its own that it never breaks.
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
    // Its policy, before anything it governs: the page's policy for a file, with each of its
    // scripts by the hash of its text, and no other.
    const policy = /^<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta http-equiv="Content-Security-Policy" content="([^"]*)">\n/
      .exec(html);
    assert.ok(policy, 'the policy right after the charset');
    const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);
    assert.equal(scripts.length, inside.filter((name) => name.endsWith('.js')).length, 'the scripts inside');
    const wanted = { ...ONE_FILE_POLICY, 'script-src': [...ONE_FILE_POLICY['script-src'], ...scripts.map(scriptHashSource)] };
    assert.equal(policy[1], policyText(wanted), 'the policy');
    const browser = await launch(webBuild);
    try {
      const context = await newContext(browser);
      const asked = [];
      context.on('request', (request) => asked.push(request.url()));
      await context.addInitScript(recordViolations);
      const page = await context.newPage();
      await page.goto(pathToFileURL(file).href);
      await plays(page);
      await assertPolicyHolds(page, 'kelvorn.html');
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
