// The release as `make release` gathers it (scripts/release), from this build's Debian package, a
// source tarball packed now and the site and one file `make web` built: exactly its five files,
// SHA256SUMS true to them, the one file as built, and the site's zip unpacked, served by nginx
// with the project's configuration, and played.
//   node release_test.js WEB_BUILD DEB_FOLDER WORK_FOLDER
'use strict';
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { startNginx } = require('../../tools/site/nginx.js');
const { builtSite, launch, playsAt } = require('./playing.js');

const SOURCE = path.resolve(__dirname, '../..');
const [webBuild, debFolder, work] = process.argv.slice(2).map((folder) => path.resolve(folder));
const site = builtSite(webBuild);

function run(program, args, options = {}) {
  return execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
}

function filesUnder(folder, prefix = '') {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => (entry.isDirectory()
    ? filesUnder(path.join(folder, entry.name), `${prefix}${entry.name}/`)
    : [`${prefix}${entry.name}`])).sort();
}

(async () => {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  run('cmake', [`-DSOURCE_DIR=${SOURCE}`, `-DOUTPUT_DIR=${work}`, '-P', path.join(SOURCE, 'cmake/dist.cmake')]);
  const [tarball] = fs.readdirSync(work).filter((name) => name.endsWith('.tar.gz'));
  const [deb] = fs.readdirSync(debFolder).filter((name) => name.endsWith('.deb'));
  const release = path.join(work, 'release');
  const oneFile = path.join(webBuild, 'kelvorn.html');
  run(path.join(SOURCE, 'scripts/release'),
    [release, path.join(debFolder, deb), path.join(work, tarball), site, oneFile]);

  const name = path.basename(tarball, '.tar.gz');
  const files = [deb, tarball, `${name}-web.zip`, `${name}.html`];
  assert.deepEqual(fs.readdirSync(release).sort(), [...files, 'SHA256SUMS'].sort());
  const checked = run('sha256sum', ['--check', '--strict', 'SHA256SUMS'], { cwd: release });
  assert.deepEqual(checked.trim().split('\n').sort(), files.map((file) => `${file}: OK`).sort());
  assert.ok(fs.readFileSync(path.join(release, `${name}.html`)).equals(fs.readFileSync(oneFile)),
    'the one file as built');

  const unpacked = path.join(work, 'unpacked');
  run('unzip', ['-q', path.join(release, `${name}-web.zip`), '-d', unpacked]);
  assert.deepEqual(filesUnder(unpacked), filesUnder(site), 'the zip holds the site, index.html at its root');
  const server = await startNginx({ site: unpacked, folder: path.join(work, 'nginx') });
  let browser = null;
  try {
    browser = await launch(webBuild);
    await playsAt(browser, server.url);
  } finally {
    if (browser) await browser.close();
    await server.stop();
  }
  console.log(`release: passed (${files.join(', ')})`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
