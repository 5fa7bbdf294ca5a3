// What the browser harness's cases share: reading the page's screen and layout, the checks that
// recur, the devices a case plays on, and the page's clock. Every function takes a page of
// engines.js, in any engine.
'use strict';
const assert = require('assert/strict');
const { terminalLines, textShown } = require('./playing.js');

// The devices: touch ones (on a touch screen, with a coarse pointer) as phones and tablets are;
// each with what an engine must express to play on it (engines.js). Phones (`phone`) show a
// window onto the screen and the game in words; the others the whole screen.
/** @typedef {{ name: string, viewport: { width: number, height: number }, touch?: boolean, phone?: boolean, needs: string[] }} Device */
const DESKTOP = { name: 'desktop', viewport: { width: 1600, height: 1000 }, needs: [] };
/** @type {Device} */
const LAPTOP = { name: 'laptop', viewport: { width: 1280, height: 800 }, needs: [] };
const TABLET = { name: 'tablet', viewport: { width: 1024, height: 768 }, touch: true, needs: ['touch'] };
const TABLET_UPRIGHT = { name: 'upright tablet', viewport: { width: 768, height: 1024 }, touch: true, needs: ['touch'] };
const PHONE = { name: 'phone', viewport: { width: 844, height: 390 }, touch: true, phone: true, needs: ['touch', 'phone'] };
// A phone on its side with the browser's own bars, and held upright.
const PHONE_WITH_BARS = { ...PHONE, name: 'phone with the browser\'s bars', viewport: { width: 844, height: 340 } };
const PHONE_UPRIGHT = { ...PHONE, name: 'upright phone', viewport: { width: 390, height: 844 } };

// ---- In the page (each function runs there, by itself) ------------------------------------------

// Once every write so far is in the terminal's buffer.
function writesDone() {
  return new Promise((done) => window.kelvornTerminal.write('', () => done(true)));
}

// Run before the page's scripts: keeps the layout (font size, spacing, line height) the terminal
// has once it is open, with its renderer chosen and before it draws anything, in
// window.openingLayout.
function recordOpeningLayout() {
  let terminalClass;
  Object.defineProperty(window, 'Terminal', {
    configurable: true,
    get: () => terminalClass,
    set(value) {
      terminalClass = class extends value {
        open(element) {
          super.open(element);
          const { fontSize, letterSpacing, lineHeight } = this.options;
          window.openingLayout = [fontSize, letterSpacing, lineHeight];
        }
      };
    },
  });
}

// Run before the page's scripts: keeps each font size measured on a canvas (the page's fit and
// the terminal measure characters there), in window.measuredFontSizes; a measure in a canvas's
// own font, before any was set (the terminal tries what its browser measures), is no font's.
function recordMeasuredFontSizes() {
  window.measuredFontSizes = [];
  for (const context of [CanvasRenderingContext2D, globalThis.OffscreenCanvasRenderingContext2D]) {
    if (!context) continue;
    const measureText = context.prototype.measureText;
    context.prototype.measureText = function (text) {
      const size = Number(/([\d.]+)px/.exec(this.font)?.[1]);
      const canvasOwn = this.font === '10px sans-serif';
      if (!canvasOwn && !window.measuredFontSizes.includes(size)) window.measuredFontSizes.push(size);
      return measureText.call(this, text);
    };
  }
}

function elementShown(id) {
  const element = document.getElementById(id);
  return Boolean(element) && !element.closest('[hidden]') && element.getBoundingClientRect().width > 0;
}

// An element's box ({ x, y, width, height } in CSS pixels), by a selector and, where given, the
// name a player knows it by (its label, or its text); null where none shows.
function boxOf(selector, name) {
  const element = [...document.querySelectorAll(selector)]
    .find((found) => typeof name !== 'string' || (found.getAttribute('aria-label') || found.textContent.trim()) === name);
  if (!element || element.closest('[hidden]')) return null;
  const { x, y, width, height } = element.getBoundingClientRect();
  return width > 0 ? { x, y, width, height } : null;
}

