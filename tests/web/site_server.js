// A static server for the built site on 127.0.0.1 and a free port, as any static host serves it
// (the module as application/wasm). The browser tests and the benchmark start their own.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.map': 'application/json',
};

// Resolves to { url, close() } once the server listens.
function serveSite(root, extraRoots = {}) {
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let base = root;
    let relative = pathname;
    for (const [prefix, folder] of Object.entries(extraRoots)) {
      if (pathname.startsWith(prefix)) {
        base = folder;
        relative = pathname.slice(prefix.length - 1);
      }
    }
    const file = path.join(base, path.normalize(relative.endsWith('/') ? `${relative}index.html` : relative));
    if (!file.startsWith(base) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

module.exports = { serveSite };
