// What the browser tests share: the built site or the reason it is not there, the game's facts
// from its module, a browser, the one check that a page plays, what runs in a page before its
// scripts (hooks on the module's loading, a log of the page's calls into it, a fake clock), and
// the modules that cannot load.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { load } = require('../../src/web/kelvorn_module.js');

// The site `make web` built in webBuild, or why it is not there: where the npm registry could
// not be reached, `make test` says so in a file there, and the browser tests are skipped with
// that reason.
/**
 * @param {string} webBuild the folder `make web` built
 * @returns {{ site?: string, skipped?: string }}
 */
function siteOrSkip(webBuild) {
  const site = path.join(webBuild, 'site');
  if (fs.existsSync(path.join(site, 'index.html'))) return { site };
  const unreachable = path.join(webBuild, 'npm-unreachable.txt');
  if (fs.existsSync(unreachable)) return { skipped: fs.readFileSync(unreachable, 'utf8').trim() };
  throw new Error(`no site in ${site}: \`make web\` builds it (\`make test\` does so first)`);
}

// The site `make web` built in webBuild; where it could not be built for want of the npm
// registry, the test is skipped (exit 77, which ctest reports as skipped) with the reason.
function builtSite(webBuild) {
  try {
    const { site, skipped } = siteOrSkip(webBuild);
    if (site) return site;
    console.log(`skipped: ${skipped}`);
    process.exit(77);
  } catch (error) {
    console.error(error.message);
    process.exit(1);
  }
}

// Debian's Chromium, headless, through the playwright-core that `make web` installed, on a display
// of `pixelRatio` device pixels to a CSS pixel. Its contexts are made with that ratio as their
// `deviceScaleFactor`: an emulated ratio of another display does not draw WebGL canvases as a
// browser at that ratio does. Without `webgl`, the browser has none (the terminal draws with its
// DOM renderer, as in a browser whose graphics driver is blocked).
const CHROMIUM = '/usr/bin/chromium';
function launch(webBuild, { pixelRatio = 1, webgl = true } = {}) {
  const { chromium } = require(path.resolve(webBuild, 'npm/node_modules/playwright-core'));
  return chromium.launch({
    executablePath: CHROMIUM, headless: true,
    args: [`--force-device-scale-factor=${pixelRatio}`, ...(webgl ? [] : ['--disable-webgl'])],
  });
}

// A name in a WebAssembly module: its length, then its bytes.
function name(text) {
  return [text.length, ...Buffer.from(text)];
}
// A module whose one import, a memory from WASI, the page does not give.
const imports = [0x01, ...name('wasi_snapshot_preview1'), ...name('memory'), 0x02, 0x00, 0x01];
const UNLINKABLE = Buffer.from([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x02, imports.length, ...imports]);

// The ways the module can fail to load, what the server answers for it (site_server.js's
// replies), and the words the page says each in: the host or the network (a 404, no answer, a
// download broken off halfway through the real module), and the engine refusing what came.
/** @param {Buffer} module the real module's bytes */
const brokenModules = (module) => [
  { what: 'missing', status: 404, body: 'gone', words: /did not arrive/ },
  { what: 'no answer', cut: 'before', words: /did not arrive/ },
  { what: 'broken off', status: 200, body: module, cut: 'during', words: /did not arrive/ },
  { what: 'corrupt', status: 200, body: Buffer.from('not a module at all'), words: /damaged/ },
  { what: 'unlinkable', status: 200, body: UNLINKABLE, words: /does not fit this page/ },
];
// What an engine's own message says, which the page's sentence must not.
const ENGINE_WORDS = /magic|WebAssembly|import|404|expected/i;

// Run in the page before its scripts, first of those below: the module's `load` goes through the
// hooks in window.moduleLoadHooks, each `(load, ...values) => game`, the first outermost.
function hookModuleLoad() {
  window.moduleLoadHooks = [];
  let real;
  Object.defineProperty(window, 'KelvornModule', {
    configurable: true,
    get: () => real,
    set(module) {
      const load = window.moduleLoadHooks.reduceRight((inner, hook) => (...values) => hook(inner, ...values), module.load);
      real = { ...module, load };
    },
  });
}