// The page's fake clock (clockPrelude), `method` of its controller run with `value`.
function onClock(method, value) {
  if (method === 'pause') return window.kelvornClock.pauseAt(Date.now());
  return window.kelvornClock[method](value);
}

// The page as though the player switched to another tab, or back.
function setHidden(hidden) {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}

// ---- Reading the page ---------------------------------------------------------------------------

// The page's clock (a page opened with `clock`): paused, from where a pass comes only with an
// event or when the case moves time; or moved on by `ms`, its timers run (runFor) or only the
// last of each (fastForward, as a tab back from the background).
const clock = {
  pause: (page) => page.evaluate(onClock, 'pause'),
  runFor: (page, ms) => page.evaluate(onClock, 'runFor', ms),
  fastForward: (page, ms) => page.evaluate(onClock, 'fastForward', ms),
};

const screen = (page) => page.evaluate(terminalLines);
const screenText = async (page) => (await screen(page)).join('\n');
// The end screen's text in one line, without its frame.
const endText = async (page) => (await screen(page)).join(' ').replace(/[│ ]+/g, ' ');

// Waits until a line of the terminal holds `text`; on a paused clock (`onClock`), moving it on
// 20 ms at a time.
async function waitForText(page, text, { onClock = false } = {}) {
  try {
    if (onClock) {
      const until = Date.now() + page.timeout;
      while (!(await page.evaluate(textShown, text))) {
        if (Date.now() > until) throw new Error(`waited ${page.timeout} ms in vain`);
        await clock.runFor(page, 20);
      }
    } else {
      await page.waitFor(textShown, text);
    }
  } catch (error) {
    throw new Error(`"${text}" never showed (${error.message}); the screen:\n${await screenText(page)}`);
  }
}

const box = (page, selector, name) => page.evaluate(boxOf, selector, name);
// The part of the terminal's picture that shows: all of it, or the phone's window onto it.
const terminalBox = (page) => page.evaluate(() => {
  const drawn = document.querySelector('.xterm-screen')?.getBoundingClientRect();
  const shown = document.getElementById('screen')?.getBoundingClientRect();
  if (!drawn || !shown || drawn.width === 0) return null;
  const [x, y] = [Math.max(drawn.x, shown.x), Math.max(drawn.y, shown.y)];
  const right = Math.min(drawn.x + drawn.width, shown.x + shown.width);
  const bottom = Math.min(drawn.y + drawn.height, shown.y + shown.height);
  return { x, y, width: right - x, height: bottom - y };
});
const centre = ({ x, y, width, height }) => ({ x: x + width / 2, y: y + height / 2 });

// The centre of what `box` finds, which must show.
async function centreOf(page, selector, name) {
  const area = await box(page, selector, name);
  assert.ok(area, `nothing shows for ${typeof name !== 'string' ? selector : `"${name}"`}`);
  return centre(area);
}

// A click, or a tap, on what `box` finds.
const clickOn = async (page, selector, name) => {
  const { x, y } = await centreOf(page, selector, name);
  await page.click(x, y);
};
const tapOn = async (page, selector, name) => {
  const { x, y } = await centreOf(page, selector, name);
  await page.tap(x, y);
};

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function inside(inner, outer) {
  return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
    inner.x + inner.width <= outer.x + outer.width + 0.5 &&
    inner.y + inner.height <= outer.y + outer.height + 0.5;
}

// The row of the message panel's title on the play screen.
function messagesRow(lines) {
  const row = lines.findIndex((line) => line.includes('─ messages ─'));
  assert.ok(row > 0, `no message panel:\n${lines.join('\n')}`);
  return row;
}

// The map's width: the play screen's panels start in the first column of the message panel's
// title row.
const mapColumns = (lines) => lines[messagesRow(lines)].indexOf('─');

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

