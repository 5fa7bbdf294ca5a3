// The page as players of every kind meet it, in headless Chromium: touch screens at phone and
// tablet sizes, a soft keyboard's letters, keys after Tab or a click, a hidden page, the end of a
// game, the picture's pixels, the theme's contrast, loading and a module that does not load. One
// browser runs every case, each in a fresh context:
//   node player_test.js WEB_BUILD [CASE...]      (WEB_BUILD: the folder `make web` built)
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { serveSite } = require('./site_server.js');
const {
  BROKEN_MODULES, ENGINE_WORDS, builtSite, launch, logModuleCalls, onWebglPage,
  pictureSettled, stopClock, terminalLines, waitForText, watchPicture,
} = require('./playing.js');
const { decodePng, assertSeamless } = require('./picture.js');

const webBuild = path.resolve(process.argv[2]);
const chosen = process.argv.slice(3);
const SITE = builtSite(webBuild);
const VERSION = /TEXT = "([^"]*)"/.exec(
  fs.readFileSync(path.join(webBuild, 'src/generated/kelvorn_version.hpp'), 'utf8'))[1];
const VERSION_LINE = `You are playing version '${VERSION}'.`;
const MAP_COLUMNS = 73;

// The devices: touch ones with a coarse pointer, as phones and tablets are.
const DESKTOP = { viewport: { width: 1600, height: 1000 } };
const LAPTOP = { viewport: { width: 1280, height: 800 } };
const TABLET = { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true };
const TABLET_UPRIGHT = { viewport: { width: 768, height: 1024 }, hasTouch: true, isMobile: true };
const PHONE = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true };
const PHONE_UPRIGHT = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

// The seven buttons, by their names, and the bytes the terminal sends for their keys.
const BUTTONS = [
  { name: 'Walk up', bytes: '\x1b[A' },
  { name: 'Walk down', bytes: '\x1b[B' },
  { name: 'Walk left', bytes: '\x1b[D' },
  { name: 'Walk right', bytes: '\x1b[C' },
  { name: 'Drink a potion', bytes: 'p' },
  { name: 'Show the version', bytes: 'v' },
  { name: 'Quit', bytes: 'q' },
];

// The terminal's lines as text.
const screen = (page) => page.evaluate(terminalLines);

async function screenText(page) {
  return (await screen(page)).join('\n');
}

function box(locator) {
  return locator.boundingBox();
}

async function terminalBox(page) {
  return box(page.locator('.xterm-screen'));
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function inside(inner, outer) {
  return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
    inner.x + inner.width <= outer.x + outer.width + 0.5 &&
    inner.y + inner.height <= outer.y + outer.height + 0.5;
}

// A page in a fresh context, the module's calls logged; `clock` installs the page's fake clock.
async function open(browser, device, { clock = false, setup } = {}) {
  const context = await browser.newContext(device);
  if (clock) await context.clock.install();
  await context.addInitScript(logModuleCalls);
  await context.addInitScript(watchPicture);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(new Error(message.text()));
  });
  if (setup) await setup(page, context);
  await page.goto(server.url);
  return page;
}

async function openGame(browser, device, options) {
  const page = await open(browser, device, options);
  await waitForText(page, 'Health');
  return page;
}

// The module's calls from the `from`-th on.
async function callsSince(page, from) {
  return (await page.evaluate(() => window.moduleCalls)).slice(from);
}
const callCount = (page) => page.evaluate(() => window.moduleCalls.length);
const passes = (calls) => calls.filter((call) => call.name === 'step' && call.result).length;
const fed = (calls) => calls.filter((call) => call.name === 'feed').map((call) => call.data);

function button(page, name) {
  return page.getByRole('button', { name, exact: true });
}

