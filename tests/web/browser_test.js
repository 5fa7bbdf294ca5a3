// The page played as a player would, in one browser engine: keys, paste, the end of a game and a
// new one, window sizes, a hostile name, a module that does not load. The screen is read back from
// the page's terminal (window.kelvornTerminal).
//   node browser_test.js WEB_BUILD ENGINE[@RATIO] [CASE...]   (WEB_BUILD: the folder `make web` built)
// One browser serves every case, each case in a fresh context (tests/web/engines.js); with @RATIO,
// on a display of RATIO device pixels to a CSS pixel, as phones and many laptops have. Each case's
// result is printed as web.ENGINE.CASE (web.ENGINE.RATIOx.CASE); a case the engine cannot express
// is skipped with the reason. A failed case leaves its screenshot beside, as web.ENGINE.CASE.png.
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { serveSite } = require('./site_server.js');
const { launch } = require('./engines.js');
const {
  BROKEN_MODULES, ENGINE_WORDS, builtSite, logModuleCalls, onWebglPage,
  pictureSettled, stopClock, terminalLines, textShown, watchPicture,
} = require('./playing.js');
const { decodePng, assertSeamless } = require('./picture.js');

const [webBuild, engineSpec, ...chosen] = process.argv.slice(2);
const [engineName, ratio = '1'] = engineSpec.split('@');
const pixelRatio = Number(ratio);
const RUN = pixelRatio === 1 ? `web.${engineName}` : `web.${engineName}.${ratio}x`;
const SITE = builtSite(webBuild);
const VERSION = fs.readFileSync(path.join(webBuild, 'src/generated/kelvorn_version.txt'), 'utf8').trim();
const VERSION_LINE = `You are playing version '${VERSION}'.`;
const PASTE = (text) => `\x1b[200~${text}\x1b[201~`;
// What only playwright's driver can do, and so only in Chromium.
const CLOCK = { engines: ['chromium'], because: 'it needs an injected clock (playwright\'s page.clock)' };
// What only WebDriver BiDi's Firefox does: Chromium's and WebKit's drivers can change a shown
// page's pixel ratio only without telling the page (no media query changes).
const RATIO_CHANGE = { engines: ['firefox'], because: 'it needs a shown page\'s pixel ratio changed, as its display\'s is' };

// ---- In the page (each function runs there, by itself) ------------------------------------------

// Put first in every page: what goes wrong in it is kept in window.pageErrors.
function collectErrors() {
  window.pageErrors = [];
  const keep = (text) => window.pageErrors.push(text);
  window.addEventListener('error', (event) => {
    keep(event.target === window ? event.message : `could not load ${event.target.src || event.target.href}`);
  }, true);
  window.addEventListener('unhandledrejection', (event) => keep(`unhandled rejection: ${event.reason}`));
  const consoleError = console.error;
  console.error = (...values) => {
    keep(values.join(' '));
    consoleError.apply(console, values);
  };
}

// Keeps the font size and spacing the page makes its terminal with, in window.firstLayout.
function recordFirstLayout() {
  let terminalClass;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => terminalClass,
    set(value) {
      terminalClass = class extends value {
        constructor(options) {
          super(options);
          window.firstLayout = [options.fontSize, options.letterSpacing, options.lineHeight];
        }
      };
    },
  });
}

// Once every write so far is in the terminal's buffer.
function writesDone() {
  return new Promise((done) => window.kelvornTerminal.write('', () => done(true)));
}

// Keeps what the terminal hands over (after the page has had it), in window.handedOver.
function recordTerminalData() {
  window.handedOver = [];
  window.kelvornTerminal.onData((data) => window.handedOver.push(data));
}

function elementShown(id) {
  const element = document.getElementById(id);
  return Boolean(element) && !element.closest('[hidden]') && element.getBoundingClientRect().width > 0;
}

