// The page in headless Chromium, played as a player would: keys, paste, the end of a game and a
// new one, window sizes, a hostile name, a module that does not load. The screen is read back
// from the page's terminal (window.kelvornTerminal). One case per run:
//   node browser_test.js WEB_BUILD CASE      (WEB_BUILD: the folder `make web` built)
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { builtSite } = require('./playing.js');
const { serveSite } = require('./site_server.js');

const [webBuild, caseName] = process.argv.slice(2);
const SITE = builtSite(webBuild);
const { chromium } = require(path.join(webBuild, 'npm/node_modules/playwright-core'));
const VERSION = /TEXT = "([^"]*)"/.exec(
  fs.readFileSync(path.join(webBuild, 'src/generated/kelvorn_version.hpp'), 'utf8'))[1];
const MAP_COLUMNS = 73;

// The terminal's lines as text.
function screen(page) {
  return page.evaluate(() => {
    const buffer = window.kelvornTerminal.buffer.active;
    const lines = [];
    for (let row = 0; row < window.kelvornTerminal.rows; row += 1) {
      lines.push(buffer.getLine(buffer.baseY + row).translateToString(true));
    }
    return lines;
  });
}

async function waitForText(page, text, timeout = 5000) {
  try {
    await page.waitForFunction((wanted) => {
      const terminal = window.kelvornTerminal;
      if (!terminal) return false;
      const buffer = terminal.buffer.active;
      for (let row = 0; row < terminal.rows; row += 1) {
        if (buffer.getLine(buffer.baseY + row).translateToString(true).includes(wanted)) return true;
      }
      return false;
    }, text, { timeout, polling: 20 });
  } catch (error) {
    throw new Error(`"${text}" never showed; the screen:\n${(await screen(page)).join('\n')}`);
  }
}

// Where the player's `8` stands on the map.
async function player(page) {
  const lines = await screen(page);
  for (let row = 0; row < lines.length; row += 1) {
    const column = lines[row].slice(0, MAP_COLUMNS).indexOf('8');
    if (column >= 0) return { row, column };
  }
  throw new Error(`no 8 on the map:\n${lines.join('\n')}`);
}

async function mapText(page) {
  return (await screen(page)).map((line) => line.slice(0, MAP_COLUMNS)).join('\n');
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

async function open(browser, { query = '', viewport = { width: 1600, height: 1000 }, setup } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(new Error(message.text()));
  });
  if (setup) await setup(page, context);
  await page.goto(`${server.url}${query}`);
  page.errors = errors;
  return page;
}