// Run in the page before its scripts: every call into the loaded module is logged in
// window.moduleCalls as { name, data (fed text), result } (of a frame, its length: a driver can
// take long to carry many bytes back).
function logModuleCalls() {
  window.moduleLoadHooks.push(async (load, ...values) => {
    const game = await load(...values);
    // The game the page plays, for what the tests ask of it (its words).
    window.kelvornGame = game;
    window.moduleCalls = [];
    for (const name of ['start', 'resize', 'feed', 'step', 'deadline', 'over', 'render']) {
      const call = game[name].bind(game);
      game[name] = (...args) => {
        const result = call(...args);
        window.moduleCalls.push({
          name, data: name === 'feed' ? String(args[0]) : null, result: result instanceof Uint8Array ? result.length : result,
        });
        return result;
      };
    }
    return game;
  });
}

// Run in the page before its scripts: the module loads only once window.releaseModule() is
// called.
function holdModule() {
  const released = new Promise((release) => { window.releaseModule = release; });
  window.moduleLoadHooks.push(async (load, ...values) => {
    await released;
    return load(...values);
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
  } catch {
    const shown = await page.evaluate(() => document.body.innerText).catch(() => '(no page)');
    const lines = await page.evaluate(terminalLines).catch(() => []);
    throw new Error(`"${text}" never showed on ${page.url()}; the page shows:\n${lines.join('\n') || shown}`);
  }
}

// The fake clock that playwright's page.clock puts in a page, as a function to run in a page
// before its scripts (site_server.js's prelude), in any engine: Firefox's and WebKit's drivers
// have no clock of their own. It takes over the page's timers, animation frames and time, runs
// with the real time until paused, and is driven through window.kelvornClock (its controller:
// pauseAt(time), runFor(ms), fastForward(ms)). Taken from the playwright-core that `make web`
// installed, where it is kept as the source of a script.
/**
 * @param {string} webBuild the folder `make web` built
 * @returns {string} the source of a function to run in a page
 */
function clockPrelude(webBuild) {
  const bundle = path.join(webBuild, 'npm/node_modules/playwright-core/lib/coreBundle.js');
  const found = /clockSource\.ts"\(\) \{\s*"use strict";\s*source = ('(?:[^'\\]|\\.)*');/.exec(fs.readFileSync(bundle, 'utf8'));
  if (!found) throw new Error(`no clock's source in ${bundle}: has playwright-core's layout changed?`);
  const source = vm.runInNewContext(found[1]);
  return `function installClock() {
    const module = { exports: {} };
    const now = Date.now();
    ${source}
    // The bundle's exports are getters, as functions.
    window.kelvornClock = module.exports.inject()(globalThis, 'browser').controller;
    window.kelvornClock.install(now);
  }`;
}

// The facts of the game the tests need, from the site's own module loaded under node: the
// screen's size ({ columns, rows }), whether a key (KeyboardEvent.key) is one of the game's, and
// the version.
/**
 * @param {string} webBuild the folder `make web` built
 * @returns {Promise<{ screen: { columns: number, rows: number }, isGameKey: (name: string) => boolean, version: string }>}
 */
async function gameFacts(webBuild) {
  const site = path.join(webBuild, 'site');
  const file = fs.readdirSync(site).find((name) => /^kelvorn\.[0-9a-f]+\.wasm$/.test(name));
  if (!file) throw new Error(`no kelvorn.HASH.wasm in ${site}`);
  const game = await load(fs.readFileSync(path.join(site, file)));
  const version = fs.readFileSync(path.join(webBuild, 'src/generated/kelvorn_version.txt'), 'utf8').trim();
  return { screen: game.screen, isGameKey: (name) => game.isGameKey(name), version };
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

// Run in the page before its scripts: a browser that knows WebGL 2 yet turns it down (a blocked
// graphics driver, WebGL switched off), so that xterm.js's DOM renderer draws.
function withoutWebgl() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = /** @type {any} */ (function (kind, ...options) {
    return kind.startsWith('webgl') ? null : getContext.call(this, kind, ...options);
  });
}

module.exports = {
  brokenModules, ENGINE_WORDS, hookModuleLoad, logModuleCalls, holdModule, watchPicture, pictureSettled,
  terminalLines, textShown, siteOrSkip, builtSite, CHROMIUM, launch, clockPrelude, gameFacts, waitForText, plays, playsAt,
  withoutWebgl,
};
