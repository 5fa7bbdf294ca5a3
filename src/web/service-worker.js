// The site's service worker: it keeps one version's files in a cache of its own, so the game plays
// with the network gone after one visit.
//   - The files whose names carry a hash of their content come from that cache first: a name
//     always means the same bytes.
//   - The page itself comes from the host while it answers, so a new version's page (naming its
//     own files) shows on the next visit; from the cache when the host cannot be reached.
//   - A new version's worker takes over once all its files are in its cache, and removes the
//     caches of the versions before it.
// SITE, { version, files }, is written in front of this when the site is made
// (tools/site/publish.js): the files are the page, its manifest and every hashed file.
/* global SITE */
'use strict';

// The worker's own scope. (The type check reads this file with the page's types, which know no
// worker: it takes the scope as it comes.)
/** @type {any} */
const worker = self;
// @ts-expect-error: SITE stands in front of this file once the site is made.
const site = /** @type {{ version: string, files: string[] }} */ (SITE);

// One cache per version of the game at this address (the scope), so versions never mix and
// another game on the same host keeps its own.
const PREFIX = `kelvorn ${worker.registration.scope} `;
const CACHE = PREFIX + site.version;
const PAGE = './';

worker.addEventListener('install', (/** @type {any} */ event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(site.files))
    .then(() => worker.skipWaiting()));
});

worker.addEventListener('activate', (/** @type {any} */ event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => worker.clients.claim()));
});

// The copies are the host's encoded responses decoded: which encoding they came in (Vary) does
// not matter.
function cached(request) {
  return caches.open(CACHE).then((cache) => cache.match(request, { ignoreVary: true, ignoreSearch: true }));
}

worker.addEventListener('fetch', (/** @type {any} */ event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(() => cached(PAGE).then((page) => page || Response.error())));
    return;
  }
  event.respondWith(cached(request).then((hit) => hit || fetch(request)));
});