function elementCentre(id) {
  const box = document.getElementById(id).getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// ---- Helpers ------------------------------------------------------------------------------------

const screen = (page) => page.evaluate(terminalLines);

async function waitForText(page, text) {
  try {
    await page.waitFor(textShown, text);
  } catch (error) {
    throw new Error(`"${text}" never showed; the screen:\n${(await screen(page)).join('\n')}`);
  }
}

// The map's width: the play screen's panels start in the first column of the message panel's
// title row.
function mapColumns(lines) {
  const title = lines.find((line) => line.includes('─ messages ─'));
  assert.ok(title, `no message panel:\n${lines.join('\n')}`);
  return title.indexOf('─');
}

// Where the player's `8` stands on the map.
function player(lines) {
  const columns = mapColumns(lines);
  for (let row = 0; row < lines.length; row += 1) {
    const column = lines[row].slice(0, columns).indexOf('8');
    if (column >= 0) return { row, column };
  }
  throw new Error(`no 8 on the map:\n${lines.join('\n')}`);
}

async function mapText(page) {
  const lines = await screen(page);
  const columns = mapColumns(lines);
  return lines.map((line) => line.slice(0, columns)).join('\n');
}

// The game still plays, with everything sent before taken: `v`, taken after all of it, shows the
// version line on the play screen.
async function assertStillPlaying(page) {
  await page.press('v');
  await waitForText(page, VERSION_LINE);
  const text = (await screen(page)).join('\n');
  assert.ok(text.includes('Health') && !text.includes('Game ended'), `the game ended:\n${text}`);
}

async function clickOn(page, id) {
  const { x, y } = await page.evaluate(elementCentre, id);
  await page.click(x, y);
}

// The play screen's whole frame, 120 x 43 in the terminal and inside the window: the map from the
// first row to the last, the two panels' title lines reaching the last column.
async function assertWholePlayScreen(page) {
  const size = await page.evaluate(() => [window.kelvornTerminal.cols, window.kelvornTerminal.rows]);
  assert.deepEqual(size, [120, 43]);
  const lines = await screen(page);
  for (const row of [0, 22]) {
    assert.equal([...lines[row]].length, 120, `a panel's title row: ${lines[row]}`);
  }
  assert.ok(lines[22].includes('─ messages ─'), `the message panel's title row: ${lines[22]}`);
  assert.notEqual(lines[42][0], ' ', `the map's last row: ${lines[42]}`);
  const layout = await page.evaluate(() => {
    const box = document.querySelector('.xterm-screen').getBoundingClientRect();
    return {
      box: [box.left, box.top, box.right, box.bottom],
      window: [window.innerWidth, window.innerHeight],
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
    };
  });
  assert.ok(layout.box[0] >= 0 && layout.box[1] >= 0, `screen starts outside: ${JSON.stringify(layout)}`);
  assert.ok(layout.box[2] <= layout.window[0] + 0.5 && layout.box[3] <= layout.window[1] + 0.5,
    `screen ends outside the window: ${JSON.stringify(layout)}`);
  assert.ok(layout.scroll[0] <= layout.window[0] && layout.scroll[1] <= layout.window[1],
    `the page scrolls: ${JSON.stringify(layout)}`);
}

async function assertNoErrors(page) {
  assert.deepEqual(await page.evaluate(() => window.pageErrors), []);
}

// ---- The cases ----------------------------------------------------------------------------------
// Each runs with open(options), which opens the page in a fresh context of the engine:
//   query: added to the address; viewport: { width, height } (1600 x 1000);
//   prelude: more functions run before the page's scripts; replace: replies in place of files
//   (tests/web/site_server.js); setup: given the driver's own page before it loads.
// A case that only some engines can express names them, and why the others cannot.

const STEPS = [
  { key: 'ArrowRight', row: 0, column: 1 },
  { key: 'ArrowLeft', row: 0, column: -1 },
  { key: 'ArrowDown', row: 1, column: 0 },
  { key: 'ArrowUp', row: -1, column: 0 },
];
const FLOOR = ' ';

const cases = {
  loads: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    assert.ok((await screen(page)).join('\n').includes(' Unknown '), 'the fallback name');
    const focus = await page.evaluate(() => document.activeElement.className);
    assert.match(focus, /xterm-helper-textarea/, 'the keyboard goes to the terminal');
    const cursors = await page.evaluate(() => document.querySelectorAll('.xterm-cursor').length);
    assert.equal(cursors, 0, 'no cursor is drawn');
    await assertNoErrors(page);
  },

  arrow_moves_player: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    // A click on the page around the terminal leaves the keys with the game.
    await page.click(2, 2);
    const lines = await screen(page);
    const from = player(lines);
    const step = STEPS.find(({ row, column }) =>
      from.column + column < mapColumns(lines) && (lines[from.row + row] || '')[from.column + column] === FLOOR);
    assert.ok(step, `no floor beside the 8:\n${lines.join('\n')}`);
    await page.press(step.key);
    await page.waitFor((at, columns) => {
      const buffer = window.kelvornTerminal.buffer.active;
      return buffer.getLine(buffer.baseY + at.row).translateToString(true).slice(0, columns).indexOf('8') !== at.column;
    }, from, mapColumns(lines));
    assert.deepEqual(player(await screen(page)), { row: from.row + step.row, column: from.column + step.column },
      `${step.key} from ${JSON.stringify(from)}`);
  },

  // The page as one file (kelvorn.html), opened from disk: no server and no network.
  one_file_from_disk: async ({ open }) => {
    const page = await open({ address: pathToFileURL(path.join(webBuild, 'kelvorn.html')).href });
    await waitForText(page, 'Health');
    await page.press('v');
    await waitForText(page, VERSION_LINE);
  },

  version_line: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    await page.press('v');
    await waitForText(page, VERSION_LINE);
  },

  // Pasted text reaches the game as a paste, which it ignores, and text that comes in without a
  // key is not the game's: a `q` each way, then the game still plays.
  paste_does_nothing: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    await page.evaluate(recordTerminalData);
    // The browser's own paste: Ctrl+V with a `q` copied (Ctrl+C) from a field of the page.
    await page.evaluate(() => {
      const field = document.createElement('textarea');
      field.id = 'copied';
      field.value = 'q';
      document.body.appendChild(field);
      field.select();
    });
    await page.press('Control+c');
    await page.evaluate(() => {
      document.getElementById('copied').remove();
      window.kelvornTerminal.focus();
    });
    await page.press('Control+v');
    // A paste event as a script or an extension fires it, the terminal's own paste, and text put
    // in as an input method puts it.
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'q');
      // Firefox fills the event's data from `dataType` and `data`, the others from `clipboardData`.
      document.activeElement.dispatchEvent(new ClipboardEvent('paste',
        { clipboardData: data, dataType: 'text/plain', data: 'q', bubbles: true, cancelable: true }));
    });
    await page.evaluate(() => window.kelvornTerminal.paste('q'));
    await page.insertText('q');
    await assertStillPlaying(page);
    assert.deepEqual(await page.evaluate(() => window.handedOver),
      [PASTE('q'), PASTE('q'), PASTE('q'), 'q', 'v'], 'what the terminal handed over');
    await page.press('q');
    await waitForText(page, 'Game ended');
  },

  browser_keys_stay_the_browsers: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    await page.evaluate(() => {
      window.prevented = {};
      // Seen first, judged once every handler had its turn (the terminal stops the keys it takes).
      window.addEventListener('keydown', (event) => {
        if (event.key === 'Control') return;
        const name = [event.ctrlKey && 'Control', event.key].filter(Boolean).join('+');
        setTimeout(() => { window.prevented[name] = event.defaultPrevented; });
      }, true);
    });
    const keys = { 'Control+r': false, F5: false, 'Control+w': false, F11: false, a: false,
      Enter: false, 'Control+q': false, ArrowUp: true, p: true, v: true };
    for (const key of Object.keys(keys)) await page.press(key);
    const seen = await page.waitFor((count) => Object.keys(window.prevented).length === count && window.prevented,
      Object.keys(keys).length);
    assert.deepEqual(seen, keys);
  },

  no_burst_after_background: {
    ...CLOCK,
    run: async ({ open }) => {
      const page = await open({ prelude: [[logModuleCalls]], setup: ({ context }) => context.clock.install() });
      await waitForText(page, 'Health');
      const { clock } = page.native.page;
      await stopClock(page.native.page);
      const passes = () => page.evaluate(() => window.moduleCalls.filter((call) => call.name === 'step' && call.result).length);
      // A tab in the background for a minute, whose timer fires once on its return: one pass.
      const before = await passes();
      await clock.fastForward(60000);
      assert.equal(await passes() - before, 1, 'passes on the return');
      // Then the pace again: a pass every 100 ms.
      const resumed = await passes();
      await clock.runFor(1000);
      const paced = await passes() - resumed;
      assert.ok(paced >= 9 && paced <= 11, `passes in one second: ${paced}`);
    },
  },

  seconds_played: {
    ...CLOCK,
    run: async ({ open }) => {
      const page = await open({ setup: ({ context }) => context.clock.install() });
      await waitForText(page, 'Health');
      await page.native.page.clock.fastForward(2100);
      await page.press('q');
      await waitForText(page, 'Game ended');
      const text = (await screen(page)).join(' ').replace(/[│ ]+/g, ' ');
      const seconds = Number(/You played (\d+) seconds/.exec(text)[1]);
      assert.ok(seconds >= 2 && seconds <= 5, `seconds played: ${seconds}`);
    },
  },

  // Wherever the focus went (Tab, a click beside the screen), the game's keys reach the game.
  keys_after_tab_and_click: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    await page.press('Tab');
    await page.press('Tab');
    await page.press('v');
    await waitForText(page, VERSION_LINE);
    await page.click(3, 997);
    await page.press('Tab');
    await page.press('q');
    await waitForText(page, 'Game ended');
    await assertNoErrors(page);
  },

  end_and_new_game: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    const firstMap = await mapText(page);
    await page.press('q');
    await waitForText(page, 'Game ended');
    assert.ok(!(await page.evaluate(elementShown, 'new-game')), 'no offer before the last q');
    await page.press('q');
    await page.waitFor(elementShown, 'new-game');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'new-game');
    await page.evaluate(writesDone);
    assert.ok((await screen(page)).join('\n').includes('Game ended'), 'the end screen stays');
    await page.press('Enter');
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    assert.ok(!(await page.evaluate(elementShown, 'new-game')), 'the offer goes with the new game');
    assert.notEqual(await mapText(page), firstMap, 'the new game has a new dungeon');
    await page.press('q');
    await waitForText(page, 'Game ended');
    await page.press('q');
    await page.waitFor(elementShown, 'new-game');
    await clickOn(page, 'new-game');
    await waitForText(page, 'Health');
    await assertNoErrors(page);
  },

  // Each font size the terminal takes costs its renderer a new set of glyphs: the page measures the
  // font as the terminal does, and makes it at the size (and spacing) the screen then fits at.
  starts_at_its_fitted_font: async ({ open }) => {
    for (const viewport of [{ width: 1600, height: 1000 }, { width: 1280, height: 800 },
      { width: 1000, height: 700 }]) {
      const page = await open({ viewport, prelude: [[recordFirstLayout]] });
      await waitForText(page, 'Health');
      await page.evaluate(pictureSettled);
      const [first, fitted] = await page.evaluate(() => {
        const { fontSize, letterSpacing, lineHeight } = window.kelvornTerminal.options;
        return [window.firstLayout, [fontSize, letterSpacing, lineHeight]];
      });
      assert.deepEqual(fitted, first, `${JSON.stringify(viewport)}: made at ${first}, fitted at ${fitted} (size, spacing, line height)`);
      await assertWholePlayScreen(page);
      await page.close();
    }
  },

  // The WebGL renderer draws the fog, box lines and panels itself, in every engine that has WebGL.
  draws_without_seams: async ({ open }) => {
    const fonts = new Set();
    for (const viewport of [{ width: 1600, height: 1000 }, { width: 1280, height: 800 },
      { width: 1000, height: 700 }, { width: 2400, height: 1400 }]) {
      const where = JSON.stringify(viewport);
      await onWebglPage({ open: () => open({ viewport }), close: (page) => page.close(), where }, async (page) => {
        await waitForText(page, 'Health');
        await page.evaluate(pictureSettled);
        const drawn = await page.evaluate(() => ({
          webgl: document.querySelector('.xterm-screen canvas') !== null,
          font: window.kelvornTerminal.options.fontSize,
          box: document.querySelector('.xterm-screen').getBoundingClientRect().toJSON(),
          pixelRatio: devicePixelRatio,
        }));
        assert.ok(drawn.webgl, `${where}: the WebGL renderer draws`);
        assert.equal(drawn.pixelRatio, pixelRatio, `${where}: device pixels to a CSS pixel`);
        fonts.add(drawn.font);
        const lines = await screen(page);
        assertSeamless(decodePng(Buffer.from(await page.screenshot())), {
          lines, terminal: drawn.box, pixelRatio, mapColumns: mapColumns(lines), where,
        });
      });
    }
    assert.ok(fonts.size >= 3, `font sizes tried: ${[...fonts]}`);
  },

  // A window moved to a display of another pixel ratio, without changing its size: the layout is
  // the one a page opened there starts with, and the whole screen still shows.
  moved_to_another_pixel_ratio: {
    ...RATIO_CHANGE,
    run: async ({ open }) => {
      const viewport = { width: 1280, height: 800 };
      const atRatio = (ratio) => (native) => native.page.setViewport({ ...viewport, deviceScaleFactor: ratio });
      const layout = (page) => page.evaluate(() => {
        const { fontSize, letterSpacing, lineHeight } = window.kelvornTerminal.options;
        return [fontSize, letterSpacing, lineHeight];
      });
      const settledLayout = async (page) => {
        await waitForText(page, 'Health');
        await page.evaluate(pictureSettled);
        return layout(page);
      };
      const wanted = await settledLayout(await open({ viewport, setup: atRatio(2 * pixelRatio) }));
      const page = await open({ viewport, setup: atRatio(pixelRatio) });
      assert.notDeepEqual(await settledLayout(page), wanted, 'the two ratios need two layouts here');
      await atRatio(2 * pixelRatio)(page.native);
      await page.evaluate(pictureSettled);
      assert.deepEqual(await layout(page), wanted, 'the layout a page opened at the new ratio starts with');
      await assertWholePlayScreen(page);
    },
  },

  resize_keeps_screen_whole: async ({ open }) => {
    const page = await open();
    await waitForText(page, 'Health');
    // The page's own resize handler runs before this one: once this one has seen a size, the page
    // has fitted the terminal to it.
    await page.evaluate(() => {
      window.addEventListener('resize', () => { window.handledSize = [innerWidth, innerHeight]; });
    });
    const resize = async ({ width, height }) => {
      await page.setViewport({ width, height });
      await page.waitFor((wanted) => String(window.handledSize) === String(wanted), [width, height]);
      await page.evaluate(writesDone);
    };
    for (const viewport of [{ width: 1000, height: 700 }, { width: 2400, height: 1400 },
      { width: 1280, height: 600 }, { width: 900, height: 900 }]) {
      await resize(viewport);
      await assertWholePlayScreen(page);
      const font = await page.evaluate(() => window.kelvornTerminal.options.fontSize);
      assert.ok(font >= 7, `font size ${font} at ${JSON.stringify(viewport)}`);
    }
    // Too small for a legible font: the game's own notice, still without scroll bars. (MiniBrowser's
    // window is no narrower than its toolbar, about 450 pixels.)
    await resize({ width: 480, height: 300 });
    await waitForText(page, 'Terminal needs');
    const scroll = await page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
      document.documentElement.scrollHeight <= innerHeight]);
    assert.deepEqual(scroll, [true, true]);
    await resize({ width: 1600, height: 1000 });
    await assertWholePlayScreen(page);
    await assertNoErrors(page);
  },

  hostile_name: async ({ open }) => {
    const name = '\x1b]0;owned\x07\x1b[2J\x1b[31mEvil\u202eeman\u2066x\u2069\u200b' + 'A'.repeat(10000);
    const page = await open({ query: `?name=${encodeURIComponent(name)}` });
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    const lines = await screen(page);
    const title = lines[0].slice(mapColumns(lines));
    assert.match(title, /^ �\]0;owned��\[2J�\[31mEvilemanxAAAA+$/u, `name title: ${title}`);
    const text = lines.join('\n');
    for (const invisible of ['\u202e', '\u2066', '\u2069', '\u200b', '\x1b']) {
      assert.ok(!text.includes(invisible), `U+${invisible.codePointAt(0).toString(16)} reached the screen`);
    }
    assert.equal(await page.evaluate(() => document.title), 'Kelvorn');
    await page.close();
    // A name that is nothing but invisible characters is no name.
    const blank = await open({ query: `?name=${encodeURIComponent('\u202e\u200b')}` });
    await waitForText(blank, ' Unknown ');
  },

  broken_module: async ({ open }) => {
    const message = (page) => page.waitFor(() => {
      const element = document.getElementById('message');
      return !element.hidden && element.textContent;
    });
    // Each failure in the player's words, none of the engine's, with a way to try again.
    for (const { what, status, body, words } of BROKEN_MODULES) {
      const page = await open({ replace: [{ file: /\.wasm$/, status, type: 'application/wasm', body }] });
      const sentence = await message(page);
      assert.match(sentence, /^Kelvorn could not be loaded: /, `${what}: ${sentence}`);
      assert.match(sentence, words, `${what}: ${sentence}`);
      assert.doesNotMatch(sentence, ENGINE_WORDS, `${what}: the engine's words: ${sentence}`);
      assert.ok(await page.evaluate(elementShown, 'try-again'), `${what}: no way to try again`);
      await page.close();
    }
    const none = await open({ prelude: [[() => { delete window.WebAssembly; }]] });
    assert.match(await message(none), /needs WebAssembly/);
  },
};

