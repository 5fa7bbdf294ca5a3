// A static server for the built site on 127.0.0.1 and a free port, as any static host serves it
// (each file with the type tools/site/site.js gives it: the module as application/wasm). The
// browser tests and the benchmark start their own.
//
// Each visit of a page gets a folder of its own, /visit/N/, that serves the site as it is, except
// for what the visit asked for: a prelude (functions run by a script put first in every HTML
// page's head, before any script of the page) and replies in place of files. Every engine takes
// them alike, whatever its driver can do.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { PAGE, cacheControl, contentType } = require('../../tools/site/site.js');

// The script tag that runs each [fn, ...values] of `prelude` in order.
function preludeScript(prelude) {
  const calls = prelude.map(([fn, ...values]) =>
    `(${fn})(${values.map((value) => JSON.stringify(value)).join(', ')});`);
  return `<script>${calls.join('\n')}</script>`;
}

// Resolves to a server once it listens:
//   url                       the site's root, served as it is
//   visit({ prelude, replace }) -> the address of a visit's own copy of the site, where
//     prelude: [[fn, ...values], ...], run in that order by every HTML page before its scripts;
//     replace: [{ file: /regexp/, status, type, body, headers, cut }], answered in place of a
//       matching path: `headers` more headers (Cache-Control no-store unless they say otherwise);
//       `cut` 'before' closes the connection with no answer at all, 'during' sends the headers
//       (the whole body's Content-Length) and half the body, then closes it;
//   requested(url)            the paths a visit's pages asked for, in order
//   close()
// `mounts` serve more folders beside the site: { '/floor/': folder }.
// Files go out with Cache-Control no-store, so that a page loaded again within one context asks
// anew; `hosted` sends the cache lifetimes a host sends instead (a hashed name kept for a year,
// the others asked for again), under which a browser takes the module it preloaded for the
// page's fetch rather than downloading it a second time. Every visit has its own addresses, so
// nothing a visit's browser kept reaches another visit.
/**
 * @param {string} root
 * @param {Record<string, string>} [mounts]
 * @param {{ hosted?: boolean }} [options]
 * @returns {Promise<{ url: string, visit: (asked?: { prelude?: any[], replace?: any[] }) => string,
 *   requested: (visitUrl: string) => string[], close: () => Promise<void> }>}
 */
function serveSite(root, mounts = {}, { hosted = false } = {}) {
  const visits = [];
  const server = http.createServer((request, response) => {
    let pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const visitMatch = /^\/visit\/(\d+)(\/.*)$/.exec(pathname);
    const visit = visitMatch ? visits[Number(visitMatch[1])] : { prelude: [], replace: [], paths: [] };
    if (visitMatch) pathname = visitMatch[2];
    visit.paths.push(pathname);

    const replacement = visit.replace.find((reply) => reply.file.test(pathname));
    if (replacement) {
      if (replacement.cut === 'before') {
        request.socket.destroy();
        return;
      }
      const body = Buffer.from(replacement.body ?? '');
      response.writeHead(replacement.status, {
        'Content-Type': replacement.type || 'text/plain',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
        ...replacement.headers,
      });
      if (replacement.cut === 'during') {
        response.write(body.subarray(0, body.length >> 1), () => request.socket.destroy());
        return;
      }
      response.end(body);
      return;
    }
    let base = root;
    let relative = pathname;
    for (const [prefix, folder] of Object.entries(mounts)) {
      if (pathname.startsWith(prefix)) {
        base = folder;
        relative = pathname.slice(prefix.length - 1);
      }
    }
    const file = path.join(base, path.normalize(relative.endsWith('/') ? `${relative}${PAGE}` : relative));
    if (!file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, { 'Content-Type': contentType(file), 'Cache-Control': hosted ? cacheControl(file) : 'no-store' });
    if (path.extname(file) === '.html' && visit.prelude.length > 0) {
      const html = fs.readFileSync(file, 'utf8');
      response.end(html.replace(/<head>/i, (head) => `${head}\n${preludeScript(visit.prelude)}`));
      return;
    }
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = /** @type {import('net').AddressInfo} */ (server.address());
      const url = `http://127.0.0.1:${port}/`;
      resolve({
        url,
        visit({ prelude = [], replace = [] } = {}) {
          visits.push({ prelude, replace, paths: [] });
          return `${url}visit/${visits.length - 1}/`;
        },
        requested(visitUrl) {
          const number = /\/visit\/(\d+)\//.exec(visitUrl)[1];
          return visits[Number(number)].paths;
        },
        close: () => new Promise((done) => {
          server.close(() => done(undefined));
          server.closeAllConnections();
        }),
      });
    });
  });
}

module.exports = { serveSite };
