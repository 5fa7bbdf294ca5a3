// The browser edition measured in each engine (tests/web/engines.js: Chromium, Firefox, WebKit),
// once with WebGL and once without (the terminal's DOM renderer draws, as where a graphics driver
// is blocked), everything served from 127.0.0.1 with the cache lifetimes a host sends, each run in
// a fresh context, medians of RUNS runs:
//   - navigation start to the first play frame in the terminal's buffer, beside a floor page in
//     the same engine: the same xterm.js and renderer writing the game's first frame at the font
//     size and spacing the page chose in that engine and window (so both draw the same pixels),
//     no WebAssembly;
//   - a key's keydown to the terminal write it causes;
//   - terminal writes while the game idles;
//   - the gzipped size of everything the page loads, the module on its own (the same in every
//     engine).
//   node bench/web/measure.js WEB_BUILD [RUNS] [ENGINE...]
// KELVORN_BENCH_WEBGL=on (or off) measures with WebGL only (or without it only).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ENGINES, launch } = require('../../tests/web/engines.js');
const { serveSite } = require('../../tests/web/site_server.js');
const { load } = require('../../src/web/kelvorn_module.js');
const { PAGE, BUDGET, gzipSize } = require('../../tools/site/site.js');

const webBuild = path.resolve(process.argv[2] || 'build-web');
const RUNS = Number(process.argv[3] || 15);
const engines = process.argv.length > 4 ? process.argv.slice(4) : ENGINES;
const RENDERERS = { on: [true], off: [false] }[process.env.KELVORN_BENCH_WEBGL ?? ''] ?? [true, false];
const site = path.join(webBuild, 'site');
const VIEWPORT = { width: 1600, height: 1000 };
const IDLE_MS = 2000;
const SETTLE_MS = 500;
const KEYS = ['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'v', 'v'];

// Run before any script of the page: stamps the first write whose parsing leaves "Health" in the
// buffer, counts writes, and times each keydown to the next write.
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

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;
const kb = (value) => `${(value / 1000).toFixed(1)} kB`;

async function firstFrameOf(engine, url) {
  const page = await engine.open(url, { viewport: VIEWPORT });
  const time = await page.waitFor(() => window.measure.firstFrame);
  return { page, time };
}

// Which of the terminal's renderers draws: the DOM renderer's rows are elements.
const drawsWithWebgl = () => !document.querySelector('.xterm-rows');

async function measureEngine(name, webgl, server, writeFloorFacts) {
  const engine = await launch(name, webBuild, { webgl });
  const results = { page: [], floor: [], keyToWrite: [], idleWrites: [], idleBytes: [] };
  const visit = (folder = '') => server.visit({ prelude: [[instrument]] }) + folder;
  let loaded = null;
  try {
    // The page once, which warms the browser's own start-up out of the first measurement, and
    // tells the font size and spacing the floor then draws at.
    const warm = await firstFrameOf(engine, visit());
    if (await warm.page.evaluate(drawsWithWebgl) !== webgl) {
      throw new Error(`${name} drew ${webgl ? 'without' : 'with'} WebGL, though launched ${webgl ? 'with' : 'without'}`);
    }
    results.layout = await warm.page.evaluate(() => {
      const { fontSize, letterSpacing, lineHeight } = window.kelvornTerminal.options;
      return { fontSize, letterSpacing, lineHeight };
    });
    writeFloorFacts(results.layout);
    await warm.page.close();
    const floor = async () => {
      const { page, time } = await firstFrameOf(engine, visit('floor/'));
      results.floor.push(time);
      await page.close();
    };
    const game = async () => {
      const url = visit();
      const { page, time } = await firstFrameOf(engine, url);
      loaded = loaded || server.requested(url);
      results.page.push(time);
      await sleep(300);
      const before = await page.evaluate(() => [window.measure.writes, window.measure.bytes]);
      await sleep(IDLE_MS);
      const after = await page.evaluate(() => [window.measure.writes, window.measure.bytes]);
      results.idleWrites.push(after[0] - before[0]);
      results.idleBytes.push(after[1] - before[1]);
      // Back and forth, and `v`, each of which changes the screen.
      for (const key of KEYS) {
        await page.press(key);
        await sleep(30);
      }
      results.keyToWrite.push(...(await page.evaluate(() => window.measure.keyToWrite)));
      await page.close();
    };
    // The floor first in one run, the page first in the next; each load waits until the browser
    // has put the last page away, so neither inherits the other's clearing up.
    for (let run = 0; run < RUNS; run += 1) {
      for (const load of run % 2 === 0 ? [floor, game] : [game, floor]) {
        await load();
        await sleep(SETTLE_MS);
      }
    }
  } finally {
    await engine.close();
  }
  return { ...results, loaded };
}

function report(name, results) {
  const pageFrame = median(results.page);
  const floorFrame = median(results.floor);
  const keys = [...results.keyToWrite].sort((a, b) => a - b);
  if (process.env.KELVORN_BENCH_VERBOSE) {
    console.log(JSON.stringify({ page: results.page.map(Math.round), floor: results.floor.map(Math.round) }));
  }
  console.log(`${name} ${results.webgl ? 'with' : 'without'} WebGL, medians of ${RUNS} runs, each in a fresh context:`);
  // Each run's page against the floor loaded beside it, which shared its moment's load.
  const ownRatio = median(results.page.map((time, run) => time / results.floor[run]));
  console.log(`  first play frame in the buffer: ${ms(pageFrame)}; floor page at the page's font` +
    ` (${results.layout.fontSize} px): ${ms(floorFrame)}` +
    ` (${(pageFrame / floorFrame).toFixed(2)} x, each run against its own floor ${ownRatio.toFixed(2)} x;` +
    ' goal <= 1.2 x)');
  console.log(`  keydown to terminal write: median ${ms(median(keys))},` +
    ` 90th percentile ${ms(keys[Math.floor(keys.length * 0.9)])}, largest ${ms(keys[keys.length - 1])}` +
    ` over ${keys.length} keys (goal <= 2 ms)`);
  console.log(`  terminal writes in ${IDLE_MS / 1000} s of idling: median ${median(results.idleWrites)}` +
    ` (runs: ${results.idleWrites.join(' ')}; bytes: ${results.idleBytes.join(' ')}; goal 0 with no monster in sight)`);
}

function reportSizes(loaded) {
  const sizes = [...new Set(loaded)].map((pathname) => {
    const file = path.join(site, pathname === '/' ? PAGE : pathname);
    const bytes = fs.readFileSync(file);
    return { file: path.basename(file), raw: bytes.length, gzip: gzipSize(bytes) };
  }).sort((a, b) => b.gzip - a.gzip);
  const total = sizes.reduce((sum, s) => sum + s.gzip, 0);
  const wasm = sizes.find((s) => s.file.endsWith('.wasm'));
  console.log(`What the page loads, gzipped: ${kb(total)} (goal <= ${BUDGET.firstVisit / 1000} kB);` +
    ` the module: ${kb(wasm.gzip)} (${kb(wasm.raw)} raw; goal <= ${BUDGET.module / 1000} kB)`);
  for (const s of sizes) console.log(`    ${s.file}: ${kb(s.gzip)} gzipped, ${kb(s.raw)} raw`);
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
  fs.copyFileSync(path.join(webBuild, 'bench', 'floor.js'), path.join(floor, 'floor.js'));
  const writeFloorFacts = (layout) => fs.writeFileSync(path.join(floor, 'frame.js'),
    `window.FLOOR = ${JSON.stringify({ ...floorFacts, layout })};\n`);
  // The page's own terminal files, as the build staged them before their names were hashed.
  for (const file of ['xterm.js', 'xterm-webgl.js', 'xterm.css', 'kelvorn.css']) {
    fs.copyFileSync(path.join(webBuild, 'stage', file), path.join(floor, file));
  }

  const server = await serveSite(site, { '/floor/': floor }, { hosted: true });
  let loaded;
  try {
    for (const name of engines) {
      for (const webgl of RENDERERS) {
        const results = await measureEngine(name, webgl, server, writeFloorFacts);
        report(name, { ...results, webgl });
        loaded = results.loaded;
      }
    }
  } finally {
    await server.close();
    fs.rmSync(floor, { recursive: true, force: true });
  }
  reportSizes(loaded);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