// ---- The run ------------------------------------------------------------------------------------

// Runs one case in a fresh context, its pages closed whatever happens.
async function runCase(engine, server, name, run) {
  const pages = [];
  // A page of the site, through a visit of its own; or, given an address, that page as it is.
  const open = async ({ query = '', viewport = { width: 1600, height: 1000 }, prelude = [], replace, setup, address } = {}) => {
    const url = address || server.visit({ prelude: [[collectErrors], [watchPicture], ...prelude], replace }) + query;
    const page = await engine.open(url, { viewport, setup });
    pages.push(page);
    return page;
  };
  const picture = `${RUN}.${name}.png`;
  fs.rmSync(picture, { force: true });
  try {
    await run({ open });
  } catch (error) {
    const last = pages[pages.length - 1];
    if (last && !last.closed) {
      await last.screenshot().then((png) => fs.writeFileSync(picture, png),
        (reason) => console.log(`(no screenshot: ${reason.message})`));
    }
    throw error;
  } finally {
    for (const page of pages) await page.close();
  }
}

(async () => {
  const names = chosen.length > 0 ? chosen : Object.keys(cases);
  for (const name of names) {
    if (!cases[name]) throw new Error(`no case "${name}"; the cases: ${Object.keys(cases).join(' ')}`);
  }
  const started = Date.now();
  const seconds = (since) => `${((Date.now() - since) / 1000).toFixed(1)} s`;
  const server = await serveSite(SITE);
  const engine = await launch(engineName, webBuild, { pixelRatio });
  console.log(`${RUN}: the browser started in ${seconds(started)}`);
  const failed = [];
  const skipped = [];
  try {
    for (const name of names) {
      const { engines, because, run } = typeof cases[name] === 'function' ? { run: cases[name] } : cases[name];
      const test = `${RUN}.${name}`;
      if (engines && !engines.includes(engineName)) {
        skipped.push(name);
        console.log(`${test}: skipped, only in ${engines.join(' and ')}: ${because}`);
        continue;
      }
      const caseStarted = Date.now();
      try {
        await runCase(engine, server, name, run);
        console.log(`${test}: passed (${seconds(caseStarted)})`);
      } catch (error) {
        failed.push(name);
        console.log(`${test}: FAILED (${seconds(caseStarted)})\n${error.stack || error}`);
      }
    }
  } finally {
    await engine.close();
    await server.close();
  }
  const passed = names.length - failed.length - skipped.length;
  console.log(`${RUN}: ${passed} passed, ${skipped.length} skipped, ${failed.length} failed` +
    ` in ${seconds(started)}${failed.length ? `; failed: ${failed.join(' ')}` : ''}`);
  process.exitCode = failed.length ? 1 : 0;
})().catch((error) => {
  console.error(`${RUN}: ${error.stack || error}`);
  process.exit(1);
});
