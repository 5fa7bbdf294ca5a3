// Makes the site a host serves out of the page's files as the build stages them (STAGE, one flat
// folder), into SITE:
//   - every file but those whose address must stay the same (the page, its manifest and the
//     service worker) carries a hash of its content in its name, kelvorn.js as
//     kelvorn.0123456789.js, and the page and the manifest name them so: a name always means the
//     same bytes, and a host may let browsers keep such a file for good;
//   - the service worker gets the list of the site's files and a version of its own, which changes
//     whenever any file does, so a new site means a new worker;
//   - beside each file lie a gzip and a brotli copy (gzip and Debian's brotli, at their best), for a
//     host to send as they are (src/web/nginx/kelvorn.conf).
//   node publish.js STAGE SITE
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const {
  PAGE, MANIFEST, WORKER, FIXED, HASHED_NAME, HOST_TIME_LIMIT_MS, hashedName, nameHash,
} = require('./site.js');

// The files that name others: only these are rewritten, so a hashed file's hash is that of
// its bytes as they are served.
const NAMING = [PAGE, MANIFEST];

/**
 * The staged files, renamed and rewritten as the site serves them.
 * @param {Record<string, Buffer>} staged
 * @returns {Record<string, Buffer>}
 */
function publish(staged) {
  for (const name of FIXED) {
    if (!(name in staged)) throw new Error(`${name} is not among the staged files`);
  }
  /** @type {Record<string, string>} */
  const renamed = {};
  for (const [name, bytes] of Object.entries(staged)) {
    if (!FIXED.includes(name)) renamed[name] = hashedName(name, bytes);
  }
  /** @type {Record<string, Buffer>} */
  const site = {};
  const named = new Set();
  for (const name of NAMING) {
    let text = staged[name].toString('utf8');
    for (const [before, after] of Object.entries(renamed)) {
      const quoted = `"${before}"`;
      if (text.includes(quoted)) named.add(before);
      text = text.split(quoted).join(`"${after}"`);
    }
    site[name] = Buffer.from(text);
  }
  for (const [before, after] of Object.entries(renamed)) {
    if (!named.has(before)) throw new Error(`${before} is staged, but neither ${NAMING.join(' nor ')} names it`);
    site[after] = staged[before];
  }
  // The worker keeps the page (at the address it has), the manifest and every hashed file, a hashed
  // file only when its bytes match the hash in its name (it reads the hash out of the name by
  // HASHED_NAME, and takes the SHA-256 of the bytes as nameHash does); it waits for the host as
  // long as HOST_TIME_LIMIT_MS says. Its version follows every file of the site, itself included.
  const files = ['./', MANIFEST, ...Object.values(renamed).sort()];
  const version = nameHash(Object.keys(site).sort()
    .map((name) => `${name} ${nameHash(site[name])}\n`).join('') + staged[WORKER]);
  site[WORKER] = Buffer.concat([
    Buffer.from(`// Written when the site was made: this version of the site and its files.\n` +
      `const SITE = ${JSON.stringify({
        version, files, hashedName: HASHED_NAME.source, hostTimeLimit: HOST_TIME_LIMIT_MS,
      })};\n`),
    staged[WORKER],
  ]);
  return site;
}

/** @param {string} file */
function compress(file) {
  execFileSync('gzip', ['--best', '--no-name', '--keep', '--force', file]);
  execFileSync('brotli', ['--best', '--keep', '--force', file]);
}

function main() {
  const [stage, out] = process.argv.slice(2);
  if (!out) {
    console.error('usage: node publish.js STAGE SITE');
    process.exit(2);
  }
  /** @type {Record<string, Buffer>} */
  const staged = {};
  for (const name of fs.readdirSync(stage).sort()) staged[name] = fs.readFileSync(path.join(stage, name));
  const site = publish(staged);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  for (const [name, bytes] of Object.entries(site)) {
    const file = path.join(out, name);
    fs.writeFileSync(file, bytes);
    compress(file);
  }
}

main();
