// The site's names and rules, in one place for everything that makes, serves, tests or measures
// the site: tools/site/ (publish.js, one_file.js), the hosting, release and nginx configuration
// tests and the static test server (tests/web/), and the benchmark (bench/web/measure.js).
// src/web/nginx/kelvorn.conf is a file hosts copy as it is, so it says the same in nginx's words;
// tests/web/nginx_conf_test.js holds it to what is written here.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// The files whose names stay the same from version to version: the page, at the address players
// open, its web app manifest and the service worker.
const PAGE = 'index.html';
const MANIFEST = 'manifest.webmanifest';
const WORKER = 'service-worker.js';
const FIXED = [PAGE, MANIFEST, WORKER];
// The script that registers the service worker: with the manifest, what only a page from a host
// uses, and the page as one file leaves out.
const OFFLINE_SCRIPT = 'offline.js';
const HOSTED_ONLY = [MANIFEST, OFFLINE_SCRIPT];
// The page as one file holds the module, in base64, in the element of this id, where the page's
// script (src/web/page/boot.js) looks for it.
const MODULE_ELEMENT_ID = 'kelvorn-module';

// Every other file carries the first HASH_LENGTH hex digits of the SHA-256 of its bytes in its
// name, before its extension: kelvorn.js as kelvorn.0123456789.js.
const HASH_LENGTH = 10;
// The end of a hashed name, as a regular expression's source (nginx's `location ~` takes the same).
const HASHED_ENDING = `\\.[0-9a-f]{${HASH_LENGTH}}\\.[a-z0-9]+$`;
// A hashed name in its parts: the name, the hash, the extension with its dot.
const HASHED_NAME = new RegExp(`^(.+)\\.([0-9a-f]{${HASH_LENGTH}})(\\.[a-z0-9]+)$`);

// How long the service worker waits for the host's answer for a file whose name stays the same
// (the page, the manifest) before it takes its own copy, where it has one: long enough for a host
// that answers at all, short enough that a stalled network does not stall the game.
const HOST_TIME_LIMIT_MS = 1500;

// How long browsers keep a file: a hashed one for a year, never asking again; the others are
// asked for again every time (a 304 when nothing changed).
const CACHE_CONTROL = {
  hashed: 'public, max-age=31536000, immutable',
  fixed: 'no-cache',
};

// The headers every file of the site goes out with, whatever its kind, as a host sends them
// (src/web/nginx/kelvorn.conf): the Content-Security-Policy, made of POLICY; no guessing a type
// other than the one sent; no Referer when the page leads elsewhere; and none of the devices and
// powers the game has no use for.
//
// The policy allows the site's own files and nothing else: its scripts; its module, fetched and
// then compiled ('wasm-unsafe-eval' lets the page compile WebAssembly, and still run no code made
// from text); its stylesheets; its icons; its service worker and manifest; no plugin, no <base>, no
// form, and no other site showing the game in a frame. One directive is looser than that:
// style-src also takes 'unsafe-inline', as xterm.js puts <style> elements in the page while it
// runs (their rules follow the font size the page chooses, so no hash can name them) and its DOM
// renderer, which draws where WebGL is missing, writes style attributes; without them the
// terminal's cells lose their sizes and colours. Styles run no code.
/** @type {Record<string, string[]>} */
const POLICY = {
  'default-src': ["'self'"],
  'script-src': ["'self'", "'wasm-unsafe-eval'"],
  'style-src': ["'self'", "'unsafe-inline'"],
  'img-src': ["'self'"],
  'worker-src': ["'self'"],
  'manifest-src': ["'self'"],
  'connect-src': ["'self'"],
  'object-src': ["'none'"],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
  'frame-ancestors': ["'none'"],
};

// The page as one file, opened from disk, holds everything it uses: its policy (in a <meta>
// element, made by tools/site/one_file.js) allows nothing from anywhere but its scripts, each by
// the SHA-256 of its text (added when the file is made), the module compiled from the base64
// inside it, its styles (with xterm.js's, as above) and its icon, a data: address. A policy in a
// <meta> element cannot say frame-ancestors (browsers ignore it there).
/** @type {Record<string, string[]>} */
const ONE_FILE_POLICY = {
  'default-src': ["'none'"],
  'script-src': ["'wasm-unsafe-eval'"],
  'style-src': ["'unsafe-inline'"],
  'img-src': ['data:'],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
};

/**
 * A policy as a Content-Security-Policy header (or <meta> element) says it.
 * @param {Record<string, string[]>} policy
 * @returns {string}
 */