const cases = {
  async loads(browser) {
    const page = await open(browser);
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    assert.ok((await screen(page)).join('\n').includes(' Unknown '), 'the fallback name');
    const focus = await page.evaluate(() => document.activeElement.className);
    assert.match(focus, /xterm-helper-textarea/, 'the keyboard goes to the terminal');
    const cursors = await page.evaluate(() => document.querySelectorAll('.xterm-cursor').length);
    assert.equal(cursors, 0, 'no cursor is drawn');
    assert.deepEqual(page.errors, []);
  },

  async arrow_moves_player(browser) {
    const page = await open(browser);
    await waitForText(page, 'Health');
    // A click on the page around the terminal leaves the keys with the game.
    await page.mouse.click(2, 2);
    for (const key of ['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp']) {
      const before = await player(page);
      await page.keyboard.press(key);
      try {
        await page.waitForFunction(([row, column, columns]) => {
          const buffer = window.kelvornTerminal.buffer.active;
          return buffer.getLine(buffer.baseY + row).translateToString(true).slice(0, columns)
            .indexOf('8') !== column;
        }, [before.row, before.column, MAP_COLUMNS], { timeout: 1000, polling: 10 });
        const after = await player(page);
        assert.equal(Math.abs(after.row - before.row) + Math.abs(after.column - before.column), 1,
          `${key}: from ${JSON.stringify(before)} to ${JSON.stringify(after)}`);
        return;
      } catch (error) {
        // A wall on this side: try the next direction.
      }
    }
    throw new Error(`no arrow moved the 8:\n${(await screen(page)).join('\n')}`);
  },

  async version_line(browser) {
    const page = await open(browser);
    await waitForText(page, 'Health');
    await page.keyboard.press('v');
    await waitForText(page, `You are playing version '${VERSION}'.`);
  },

  async paste_does_nothing(browser) {
    const page = await open(browser, {
      setup: (p, context) => context.grantPermissions(['clipboard-read', 'clipboard-write'],
        { origin: server.url.replace(/\/$/, '') }),
    });
    await waitForText(page, 'Health');
    // Ctrl+V is the browser's: it pastes the clipboard into the terminal.
    await page.evaluate(() => navigator.clipboard.writeText('q'));
    await page.keyboard.press('Control+V');
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', 'q');
      document.activeElement.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    // The same through the terminal's own paste, and text put in without a key.
    await page.evaluate(() => window.kelvornTerminal.paste('q'));
    await page.keyboard.insertText('q');
    await page.waitForTimeout(400);
    const text = (await screen(page)).join('\n');
    assert.ok(text.includes('Health') && !text.includes('Game ended'), `after the paste:\n${text}`);
    await page.keyboard.press('q');
    await waitForText(page, 'Game ended');
  },

  async browser_keys_stay_the_browsers(browser) {
    const page = await open(browser);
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
    const cases = { 'Control+r': false, F5: false, 'Control+w': false, F11: false, a: false,
      Enter: false, 'Control+q': false, ArrowUp: true, p: true, v: true };
    for (const key of Object.keys(cases)) await page.keyboard.press(key);
    await page.waitForTimeout(50);
    const seen = await page.evaluate(() => window.prevented);
    assert.deepEqual(seen, cases);
  },

  async no_burst_after_background(browser) {
    // Counts the passes the page runs, through its own loader.
    const countPasses = () => {
      let real;
      Object.defineProperty(window, 'KelvornModule', {
        configurable: true,
        get: () => real,
        set(module) {
          real = {
            ...module,
            async load(...values) {
              const game = await module.load(...values);
              const step = game.step.bind(game);
              window.passes = 0;
              game.step = (now) => {
                const ran = step(now);
                if (ran) window.passes += 1;
                return ran;
              };
              return game;
            },
          };
        },
      });
    };
    const page = await open(browser, {
      setup: async (p, context) => {
        await context.clock.install();
        await context.addInitScript(countPasses);
      },
    });
    await waitForText(page, 'Health');
    await page.clock.pauseAt(Date.now() + 1000);
    const passes = () => page.evaluate(() => window.passes);
    // A tab in the background for a minute, whose timer fires once on its return: one pass.
    const before = await passes();
    await page.clock.fastForward(60000);
    assert.equal(await passes() - before, 1, 'passes on the return');
    // Then the pace again: a pass every 100 ms.
    const resumed = await passes();
    await page.clock.runFor(1000);
    const paced = await passes() - resumed;
    assert.ok(paced >= 9 && paced <= 11, `passes in one second: ${paced}`);
  },

  async end_and_new_game(browser) {
    const page = await open(browser);
    await waitForText(page, 'Health');
    const firstMap = await mapText(page);
    await page.waitForTimeout(2100);
    await page.keyboard.press('q');
    await waitForText(page, 'Game ended');
    const text = (await screen(page)).join(' ').replace(/[│ ]+/g, ' ');
    const seconds = Number(/You played (\d+) seconds/.exec(text)[1]);
    assert.ok(seconds >= 2 && seconds <= 5, `seconds played: ${seconds}`);
    assert.ok(await page.locator('#new-game').isHidden(), 'no offer before the last q');
    await page.keyboard.press('q');
    await page.locator('#new-game').waitFor({ state: 'visible', timeout: 2000 });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'new-game');
    assert.equal((await screen(page)).join('').trim(), '', 'the terminal is given back, empty');
    await page.keyboard.press('Enter');
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    assert.ok(await page.locator('#new-game').isHidden(), 'the offer goes with the new game');
    assert.notEqual(await mapText(page), firstMap, 'the new game has a new dungeon');
    await page.keyboard.press('q');
    await waitForText(page, 'Game ended');
    await page.keyboard.press('q');
    await page.locator('#new-game').waitFor({ state: 'visible', timeout: 2000 });
    await page.locator('#new-game').click();
    await waitForText(page, 'Health');
    assert.deepEqual(page.errors, []);
  },

  async resize_keeps_screen_whole(browser) {
    const page = await open(browser, { viewport: { width: 1600, height: 1000 } });
    await waitForText(page, 'Health');
    for (const viewport of [{ width: 1000, height: 700 }, { width: 2400, height: 1400 },
      { width: 1280, height: 600 }, { width: 900, height: 900 }]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(150);
      await waitForText(page, 'Health');
      await assertWholePlayScreen(page);
      const font = await page.evaluate(() => window.kelvornTerminal.options.fontSize);
      assert.ok(font >= 7, `font size ${font} at ${JSON.stringify(viewport)}`);
    }
    // Too small for a legible font: the game's own notice, still without scroll bars.
    await page.setViewportSize({ width: 400, height: 250 });
    await waitForText(page, 'Terminal needs');
    const scroll = await page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
      document.documentElement.scrollHeight <= innerHeight]);
    assert.deepEqual(scroll, [true, true]);
    await page.setViewportSize({ width: 1600, height: 1000 });
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    assert.deepEqual(page.errors, []);
  },

  async hostile_name(browser) {
    const name = '\x1b]0;owned\x07\x1b[2J\x1b[31mEvil\u202eeman\u2066x\u2069\u200b' + 'A'.repeat(10000);
    const page = await open(browser, { query: `?name=${encodeURIComponent(name)}` });
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page);
    const lines = await screen(page);
    const title = lines[0].slice(MAP_COLUMNS);
    assert.match(title, /^ �\]0;owned��\[2J�\[31mEvilemanxAAAA+$/u, `name title: ${title}`);
    const text = lines.join('\n');
    for (const invisible of ['\u202e', '\u2066', '\u2069', '\u200b', '\x1b']) {
      assert.ok(!text.includes(invisible), `U+${invisible.codePointAt(0).toString(16)} reached the screen`);
    }
    assert.equal(await page.title(), 'Kelvorn');
    // A name that is nothing but invisible characters is no name.
    const blank = await open(browser, { query: `?name=${encodeURIComponent('\u202e\u200b')}` });
    await waitForText(blank, ' Unknown ');
  },

  async missing_module(browser) {
    const page = await open(browser, {
      setup: (p) => p.route('**/kelvorn.*.wasm', (route) => route.fulfill({ status: 404, body: 'gone' })),
    });
    const message = page.locator('#message');
    await message.waitFor({ state: 'visible', timeout: 5000 });
    assert.match(await message.textContent(), /could not be loaded/);
    const broken = await open(browser, {
      setup: (p) => p.route('**/kelvorn.*.wasm', (route) => route.fulfill({
        status: 200, contentType: 'application/wasm', body: Buffer.from('not a module') })),
    });
    await broken.locator('#message').waitFor({ state: 'visible', timeout: 5000 });
    const none = await open(browser, {
      setup: (p, context) => context.addInitScript(() => { delete window.WebAssembly; }),
    });
    await none.locator('#message').waitFor({ state: 'visible', timeout: 5000 });
    assert.match(await none.locator('#message').textContent(), /needs WebAssembly/);
  },
};

let server;
(async () => {
  const run = cases[caseName];
  if (!run) throw new Error(`no case "${caseName}"; the cases: ${Object.keys(cases).join(' ')}`);
  server = await serveSite(SITE);
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true });
  try {
    await run(browser);
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(`${caseName}: passed`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