// The terminal's layout: its font size, letter spacing and line height.
const layout = (page) => page.evaluate(() => {
  const { fontSize, letterSpacing, lineHeight } = window.kelvornTerminal.options;
  return [fontSize, letterSpacing, lineHeight];
});

// The module's calls (logModuleCalls) from the `from`-th on.
const callsSince = (page, from) => page.evaluate((first) => window.moduleCalls.slice(first), from);
const callCount = (page) => page.evaluate(() => window.moduleCalls.length);
const passes = (calls) => calls.filter((call) => call.name === 'step' && call.result).length;
const fed = (calls) => calls.filter((call) => call.name === 'feed').map((call) => call.data);

// ---- Checks -------------------------------------------------------------------------------------

// The play screen's whole frame, the module's size in the terminal and inside the window: the
// map from the first row to the last, the two panels' title lines reaching the last column; the
// page does not scroll.
async function assertWholePlayScreen(page, facts) {
  const { columns, rows } = facts.screen;
  const size = await page.evaluate(() => [window.kelvornTerminal.cols, window.kelvornTerminal.rows]);
  assert.deepEqual(size, [columns, rows], 'the terminal\'s columns and rows');
  const lines = await screen(page);
  for (const row of [0, messagesRow(lines)]) {
    assert.equal([...lines[row]].length, columns, `a panel's title row: ${lines[row]}`);
  }
  assert.notEqual(lines[rows - 1][0], ' ', `the map's last row: ${lines[rows - 1]}`);
  const shown = await page.evaluate(() => ({
    window: { x: 0, y: 0, width: innerWidth, height: innerHeight },
    scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
  }));
  const terminal = await terminalBox(page);
  assert.ok(inside(terminal, shown.window), `the screen ${JSON.stringify(terminal)} in ${JSON.stringify(shown.window)}`);
  assert.ok(shown.scroll[0] <= shown.window.width && shown.scroll[1] <= shown.window.height,
    `the page scrolls: ${JSON.stringify(shown)}`);
}

// In the page: the player's cell on the terminal (his symbol on the map, which the words place),
// where it shows on the page, and the box of the part of the terminal that shows.
function playerShown() {
  const terminal = window.kelvornTerminal;
  const { map, player } = window.kelvornGame.words();
  const line = terminal.buffer.active.getLine(player.row).translateToString(true);
  const drawn = document.querySelector('.xterm-screen').getBoundingClientRect();
  const shown = document.getElementById('screen').getBoundingClientRect();
  const cell = { width: drawn.width / terminal.cols, height: drawn.height / terminal.rows };
  return {
    symbol: [...line][player.column],
    inMap: player.column - map.column,
    at: { x: drawn.x + player.column * cell.width, y: drawn.y + player.row * cell.height, ...cell },
    shown: { x: shown.x, y: shown.y, width: shown.width, height: shown.height },
  };
}

// A phone's view: the game's whole screen in the terminal (the game is unchanged), of which a
// window shows the player's part of the map at the window's font or larger, and the game in words
// beside it at 14 px or more, all inside the window without scrolling; the player in view.
async function assertPhoneView(page, facts, where) {
  const { columns, rows } = facts.screen;
  const size = await page.evaluate(() => [window.kelvornTerminal.cols, window.kelvornTerminal.rows]);
  assert.deepEqual(size, [columns, rows], `${where}: the terminal's columns and rows`);
  const view = await page.evaluate(() => {
    const status = document.getElementById('status-lines');
    return {
      font: window.kelvornTerminal.options.fontSize,
      statusFont: parseFloat(getComputedStyle(status).fontSize),
      statusText: status.textContent,
      status: status.getBoundingClientRect().toJSON(),
      window: { x: 0, y: 0, width: innerWidth, height: innerHeight },
    };
  });
  assert.ok(view.font >= 12, `${where}: the map at ${view.font} px`);
  assert.ok(view.statusFont >= 14, `${where}: the status at ${view.statusFont} px`);
  assert.match(view.statusText, /Health: \d+ of \d+/, `${where}: the status says ${view.statusText}`);
  assert.ok(view.status.height > 0 && inside(view.status, view.window), `${where}: the status at ${JSON.stringify(view.status)}`);
  const terminal = await terminalBox(page);
  assert.ok(terminal && inside(terminal, view.window), `${where}: the window ${JSON.stringify(terminal)}`);
  await assertPlayerInView(page, where);
  await assertNoScroll(page, where);
}

