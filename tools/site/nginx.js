// nginx serving a site with the project's own configuration for hosts
// (src/web/nginx/kelvorn.conf), as `make web-serve` and the hosting tests run it: a top-level
// configuration of its own in a folder of its own, with the process id, the access log and the
// temporary files there, errors on stderr, and nginx in the foreground.
//   node nginx.js SITE PORT FOLDER [HOST]     writes FOLDER/nginx.conf and says where the game
//                                             will be; then
//   nginx -e stderr -p FOLDER -c nginx.conf
// HOST is the address nginx listens on: 127.0.0.1 unless given, 0.0.0.0 for every address of the
// machine (a phone on the same network).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');

const SERVER_BLOCK = path.join(__dirname, '../../src/web/nginx/kelvorn.conf');
// Where Debian's libnginx-mod-http-brotli-static puts the module that brotli_static needs.
const BROTLI_MODULE = '/usr/lib/nginx/modules/ngx_http_brotli_static_module.so';
// Each request: status, body bytes as sent (encoded), encoding, address.
const LOG_FORMAT = '$status $body_bytes_sent "$sent_http_content_encoding" "$request_uri"';

const LOCAL = '127.0.0.1';

/**
 * @param {string} text
 * @returns {string}
 */
function quoted(text) {
  return `"${text.replace(/["\\]/g, '\\$&')}"`;
}

/**
 * The server block nginx.conf holds unless told otherwise: the site at the root, and the project's
 * configuration for hosts included, as the README shows a host.
 * @param {{ listen: string, root: string, include: string }} where
 * @returns {string}
 */
function plainServer({ listen, root, include }) {
  return [
    'server {',
    `    listen ${listen};`,
    `    root ${quoted(root)};`,
    `    include ${quoted(include)};`,
    '}',
  ].join('\n');
}

/**
 * Writes FOLDER/nginx.conf for serving SITE on HOST:PORT (HOST 127.0.0.1 unless given) and returns
 * its path. `server` writes the server block, from the address to listen on, the site's folder and
 * the configuration to include (each as nginx takes it, quoted where it is a path).
 * @param {{ site: string, port: number, folder: string, host?: string,
 *   server?: (where: { listen: string, root: string, include: string }) => string }} where
 * @returns {string}
 */
function writeConfig({ site, port, folder, host = LOCAL, server = plainServer }) {
  if (!fs.existsSync(BROTLI_MODULE)) {
    throw new Error(`no ${BROTLI_MODULE}: scripts/install-web-deps installs nginx's brotli module`);
  }
  const root = path.resolve(site);
  const home = path.resolve(folder);
  fs.mkdirSync(path.join(home, 'temp'), { recursive: true });
  const temp = (name) => `${name}_temp_path ${quoted(path.join(home, 'temp', name))};`;
  const config = [
    `# Made by tools/site/nginx.js: ${root} on ${host}:${port}.`,
    `load_module ${quoted(BROTLI_MODULE)};`,
    'daemon off;',
    // Run by root, nginx would hand requests to workers of another account, which may not read
    // a site under root's home; they stay root's (serving static files, for a try of the game).
    ...(process.getuid && process.getuid() === 0 ? ['user root;'] : []),
    'worker_processes 1;',
    `pid ${quoted(path.join(home, 'nginx.pid'))};`,
    'error_log stderr warn;',
    'events { worker_connections 64; }',
    'http {',
    `    log_format kelvorn '${LOG_FORMAT}';`,
    `    access_log ${quoted(path.join(home, 'access.log'))} kelvorn;`,
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((name) => `    ${temp(name)}`),
    server({ listen: `${host}:${port}`, root, include: SERVER_BLOCK }).replace(/^/gm, '    '),
    '}',
    '',
  ].join('\n');
  const file = path.join(home, 'nginx.conf');
  fs.writeFileSync(file, config);
  return file;
}

/**
 * The environment to start nginx in: ours, without NGINX (which names nginx for these tools, and
 * which nginx itself reads as the sockets it inherits on an upgrade).
 * @returns {NodeJS.ProcessEnv}
 */
function nginxEnvironment() {
  const env = { ...process.env };
  delete env.NGINX;
  return env;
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

/**
 * @param {string} url
 * @returns {Promise<boolean>}
 */
function answers(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => {
      response.resume();
      resolve(true);
    }).on('error', () => resolve(false));
  });
}

// Starts nginx (the NGINX environment variable, else nginx on the PATH) serving `site` on a free
// port of 127.0.0.1, with its files in `folder` (and the server block `server` writes, as
// writeConfig takes it). Resolves, once it answers, to { url, config, requests(), stop() }: config
// is the path of its nginx.conf; requests() reads the access log as
// [{ status, bytes, encoding, path }].
/** @typedef {{ status: number, bytes: number, encoding: string, path: string }} NginxRequest */
/**
 * @param {{ site: string, folder: string,
 *   server?: (where: { listen: string, root: string, include: string }) => string }} where
 * @returns {Promise<{ url: string, config: string, requests: () => NginxRequest[],
 *   stop: () => Promise<void> }>}
 */
async function startNginx({ site, folder, server }) {
  const port = await freePort();
  const config = writeConfig({ site, port, folder, server });
  const log = path.join(folder, 'access.log');
  const child = spawn(process.env.NGINX || 'nginx', ['-e', 'stderr', '-p', folder, '-c', config],
    { stdio: ['ignore', 'ignore', 'pipe'], env: nginxEnvironment() });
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
    config,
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

/**
 * The addresses a browser finds the game at, served on HOST:PORT: on every address (0.0.0.0),
 * each IPv4 address of this machine's network interfaces, this machine's own first.
 * @param {string} host
 * @param {number} port
 * @returns {string[]}
 */
function addresses(host, port) {
  if (host !== '0.0.0.0') return [`http://${host}:${port}/`];
  const own = Object.values(os.networkInterfaces()).flatMap((list) => list || [])
    .filter((address) => address.family === 'IPv4' && !address.internal).map((address) => address.address);
  return [LOCAL, ...own].map((address) => `http://${address}:${port}/`);
}

module.exports = { writeConfig, startNginx, freePort, addresses, nginxEnvironment };

if (require.main === module) {
  const [site, port, folder, host = LOCAL] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node nginx.js SITE PORT FOLDER [HOST]');
    process.exit(2);
  }
  writeConfig({ site, port: Number(port), folder, host });
  console.log(`Serving the game with nginx (Ctrl+C stops) at ${addresses(host, Number(port)).join(' ')}`);
  if (host !== LOCAL) {
    console.log('Offline play and installing the page as an app need HTTPS or 127.0.0.1: ' +
      'from another device the game plays, but online only.');
  }
}