function policyText(policy) {
  return Object.entries(policy).map(([directive, sources]) => [directive, ...sources].join(' ')).join('; ');
}

/**
 * The source a policy allows an inline script by: the SHA-256 of its text.
 * @param {string} text
 * @returns {string}
 */
function scriptHashSource(text) {
  return `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// Permissions-Policy: each feature allowed to no one.
const UNUSED_FEATURES = ['accelerometer', 'camera', 'display-capture', 'geolocation', 'gyroscope',
  'magnetometer', 'microphone', 'midi', 'payment', 'usb'];

/** @type {Record<string, string>} */
const HEADERS = {
  'Content-Security-Policy': policyText(POLICY),
  'X-Content-Type-Options': 'nosniff',
  'Referrer-Policy': 'no-referrer',
  'Permissions-Policy': UNUSED_FEATURES.map((feature) => `${feature}=()`).join(', '),
};

// The MIME type of each extension the site serves, and whether it is text, sent with a charset.
// The module as application/wasm, which browsers compile while it downloads.
const CHARSET = 'utf-8';
/** @type {Record<string, { type: string, text: boolean }>} */
const TYPES = {
  html: { type: 'text/html', text: true },
  css: { type: 'text/css', text: true },
  js: { type: 'text/javascript', text: true },
  wasm: { type: 'application/wasm', text: false },
  webmanifest: { type: 'application/manifest+json', text: true },
  svg: { type: 'image/svg+xml', text: true },
  png: { type: 'image/png', text: false },
};
// What a host sends for any other file.
const DEFAULT_TYPE = 'application/octet-stream';

// The copies beside each file of the site, for a host to send as they are: the extension each
// copy's name adds, and its Content-Encoding.
const COMPRESSED = [
  { extension: '.br', encoding: 'br' },
  { extension: '.gz', encoding: 'gzip' },
];

// The budgets, in bytes: all that a first visit moves (as sent, compressed), the module on its
// own (gzipped), and the page as one file.
const BUDGET = {
  firstVisit: 200000,
  module: 60000,
  oneFile: 700000,
};

/**
 * The hash a file of these bytes carries in its name.
 * @param {Buffer | string} bytes
 * @returns {string}
 */
function nameHash(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex').slice(0, HASH_LENGTH);
}

/**
 * The name a file of these bytes has on the site: `kelvorn.js` as `kelvorn.0123456789.js`.
 * @param {string} name
 * @param {Buffer | string} bytes
 * @returns {string}
 */
function hashedName(name, bytes) {
  const extension = path.extname(name);
  return `${path.basename(name, extension)}.${nameHash(bytes)}${extension}`;
}

/**
 * The Content-Type a host sends for a file of this name.
 * @param {string} name
 * @returns {string}
 */
function contentType(name) {
  const known = TYPES[path.extname(name).slice(1)];
  if (!known) return DEFAULT_TYPE;
  return known.text ? `${known.type}; charset=${CHARSET}` : known.type;
}

/**
 * The Cache-Control a host sends for a file of this name: kept for a year if its name carries a
 * hash, asked for again otherwise (as kelvorn.conf's two locations say).
 * @param {string} name
 * @returns {string}
 */
function cacheControl(name) {
  return HASHED_NAME.test(path.basename(name)) ? CACHE_CONTROL.hashed : CACHE_CONTROL.fixed;
}

/**
 * The names of a folder's files as a host serves them, without their compressed copies, sorted.
 * @param {string} folder
 * @returns {string[]}
 */
function siteFiles(folder) {
  return fs.readdirSync(folder)
    .filter((name) => !COMPRESSED.some((copy) => name.endsWith(copy.extension))).sort();
}

/**
 * The size of these bytes gzipped at gzip's best, as a budget counts them.
 * @param {Buffer} bytes
 * @returns {number}
 */
function gzipSize(bytes) {
  return zlib.gzipSync(bytes, { level: 9 }).length;
}

module.exports = {
  PAGE,
  MANIFEST,
  WORKER,
  FIXED,
  OFFLINE_SCRIPT,
  HOSTED_ONLY,
  MODULE_ELEMENT_ID,
  HASH_LENGTH,
  HASHED_ENDING,
  HASHED_NAME,
  HOST_TIME_LIMIT_MS,
  CACHE_CONTROL,
  POLICY,
  ONE_FILE_POLICY,
  HEADERS,
  CHARSET,
  TYPES,
  DEFAULT_TYPE,
  COMPRESSED,
  BUDGET,
  nameHash,
  hashedName,
  policyText,
  scriptHashSource,
  contentType,
  cacheControl,
  siteFiles,
  gzipSize,
};