// The player's symbol shows inside the phone's window, whole.
async function assertPlayerInView(page, where) {
  const player = await page.evaluate(playerShown);
  assert.equal(player.symbol, '8', `${where}: the words place the player on ${player.symbol}`);
  assert.ok(inside(player.at, player.shown), `${where}: the player at ${JSON.stringify(player.at)}, the window ${JSON.stringify(player.shown)}`);
}

// The screen as the device shows it: a phone's view, or the whole play screen.
function assertScreenShown(page, facts, device) {
  return device.phone ? assertPhoneView(page, facts, device.name) : assertWholePlayScreen(page, facts);
}

// The page shows without scroll bars.
async function assertNoScroll(page, where) {
  const scroll = await page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
    document.documentElement.scrollHeight <= innerHeight]);
  assert.deepEqual(scroll, [true, true], `${where}: the page scrolls`);
}

// The game still plays, with everything sent before taken: `v`, taken after all of it, shows the
// version line on the play screen.
async function assertStillPlaying(page, facts) {
  await page.press('v');
  await waitForText(page, versionLine(facts));
  const text = await screenText(page);
  assert.ok(text.includes('Health') && !text.includes('Game ended'), `the game ended:\n${text}`);
}

const versionLine = (facts) => `You are playing version '${facts.version}'.`;

async function assertNoErrors(page) {
  assert.deepEqual(await page.evaluate(() => window.pageErrors), []);
}

// Ends the game with `q` `q` (`press(key)`, a key by default) and waits for the offer of a new one.
async function endGame(page, press = (key) => page.press(key)) {
  await press('q');
  await waitForText(page, 'Game ended');
  assert.ok(!(await page.evaluate(elementShown, 'new-game')), 'no offer before the last q');
  await press('q');
  await page.waitFor(elementShown, 'new-game');
}

// A case played on each device of `devices` by `run(t, device)`: the devices that need more of
// an engine make cases of their own, which need it: NAME_on_touch_screens, NAME_on_a_phone.
/**
 * @param {string} name
 * @param {{ name: string, viewport: { width: number, height: number }, touch?: boolean, needs: string[] }[]} devices
 * @param {(t: any, device: any) => Promise<void>} run
 */
function onDevices(name, devices, run) {
  const suffixes = { '': '', touch: '_on_touch_screens', 'touch phone': '_on_a_phone' };
  return Object.entries(suffixes).map(([needs, suffix]) => ({
    name: `${name}${suffix}`,
    needs: needs ? needs.split(' ') : [],
    devices: devices.filter((device) => device.needs.join(' ') === needs),
  })).filter((kind) => kind.devices.length > 0).map(({ devices: chosen, ...kind }) => ({
    ...kind,
    async run(t) {
      for (const device of chosen) await run(t, device);
    },
  }));
}

module.exports = {
  DESKTOP, LAPTOP, TABLET, TABLET_UPRIGHT, PHONE, PHONE_WITH_BARS, PHONE_UPRIGHT, assertScreenShown, assertPhoneView,
  assertPlayerInView, playerShown,
  writesDone, elementShown, setHidden, recordOpeningLayout, recordMeasuredFontSizes,
  screen, screenText, endText, waitForText, box, terminalBox, centre, centreOf, clickOn, tapOn, overlaps, inside,
  mapColumns, player, mapText, layout, callsSince, callCount, passes, fed, clock,
  assertWholePlayScreen, assertNoScroll, assertStillPlaying, versionLine, assertNoErrors, endGame, onDevices,
};
