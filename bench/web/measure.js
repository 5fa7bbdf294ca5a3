// The browser edition measured in headless Chromium, everything served from 127.0.0.1, each run
// in a fresh browser context, medians of RUNS runs:
//   - navigation start to the first play frame in the terminal's buffer, beside a floor page (the
//     same xterm.js writing the game's first frame, no WebAssembly);
//   - the gzipped size of everything the page loads, the module on its own;
//   - a key's keydown to the terminal write it causes;
//   - terminal writes while the game idles.
//   node bench/web/measure.js WEB_BUILD [RUNS]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const webBuild = path.resolve(process.argv[2] || 'build-web');
const RUNS = Number(process.argv[3] || 15);
const site = path.join(webBuild, 'site');
const { chromium } = require(path.join(webBuild, 'npm/node_modules/playwright-core'));
const { serveSite } = require('../../tests/web/site_server.js');
const { load } = require('../../src/web/kelvorn_module.js');

// Installed before any script of the page: stamps the first write whose parsing leaves "Health"
// in the buffer, counts writes, and times each keydown to the next write.
function instrument() {
  window.measure = { firstFrame: null, writes: 0, bytes: 0, keyToWrite: [], keydown: null };
  window.addEventListener('keydown', () => {
    window.measure.keydown = performance.now();
  }, true);
  let terminalClass;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => terminalClass,
    set(value) {
      terminalClass = value;
      const write = value.prototype.write;
      value.prototype.write = function (data, callback) {
        const now = performance.now();
        const m = window.measure;
        m.writes += 1;
        m.bytes += data.length;
        if (m.keydown !== null) {
          m.keyToWrite.push(now - m.keydown);
          m.keydown = null;
        }
        return write.call(this, data, () => {
          if (m.firstFrame === null) {
            const buffer = this.buffer.active;
            for (let row = 0; row < this.rows; row += 1) {
              if (buffer.getLine(row).translateToString(true).includes('Health')) {
                m.firstFrame = performance.now();
                break;
              }
            }
          }
          if (callback) callback();
        });
      };
    },
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

async function firstFrameOf(browser, url, loaded) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  if (loaded) page.on('response', (response) => loaded.add(new URL(response.url()).pathname));
  await page.goto(url);
  await page.waitForFunction(() => window.measure.firstFrame !== null, null, { timeout: 10000 });
  const time = await page.evaluate(() => window.measure.firstFrame);
  return { context, page, time };
}

(async () => {
  // The floor's frame: the game's own first frame on its whole screen, with the modes and the
  // fonts the page takes from the module.
  const game = await load(fs.readFileSync(path.join(webBuild, 'kelvorn.wasm')));
  game.start('', 0);
  game.resize(game.screen.columns, game.screen.rows);
  game.step(0);
  const floorFacts = {
    frame: Buffer.from(game.render()).toString('base64'),
    screen: game.screen,
    modes: game.modes.set,
    fontFamilies: game.fontFamilies,
  };
  const floor = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvorn-floor-'));
  fs.copyFileSync(path.join(__dirname, 'floor.html'), path.join(floor, 'index.html'));
  fs.copyFileSync(path.join(__dirname, 'floor.js'), path.join(floor, 'floor.js'));
  fs.writeFileSync(path.join(floor, 'frame.js'), `window.FLOOR = ${JSON.stringify(floorFacts)};\n`);

  const server = await serveSite(site, { '/floor/': floor });
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  const results = { page: [], floor: [], keyToWrite: [], idleWrites: [], idleBytes: [] };
  const loaded = new Set();
  try {
    // Warm the browser's own start-up out of the first measurement.
    (await firstFrameOf(browser, `${server.url}floor/`)).context.close();
    for (let run = 0; run < RUNS; run += 1) {
      const floorRun = await firstFrameOf(browser, `${server.url}floor/`);
      results.floor.push(floorRun.time);
      await floorRun.context.close();

      const { context, page, time } = await firstFrameOf(browser, server.url, loaded);
      results.page.push(time);
      // Idle: two seconds without a key.
      await page.waitForTimeout(300);
      const before = await page.evaluate(() => [window.measure.writes, window.measure.bytes]);
      await page.waitForTimeout(2000);
      const after = await page.evaluate(() => [window.measure.writes, window.measure.bytes]);
      results.idleWrites.push(after[0] - before[0]);
      results.idleBytes.push(after[1] - before[1]);
      // Keys: back and forth, and `v`, each of which changes the screen.
      for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'v', 'v']) {
        await page.keyboard.press(key);
        await page.waitForTimeout(30);
      }
      results.keyToWrite.push(...(await page.evaluate(() => window.measure.keyToWrite)));
      await context.close();
    }
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(floor, { recursive: true, force: true });
  }

  const sizes = [...loaded].map((pathname) => {
    const file = path.join(site, pathname === '/' ? 'index.html' : pathname);
    const bytes = fs.readFileSync(file);
    return { file: path.basename(file), raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }).sort((a, b) => b.gzip - a.gzip);
  const total = sizes.reduce((sum, s) => sum + s.gzip, 0);
  const wasm = sizes.find((s) => s.file.endsWith('.wasm'));
  const ms = (value) => `${value.toFixed(1)} ms`;
  const kb = (value) => `${(value / 1000).toFixed(1)} kB`;
  const pageFrame = median(results.page);
  const floorFrame = median(results.floor);

  if (process.env.KELVORN_BENCH_VERBOSE) console.log(JSON.stringify({ page: results.page.map(Math.round), floor: results.floor.map(Math.round) }));
  console.log(`Medians of ${RUNS} runs, each in a fresh browser context (headless Chromium, 127.0.0.1):`);
  console.log(`  first play frame in the buffer: ${ms(pageFrame)}; floor page: ${ms(floorFrame)}` +
    ` (${(pageFrame / floorFrame).toFixed(2)} x; goal <= 1.2 x)`);
  console.log(`  what the page loads, gzipped: ${kb(total)} (goal <= 200 kB); the module: ${kb(wasm.gzip)}` +
    ` (${kb(wasm.raw)} raw; goal <= 60 kB)`);
  for (const s of sizes) console.log(`    ${s.file}: ${kb(s.gzip)} gzipped, ${kb(s.raw)} raw`);
  const keys = [...results.keyToWrite].sort((a, b) => a - b);
  console.log(`  keydown to terminal write: median ${ms(median(keys))},` +
    ` 90th percentile ${ms(keys[Math.floor(keys.length * 0.9)])}, largest ${ms(keys[keys.length - 1])}` +
    ` over ${keys.length} keys (goal <= 2 ms)`);
  console.log(`  terminal writes in 2 s of idling: median ${median(results.idleWrites)}` +
    ` (runs: ${results.idleWrites.join(' ')}; bytes: ${results.idleBytes.join(' ')}; goal 0 with no monster in sight)`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
