// The site's service worker: it keeps one version's files in a cache of its own, so the game plays
// with the network gone after one visit, and old and new files never mix.
//   - The files whose names carry a hash of their content (this version's, SITE's list) come from
//     that cache first: a name always means the same bytes. A file goes into the cache only when
//     its bytes match the hash in its name (SHA-256, as tools/site/publish.js names it), so a
//     download cut short is never kept, and is fetched again the next time it is asked for.
//   - Everything else, the page, its manifest and the worker itself, comes from the host first, so
//     a new version's page (naming its own files) shows on the next visit; from the cache when the
//     host cannot be reached, or has not answered within SITE.hostTimeLimit ms (a stalled network
//     does not stall the game).
//   - A new version's worker takes over once all its files are in its cache, and removes the
//     caches of the versions before it. A page of the old version still open keeps what it loaded.
// SITE, { version, files, hashedName, hostTimeLimit }, is written in front of this when the site is
// made (tools/site/publish.js, from tools/site/site.js): the files are the page, its manifest and
// every hashed file; hashedName the source of the regular expression of a hashed name (its second
// group the hash).
/* global SITE */
'use strict';

// The worker's own scope. (The type check reads this file with the page's types, which know no
// worker: it takes the scope as it comes.)
/** @type {any} */
const worker = self;
// @ts-expect-error: SITE stands in front of this file once the site is made.
const site = /** @type {{ version: string, files: string[], hashedName: string, hostTimeLimit: number }} */ (SITE);

// One cache per version of the game at this address (the scope), so versions never mix and
// another game on the same host keeps its own.
const PREFIX = `kelvorn ${worker.registration.scope} `;
const CACHE = PREFIX + site.version;
const PAGE = './';
const HASHED_NAME = new RegExp(site.hashedName);

// This version's hashed files by their addresses, each with the hash its name carries.
/** @type {Map<string, string>} */
const HASHED = new Map();
for (const file of site.files) {
  const parts = HASHED_NAME.exec(file);
  if (parts) HASHED.set(new URL(file, worker.registration.scope).href, parts[2]);
}

/** @param {ArrayBuffer} bytes @returns {Promise<string>} the SHA-256 of the bytes, in hex */
async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Whether a response to a hashed file's address is whole: a success whose bytes match the hash in
// its name. (It reads a copy: the response itself can still be used.)
/** @param {string} hash @param {Response} response */
async function whole(hash, response) {
  if (!response.ok) return false;
  const digest = await sha256(await response.clone().arrayBuffer());
  return digest.startsWith(hash);
}

// The copies are the host's encoded responses decoded: which encoding they came in (Vary) does
// not matter.
/** @param {RequestInfo} request */
function cached(request) {
  return caches.open(CACHE).then((cache) => cache.match(request, { ignoreVary: true, ignoreSearch: true }));
}

// A hashed file for the cache: from the host (or the browser's own cache), and where that copy is
// not whole, once more from the host itself.
/** @param {Cache} cache @param {string} href @param {string} hash */
async function keep(cache, href, hash) {
  if (await cache.match(href)) return;
  for (const mode of /** @type {RequestCache[]} */ (['default', 'reload'])) {
    const response = await fetch(href, { cache: mode });
    if (await whole(hash, response)) {
      await cache.put(href, response);
      return;
    }
  }
  throw new Error(`${href} did not arrive whole`);
}

worker.addEventListener('install', (/** @type {any} */ event) => {
  event.waitUntil(caches.open(CACHE).then(async (cache) => {
    const fixed = site.files.filter((file) => !HASHED.has(new URL(file, worker.registration.scope).href));
    await cache.addAll(fixed);
    await Promise.all([...HASHED].map(([href, hash]) => keep(cache, href, hash)));
  }).then(() => worker.skipWaiting()));
});

worker.addEventListener('activate', (/** @type {any} */ event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => worker.clients.claim()));
});

// A hashed file: from the cache, or else from the host, kept once its bytes prove whole (the
// response goes to the page at once, while it streams).
/** @param {any} event @param {string} href @param {string} hash */
async function hashedFile(event, href, hash) {
  const hit = await cached(event.request);
  if (hit) return hit;
  const response = await fetch(event.request);
  const copy = response.clone();
  event.waitUntil(whole(hash, copy).then(async (isWhole) => {
    if (isWhole) await (await caches.open(CACHE)).put(href, copy);
  }).catch(() => {}));
  return response;
}

// The host's answer, unless it has not come within the time limit and the cache holds a copy (`copy`
// finds it); with the host unreachable, the copy. A request given up on is aborted.
/** @param {Request} request @param {() => Promise<Response | undefined>} copy */
function hostFirst(request, copy) {
  const abort = new AbortController();
  const fromHost = fetch(request, { signal: abort.signal });
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  const late = new Promise((resolve) => { timer = setTimeout(resolve, site.hostTimeLimit); })
    .then(copy).then((found) => {
      if (!found) return fromHost;
      abort.abort();
      return found;
    });
  return Promise.race([fromHost, late])
    .catch(() => copy().then((found) => found || Response.error()))
    .finally(() => clearTimeout(timer));
}

worker.addEventListener('fetch', (/** @type {any} */ event) => {
  /** @type {{ request: Request }} */
  const { request } = event;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const href = url.origin + url.pathname;
  const hash = HASHED.get(href);
  if (hash !== undefined) {
    event.respondWith(hashedFile(event, href, hash));
    return;
  }
  event.respondWith(hostFirst(request, () => cached(request.mode === 'navigate' ? PAGE : request)));
});