// WCAG's contrast ratio of two #rrggbb colours.
function contrast(first, second) {
  const luminance = (hex) => {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
      .map((c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

// The page as though the player switched to another tab, or back.
function setHidden(page, hidden) {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (value ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Ends the game with `q` `q` and waits for the offer of a new one.
async function endGame(page, press) {
  await press('q');
  await waitForText(page, 'Game ended');
  await press('q');
  await page.locator('#new-game').waitFor({ state: 'visible' });
}

// The whole 120 x 43 screen, inside the window.
async function assertWholeScreenShows(page) {
  assert.deepEqual(await page.evaluate(() => [kelvornTerminal.cols, kelvornTerminal.rows]), [120, 43]);
  const viewport = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const terminal = await terminalBox(page);
  assert.ok(inside(terminal, { x: 0, y: 0, ...viewport }), `the screen ${JSON.stringify(terminal)} in ${JSON.stringify(viewport)}`);
}

const cases = [
  {
    name: 'touch buttons at phone and tablet sizes',
    async run(browser) {
      // Where the whole screen fits beside the buttons, they cover none of it.
      for (const device of [TABLET, TABLET_UPRIGHT, PHONE]) {
        const page = await openGame(browser, device);
        const size = JSON.stringify(device.viewport);
        await assertWholeScreenShows(page);
        const terminal = await terminalBox(page);
        const window = { x: 0, y: 0, ...device.viewport };
        for (const { name } of BUTTONS) {
          const area = await box(button(page, name));
          assert.ok(area, `${size}: no button "${name}"`);
          assert.ok(area.width >= 44 && area.height >= 44, `${size}: "${name}" is ${area.width} x ${area.height}`);
          assert.ok(inside(area, window), `${size}: "${name}" at ${JSON.stringify(area)} is off the window`);
          assert.ok(!overlaps(area, terminal), `${size}: "${name}" covers the screen`);
        }
        assert.deepEqual(page.errors, [], size);
        await page.context().close();
      }
      // Without a touch screen, no buttons.
      const page = await openGame(browser, LAPTOP);
      assert.equal(await page.getByRole('button', { name: 'Walk up' }).count(), 0);
      await page.context().close();
    },
  },

  {
    name: 'each tap is one key and one pass',
    async run(browser) {
      const page = await openGame(browser, PHONE, { clock: true });
      await stopClock(page);
      for (const { name, bytes } of BUTTONS.filter((b) => b.bytes !== 'q')) {
        const from = await callCount(page);
        await button(page, name).tap();
        const calls = await callsSince(page, from);
        assert.deepEqual(fed(calls), [bytes], `"${name}" fed`);
        assert.equal(passes(calls), 1, `passes for "${name}"`);
      }
      await page.clock.runFor(20);
      await waitForText(page, VERSION_LINE);
      // Quit ends the game, and on the end screen leaves it, as `q` does.
      await endGame(page, async () => {
        await button(page, 'Quit').tap();
        await page.clock.runFor(20);
      });
      await button(page, 'New game').tap();
      await page.clock.runFor(20);
      await waitForText(page, 'Health');
      await page.context().close();
    },
  },

  {
    name: 'a held arrow repeats until let go',
    async run(browser) {
      const page = await openGame(browser, TABLET, { clock: true });
      await stopClock(page);
      const walk = await box(button(page, 'Walk right'));
      await page.mouse.move(walk.x + walk.width / 2, walk.y + walk.height / 2);
      const from = await callCount(page);
      await page.mouse.down();
      assert.deepEqual(fed(await callsSince(page, from)), ['\x1b[C'], 'the press itself');
      await page.clock.runFor(2000);
      const held = fed(await callsSince(page, from));
      assert.ok(held.length >= 10 && held.every((bytes) => bytes === '\x1b[C'), `held for 2 s: ${JSON.stringify(held)}`);
      await page.mouse.up();
      const released = await callCount(page);
      await page.clock.runFor(2000);
      assert.deepEqual(fed(await callsSince(page, released)), [], 'fed after the release');
      await page.context().close();
    },
  },

  {
    name: 'taps never ask for the soft keyboard',
    async run(browser) {
      for (const device of [PHONE, TABLET]) {
        const page = await openGame(browser, device);
        const terminal = await terminalBox(page);
        await page.touchscreen.tap(terminal.x + terminal.width / 3, terminal.y + terminal.height / 2);
        await button(page, 'Walk up').tap();
        // Whatever has the focus takes no text from a soft keyboard.
        const focus = await page.evaluate(() => {
          const element = document.activeElement;
          return { editable: element.matches('textarea, input, [contenteditable]'), inputMode: element.inputMode };
        });
        assert.ok(!focus.editable || focus.inputMode === 'none', `focus ${JSON.stringify(focus)}`);
        await page.context().close();
      }
    },
  },

  {
    name: 'a soft keyboard letter reaches the game',
    async run(browser) {
      const page = await openGame(browser, PHONE);
      const session = await page.context().newCDPSession(page);
      // Text that comes in without a key is not the game's: this q must not end it.
      await session.send('Input.insertText', { text: 'q' });
      // A letter as a soft keyboard sends it: a key without a name, then its text.
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await session.send('Input.insertText', { text: 'v' });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await waitForText(page, VERSION_LINE);
      assert.ok(!(await screenText(page)).includes('Game ended'), 'the q without a key ended the game');
      await page.context().close();
    },
  },

  {
    name: 'keys reach the game after Tab or a click anywhere',
    async run(browser) {
      for (const device of [LAPTOP, TABLET]) {
        const page = await openGame(browser, device);
        const size = JSON.stringify(device.viewport);
        await page.keyboard.press('Tab');
        await page.keyboard.press('Tab');
        await page.keyboard.press('v');
        await waitForText(page, VERSION_LINE);
        assert.match(await page.evaluate(() => document.activeElement.className), /xterm-helper-textarea/,
          `${size}: the keys are back with the terminal`);
        await page.mouse.click(3, device.viewport.height - 3);
        await page.keyboard.press('Tab');
        await page.keyboard.press('q');
        await waitForText(page, 'Game ended');
        assert.deepEqual(page.errors, [], size);
        await page.context().close();
      }
    },
  },

  {
    name: 'a hidden page is a suspended game',
    async run(browser) {
      const page = await openGame(browser, DESKTOP, { clock: true });
      await stopClock(page);
      await page.clock.runFor(500);
      await setHidden(page, true);
      const hidden = await callCount(page);
      await page.clock.fastForward(60000);
      await page.clock.runFor(500);
      assert.deepEqual(await callsSince(page, hidden), [], 'calls into the module while hidden');
      await setHidden(page, false);
      assert.equal(passes(await callsSince(page, hidden)), 1, 'passes on the return');
      const shown = await callCount(page);
      await page.clock.runFor(1000);
      const paced = passes(await callsSince(page, shown));
      assert.ok(paced >= 9 && paced <= 11, `passes in the second after: ${paced}`);
      await page.context().close();
    },
  },

  {
    name: 'the end stays beside the offer of a new game',
    async run(browser) {
      for (const device of [DESKTOP, PHONE]) {
        const page = await openGame(browser, device);
        const size = JSON.stringify(device.viewport);
        await endGame(page, (key) => page.keyboard.press(key));
        const text = (await screen(page)).join(' ').replace(/[│ ]+/g, ' ');
        assert.match(text, /You gained \d+ experience\. You collected \d+ gold\. You played \d+ seconds\./, `${size}: ${text}`);
        // Enter starts the new game wherever the focus is on the page.
        await page.mouse.click(2, 2);
        await page.keyboard.press('Tab');
        await page.keyboard.press('Enter');
        await waitForText(page, 'Health');
        assert.ok(await page.locator('#new-game').isHidden(), `${size}: the offer goes with the new game`);
        assert.deepEqual(page.errors, [], size);
        await page.context().close();
      }
    },
  },

  {
    name: 'the fog, the box lines and the panels draw without seams',
    async run(browser) {
      const sizes = [PHONE, TABLET_UPRIGHT, TABLET, LAPTOP, DESKTOP, { viewport: { width: 2400, height: 1500 } }];
      const fonts = new Set();
      for (const device of sizes) {
        const size = JSON.stringify(device.viewport);
        const open = () => openGame(browser, device);
        await onWebglPage({ open, close: (page) => page.context().close(), where: size }, async (page) => {
          await page.evaluate(pictureSettled);
          assert.equal(await page.locator('.xterm-screen canvas').count() > 0, true, `${size}: the WebGL renderer draws`);
          fonts.add(await page.evaluate(() => kelvornTerminal.options.fontSize));
          assertSeamless(decodePng(await page.screenshot()), {
            lines: await screen(page), terminal: await terminalBox(page), mapColumns: MAP_COLUMNS, where: size,
          });
        });
      }
      assert.ok(fonts.size >= 4, `font sizes tried: ${[...fonts]}`);
    },
  },

  {
    // Phones draw two or three device pixels to a CSS pixel, many laptops one and a half: each
    // ratio gets a browser whose display has it.
    name: 'at a phone\'s and a laptop\'s pixel ratios, the picture is as faithful',
    async run() {
      for (const [device, pixelRatio] of [[PHONE, 3], [TABLET_UPRIGHT, 2], [LAPTOP, 1.5]]) {
        const where = `${JSON.stringify(device.viewport)} at ${pixelRatio}`;
        const dense = await launch(webBuild, { pixelRatio });
        try {
          const open = () => openGame(dense, { ...device, deviceScaleFactor: pixelRatio });
          await onWebglPage({ open, close: (page) => page.context().close(), where }, async (page) => {
            await page.evaluate(pictureSettled);
            assert.equal(await page.evaluate(() => devicePixelRatio), pixelRatio, where);
            await assertWholeScreenShows(page);
            assertSeamless(decodePng(await page.screenshot()), {
              lines: await screen(page), terminal: await terminalBox(page), pixelRatio, mapColumns: MAP_COLUMNS, where,
            });
          });
        } finally {
          await dense.close();
        }
      }
    },
  },

  {
    name: 'without WebGL, or when its context is lost, the DOM renderer draws',
    async run(browser) {
      const rows = (page) => page.locator('.xterm-rows').count();
      const noWebgl = await openGame(browser, DESKTOP, {
        setup: (p, context) => context.addInitScript(() => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function (kind, ...options) {
            return kind.startsWith('webgl') ? null : getContext.call(this, kind, ...options);
          };
        }),
      });
      assert.equal(await rows(noWebgl), 1, 'the DOM renderer draws');
      await noWebgl.keyboard.press('v');
      await waitForText(noWebgl, VERSION_LINE);
      assert.deepEqual(noWebgl.errors, []);
      await noWebgl.context().close();

      const page = await openGame(browser, DESKTOP, { clock: true });
      assert.equal(await rows(page), 0, 'the WebGL renderer draws');
      await page.evaluate(() => {
        const canvas = document.querySelector('.xterm-screen canvas:not(.xterm-link-layer)');
        canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
      });
      // The terminal waits a while for the context to come back before it gives up on it.
      await page.clock.runFor(5000);
      assert.equal(await rows(page), 1, 'the DOM renderer took over');
      await page.keyboard.press('v');
      await waitForText(page, VERSION_LINE);
      await assertWholeScreenShows(page);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    },
  },

  {
    name: 'the theme reads well',
    async run(browser) {
      const page = await openGame(browser, DESKTOP);
      const theme = await page.evaluate(() => kelvornTerminal.options.theme);
      const PALETTE = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white', 'brightBlack',
        'brightRed', 'brightGreen', 'brightYellow', 'brightBlue', 'brightMagenta', 'brightCyan', 'brightWhite'];
      const colour = (entry) => (typeof entry === 'number' ? theme[PALETTE[entry]] : theme[entry]);
      // The game's text colours on black, and the panels' text on blue.
      const pairs = [[15, 0], [7, 0], [9, 0], [3, 0], [6, 0], [2, 0], ['foreground', 0], ['foreground', 4], [15, 4],
        ['foreground', 'background']];
      for (const [text, ground] of pairs) {
        const ratio = contrast(colour(text), colour(ground));
        assert.ok(ratio >= 4.5, `${text} on ${ground}: ${colour(text)} on ${colour(ground)} is ${ratio.toFixed(2)} : 1`);
      }
      // A snake (white, 15) and a spider (yellow, 3) share their symbol, not their colour.
      assert.ok(contrast(colour(15), colour(3)) >= 1.5, `snake ${colour(15)}, spider ${colour(3)}`);
      await page.context().close();
    },
  },

  {
    name: 'the line of keys shows where there is room',
    async run(browser) {
      const devices = [[DESKTOP, true, 'Health'], [LAPTOP, true, 'Health'], [PHONE, false, 'Health'],
        [PHONE_UPRIGHT, false, 'Terminal needs']];
      for (const [device, shown, marker] of devices) {
        const page = await open(browser, device);
        const size = JSON.stringify(device.viewport);
        await waitForText(page, marker);
        const keys = page.locator('#keys');
        assert.equal(await keys.isVisible(), shown, `${size}: the line of keys`);
        if (shown) {
          const line = await box(keys);
          assert.ok(!overlaps(line, await terminalBox(page)), `${size}: the line covers the screen`);
          assert.ok(inside(line, { x: 0, y: 0, ...device.viewport }), `${size}: the line is off the window`);
          assert.ok(line.height < 30, `${size}: the line takes ${line.height} px`);
        }
        // Screen readers have it either way: it describes the screen.
        assert.equal(await page.locator('main').getAttribute('aria-describedby'), 'keys');
        assert.match(await keys.textContent(), /Arrow keys walk.*p drinks a potion.*v shows the version.*q ends the game/);
        await page.context().close();
      }
    },
  },

  {
    name: 'a phone held upright gets a hint to turn it',
    async run(browser) {
      const page = await open(browser, PHONE_UPRIGHT);
      await waitForText(page, 'Terminal needs');
      const hint = page.locator('#turn');
      await hint.waitFor({ state: 'visible' });
      assert.match(await hint.textContent(), /turn the device.*widen the window/);
      assert.ok(!overlaps(await box(hint), await terminalBox(page)), 'the hint covers the notice');
      const scroll = await page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
        document.documentElement.scrollHeight <= innerHeight]);
      assert.deepEqual(scroll, [true, true], 'the page scrolls');
      // Turned on its side, the whole screen shows and the hint goes.
      await page.setViewportSize(PHONE.viewport);
      await waitForText(page, 'Health');
      assert.ok(await hint.isHidden(), 'the hint stays');
      await page.context().close();
    },
  },

  {
    name: 'loading, and a module that does not load',
    async run(browser) {
      // "Loading…" from the first paint until the first frame.
      let release;
      const held = new Promise((resolve) => { release = resolve; });
      const page = await open(browser, DESKTOP, {
        setup: (p) => p.route('**/kelvorn.*.wasm', async (route) => {
          await held;
          await route.continue();
        }),
      });
      const loading = page.locator('#loading');
      await loading.waitFor({ state: 'visible' });
      assert.equal((await loading.textContent()).trim(), 'Loading…');
      release();
      await waitForText(page, 'Health');
      await loading.waitFor({ state: 'hidden' });
      await page.context().close();

      // Each failure in plain words, none of the engine's, and a way to try again.
      for (const { what, status, body, words } of BROKEN_MODULES) {
        let broken = true;
        const failing = await open(browser, DESKTOP, {
          setup: (p) => p.route('**/kelvorn.*.wasm', (route) => (broken
            ? route.fulfill({ status, contentType: 'application/wasm', body })
            : route.continue())),
        });
        const message = failing.locator('#message');
        await message.waitFor({ state: 'visible' });
        const sentence = await message.textContent();
        assert.match(sentence, /^Kelvorn could not be loaded: /, `${what}: ${sentence}`);
        assert.match(sentence, words, `${what}: ${sentence}`);
        assert.doesNotMatch(sentence, ENGINE_WORDS, `${what}: the engine's words: ${sentence}`);
        assert.ok(await failing.locator('#loading').isHidden(), `${what}: still loading`);
        broken = false;
        await button(failing, 'Try again').click();
        await waitForText(failing, 'Health');
        assert.ok(await message.isHidden(), `${what}: the message stays`);
        await failing.context().close();
      }
    },
  },
];

let server;
(async () => {
  const unknown = chosen.filter((name) => !cases.some((c) => c.name === name));
  if (unknown.length) throw new Error(`no case ${JSON.stringify(unknown)}; the cases:\n${cases.map((c) => c.name).join('\n')}`);
  server = await serveSite(SITE);
  const browser = await launch(webBuild);
  try {
    for (const { name, run } of cases.filter((c) => !chosen.length || chosen.includes(c.name))) {
      const started = Date.now();
      await run(browser);
      console.log(`passed: ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    }
  } finally {
    await browser.close();
    await server.close();
  }
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
