// What the browser tests share: the built site or the reason it is not there, a browser, the one
// check that a page plays, the log of the page's calls into the module, and the modules that
// cannot load.
'use strict';
const fs = require('fs');
const path = require('path');

// The site `make web` built in webBuild. Where the npm registry could not be reached, `make test`
// says so in a file there: the case is skipped (exit 77, which ctest reports as skipped) with the
// reason.
function builtSite(webBuild) {
  const site = path.join(webBuild, 'site');
  if (fs.existsSync(path.join(site, 'index.html'))) return site;
  const unreachable = path.join(webBuild, 'npm-unreachable.txt');
  if (fs.existsSync(unreachable)) {
    console.log(`skipped: ${fs.readFileSync(unreachable, 'utf8').trim()}`);
    process.exit(77);
  }
  console.error(`no site in ${site}: \`make web\` builds it (\`make test\` does so first)`);
  process.exit(1);
}

// Debian's Chromium, headless, through the playwright-core that `make web` installed, on a display
// of `pixelRatio` device pixels to a CSS pixel. Its contexts are made with that ratio as their
// `deviceScaleFactor`: an emulated ratio of another display does not draw WebGL canvases as a
// browser at that ratio does.
const CHROMIUM = '/usr/bin/chromium';
function launch(webBuild, { pixelRatio = 1 } = {}) {
  const { chromium } = require(path.resolve(webBuild, 'npm/node_modules/playwright-core'));
  return chromium.launch({
    executablePath: CHROMIUM, headless: true, args: [`--force-device-scale-factor=${pixelRatio}`],
  });
}

// A name in a WebAssembly module: its length, then its bytes.
function name(text) {
  return [text.length, ...Buffer.from(text)];
}
// A module whose one import, a memory from WASI, the page does not give.
const imports = [0x01, ...name('wasi_snapshot_preview1'), ...name('memory'), 0x02, 0x00, 0x01];
const UNLINKABLE = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x02, imports.length, ...imports]);

// The ways the module can fail to load, what the server answers for it, and the words the page
// says each in.
const BROKEN_MODULES = [
  { what: 'missing', status: 404, body: 'gone', words: /did not arrive/ },
  { what: 'corrupt', status: 200, body: Buffer.from('not a module at all'), words: /damaged/ },
  { what: 'unlinkable', status: 200, body: UNLINKABLE, words: /does not fit this page/ },
];
// What an engine's own message says, which the page's sentence must not.
const ENGINE_WORDS = /magic|WebAssembly|import|404|expected/i;

// Run in the page before its scripts: every call into the loaded module is logged in
// window.moduleCalls as { name, data (fed text), result }.
function logModuleCalls() {
  let real;
  Object.defineProperty(window, 'KelvornModule', {
    configurable: true,
    get: () => real,
    set(module) {
      real = {
        ...module,
        async load(...values) {
          const game = await module.load(...values);
          window.moduleCalls = [];
          for (const name of ['start', 'resize', 'feed', 'step', 'deadline', 'over', 'render']) {
            const call = game[name].bind(game);
            game[name] = (...args) => {
              const result = call(...args);
              window.moduleCalls.push({ name, data: name === 'feed' ? String(args[0]) : null, result });
              return result;
            };
          }
          return game;
        },
      };
    },
  });
}

// Run in the page before its scripts: counts the games shown (`kelvorn-shown`) and the WebGL
// contexts lost. A machine under load can take a page's WebGL context away; the page then draws
// without WebGL, as it should, and a test of the WebGL picture tries a fresh page.
function watchPicture() {
  window.gamesShown = 0;
  window.webglContextsLost = 0;
  window.addEventListener('kelvorn-shown', () => { window.gamesShown += 1; });
  window.addEventListener('webglcontextlost', () => { window.webglContextsLost += 1; }, true);
}

// Run in the page: resolves once a game has shown and two frames were drawn since (when a game
// shows, the page checks its font on the terminal itself).
function pictureSettled() {
  return new Promise((done) => {
    const drawn = () => requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
    if (window.gamesShown > 0) drawn();
    else window.addEventListener('kelvorn-shown', () => setTimeout(drawn), { once: true });
  });
}

// Runs `check(page)`, a check of the page's picture, on a page that `open()` gives, and
// `close(page)` after. A check that fails is tried again, three tries at most: on a fresh page
// where the page lost its WebGL context, otherwise on the same page a few frames later (a loaded
// machine can catch a picture mid-paint; a fault of the page shows in every picture).
async function onWebglPage({ open, close, where }, check) {
  let page = null;
  try {
    for (let tries = 1; ; tries += 1) {
      if (!page) page = await open();
      try {
        return await check(page);
      } catch (error) {
        if (tries === 3) throw error;
        const lost = await page.evaluate(() => window.webglContextsLost).catch(() => 0);
        console.log(`${where}, try ${tries} of 3 failed (${lost ? 'the page lost its WebGL context' : 'the same page again'}):` +
          ` ${error.message}`);
        if (lost) {
          await close(page);
          page = null;
        }
      }
    }
  } finally {
    if (page) await close(page);
  }
}

// Run in the page: whether a line of its terminal holds `wanted`.
function textShown(wanted) {
  const terminal = window.kelvornTerminal;
  if (!terminal) return false;
  const buffer = terminal.buffer.active;
  for (let row = 0; row < terminal.rows; row += 1) {
    if (buffer.getLine(buffer.baseY + row).translateToString(true).includes(wanted)) return true;
  }
  return false;
}

// Run in the page: the terminal's lines as text (none before the terminal is there).
function terminalLines() {
  const terminal = window.kelvornTerminal;
  if (!terminal) return [];
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let row = 0; row < terminal.rows; row += 1) {
    lines.push(buffer.getLine(buffer.baseY + row).translateToString(true));
  }
  return lines;
}

// Waits (in a Playwright page) until a line of the page's terminal holds `text`.
async function waitForText(page, text) {
  try {
    await page.waitForFunction(textShown, text, { timeout: 10000, polling: 20 });
  } catch (error) {
    const shown = await page.evaluate(() => document.body.innerText).catch(() => '(no page)');
    const lines = await page.evaluate(terminalLines).catch(() => []);
    throw new Error(`"${text}" never showed on ${page.url()}; the page shows:\n${lines.join('\n') || shown}`);
  }
}

// Stops the Playwright page's installed fake clock a second ahead of the page's own time: from
// here on a pass comes only with an event, or when the test moves time. The page's time is read
// again if the page's clock overtook it in the meantime (a loaded machine can take a second).
async function stopClock(page) {
  for (let tries = 1; ; tries += 1) {
    try {
      return await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 1000);
    } catch (error) {
      if (tries === 3 || !/to the past/.test(error.message)) throw error;
    }
  }
}

// The page (loaded or loading) plays: a game starts, and `v` shows the version line.
async function plays(page) {
  await waitForText(page, 'Health');
  await page.keyboard.press('v');
  await waitForText(page, 'You are playing version');
}

// The page at `url` plays in a fresh context; resolves to the addresses it asked for.
async function playsAt(browser, url) {
  const context = await browser.newContext({ viewport: { width: 1600, height: 1000 } });
  const asked = [];
  context.on('request', (request) => asked.push(request.url()));
  try {
    const page = await context.newPage();
    await page.goto(url);
    await plays(page);
  } finally {
    await context.close();
  }
  return asked;
}

module.exports = {
  BROKEN_MODULES, ENGINE_WORDS, logModuleCalls, watchPicture, pictureSettled, onWebglPage, terminalLines, textShown,
  builtSite, CHROMIUM, launch, waitForText, stopClock, plays, playsAt,
};
