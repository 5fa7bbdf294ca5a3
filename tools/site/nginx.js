// nginx serving a site on 127.0.0.1 with the project's own configuration for hosts
// (src/web/nginx/kelvorn.conf), as `make web-serve` and the hosting tests run it: a top-level
// configuration of its own in a folder of its own, with the process id, the access log and the
// temporary files there, errors on stderr, and nginx in the foreground.
//   node nginx.js SITE PORT FOLDER     writes FOLDER/nginx.conf; then
//   nginx -e stderr -p FOLDER -c nginx.conf
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');

const SERVER_BLOCK = path.join(__dirname, '../../src/web/nginx/kelvorn.conf');
// Where Debian's libnginx-mod-http-brotli-static puts the module that brotli_static needs.
const BROTLI_MODULE = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';
// Each request: status, body bytes as sent (encoded), encoding, address.
const LOG_FORMAT = '$status $body_bytes_sent "$sent_http_content_encoding" "$request_uri"';

function quoted(text) {
  return `"${text.replace(/["\\]/g, '\\$&')}"`;
}

/**
 * Writes FOLDER/nginx.conf for serving SITE on 127.0.0.1:PORT and returns its path.
 * @param {{ site: string, port: number, folder: string }} where
 * @returns {string}
 */
function writeConfig({ site, port, folder }) {
  if (!fs.existsSync(BROTLI_MODULE)) {
    throw new Error(`no ${BROTLI_MODULE}: scripts/install-web-deps installs nginx's brotli module`);
  }
  const root = path.resolve(site);
  const home = path.resolve(folder);
  fs.mkdirSync(path.join(home, 'temp'), { recursive: true });
  const temp = (name) => `${name}_temp_path ${quoted(path.join(home, 'temp', name))};`;
  const config = [
    `# Made by tools/site/nginx.js: ${root} on 127.0.0.1:${port}.`,
    `load_module ${quoted(BROTLI_MODULE)};`,
    'daemon off;',
    // Run by root, nginx would hand requests to workers of another account, which may not read
    // a site under root's home; they stay root's (serving 127.0.0.1 alone).
    ...(process.getuid && process.getuid() === 0 ? ['user root;'] : []),
    'worker_processes 1;',
    `pid ${quoted(path.join(home, 'nginx.pid'))};`,
    'error_log stderr warn;',
    'events { worker_connections 64; }',
    'http {',
    `    log_format kelvorn '${LOG_FORMAT}';`,
    `    access_log ${quoted(path.join(home, 'access.log'))} kelvorn;`,
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((name) => `    ${temp(name)}`),
    '    server {',
    `        listen 127.0.0.1:${port};`,
    `        root ${quoted(root)};`,
    `        include ${quoted(SERVER_BLOCK)};`,
    '    }',
    '}',
    '',
  ].join('\n');
  const file = path.join(home, 'nginx.conf');
  fs.writeFileSync(file, config);
  return file;
}

/**
 * A port free on 127.0.0.1 at the moment of asking.
 * @returns {Promise<number>}
 */
function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {net.AddressInfo} */ (probe.address());
      probe.close(() => resolve(port));
    });
  });
}

function answers(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => {
      response.resume();
      resolve(true);
    }).on('error', () => resolve(false));
  });
}

// Starts nginx (the NGINX environment variable, else nginx on the PATH) serving `site` on a free
// port, with its files in `folder`. Resolves, once it answers, to { url, requests(), stop() }:
// requests() reads the access log as [{ status, bytes, encoding, path }].
/** @typedef {{ status: number, bytes: number, encoding: string, path: string }} NginxRequest */
/**
 * @param {{ site: string, folder: string }} where
 * @returns {Promise<{ url: string, requests: () => NginxRequest[], stop: () => Promise<void> }>}
 */
async function startNginx({ site, folder }) {
  const port = await freePort();
  const config = writeConfig({ site, port, folder });
  const log = path.join(folder, 'access.log');
  const child = spawn(process.env.NGINX || 'nginx', ['-e', 'stderr', '-p', folder, '-c', config],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  // nginx goes with the process that started it, however that ends.
  const orphaned = () => child.kill('SIGTERM');
  process.on('exit', orphaned);
  let errors = '';
  child.stderr.on('data', (data) => { errors += data; });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const url = `http://127.0.0.1:${port}/`;
  let stopped = false;
  exited.then(() => {
    stopped = true;
    process.off('exit', orphaned);
  });
  const lines = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  while (!(await answers(url))) {
    if (stopped) throw new Error(`nginx stopped at its start:\n${errors}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const asked = lines().length; // the requests that asked whether it was up
  return {
    url,
    requests() {
      return lines().slice(asked).map((line) => {
        const [, status, bytes, encoding, address] = /^(\d+) (\d+) "([^"]*)" "([^"]*)"$/.exec(line);
        return { status: Number(status), bytes: Number(bytes), encoding, path: address };
      });
    },
    async stop() {
      if (!stopped) child.kill('SIGTERM');
      await exited;
    },
  };
}

module.exports = { writeConfig, startNginx, freePort };

if (require.main === module) {
  const [site, port, folder] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node nginx.js SITE PORT FOLDER');
    process.exit(2);
  }
  writeConfig({ site, port: Number(port), folder });
}
