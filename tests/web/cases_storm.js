// The browser harness's storm: from a fixed seed, about a minute of the page's time (on its fake
// clock, which runs only as the case moves it, so the minute takes less) of random input, as
// many players at once would give it: the game's keys and other keys, wherever the focus is; taps
// and clicks on the buttons and beside them; pastes; the window resized, below the size the
// whole screen needs too; the focus leaving and coming back; the page hidden and shown again; games
// ended and new ones. After it the game still plays (a new game, and `v` shows the version line),
// nothing was written to the console as an error, no promise was rejected unhandled, and the
// page's memory stayed within its bounds (below). See cases_play.js for a case's shape.
//   KELVORN_STORM_SEED=N  another seed (the case prints the one it played)
'use strict';
const assert = require('assert/strict');
const {
  DESKTOP, TABLET, waitForText, centreOf, clock, setHidden, elementShown, assertWholePlayScreen, versionLine,
} = require('./checks.js');

const SEED = Number(process.env.KELVORN_STORM_SEED || 20240613);
// The page's time the storm lasts. Inputs come in bursts of one to MOST_AT_ONCE at the same moment
// (as from many hands, or a key held among taps), with pauses of up to LONGEST_PAUSE_MS between
// (half that on average); a hidden page stays hidden for up to LONGEST_AWAY_MS.
const STORM_MS = 60000;
const MOST_AT_ONCE = 4;
const LONGEST_PAUSE_MS = 400;
const LONGEST_AWAY_MS = 1000;

// The bounds, and why:
//   - The module's memory (its WebAssembly memory, which can only grow): a game's dungeon, four
//     levels, is built anew for each new game in the same place, and nothing of a run is kept
//     from one game to the next, so after the storm it may be at most MODULE_GROWTH bytes larger
//     than after the first game: room for the allocator's spread, nowhere near a game per new game.
//   - The JavaScript heap, where an engine tells it (Chromium, through its DevTools protocol), after
//     a garbage collection before and after: the terminal keeps no scrollback (only the screen), the
//     page keeps no history of keys or frames, and so it may grow by HEAP_GROWTH bytes at most,
//     what the engine's own caches (compiled code, the glyphs of the font sizes the resizes chose)
//     take, not a record of the thousand inputs.
const MODULE_GROWTH = 1 << 20;
const HEAP_GROWTH = 4 << 20;

// The sizes the window takes, among them some below what the whole screen needs at the smallest
// legible font (the page shows the game's size notice there): 120 columns of that font need more
// than 480 px. (None is narrower: WebKit's MiniBrowser keeps its window at least 447 px wide.)
const SIZES = [
  { width: 1600, height: 1000 }, { width: 1280, height: 800 }, { width: 1024, height: 768 },
  { width: 800, height: 1100 }, { width: 640, height: 400 }, { width: 480, height: 300 }, { width: 480, height: 900 },
];
// The game's keys (the letters and the arrows) and other keys, as engines.js's page.press names them.
const GAME_KEYS = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
  'ArrowRight', 'p', 'v', 'q'];
const OTHER_KEYS = ['a', 'x', 'V', 'Enter', 'Tab', 'Escape', 'Backspace', 'Home', 'Alt+p', 'Control+ArrowLeft', '8'];
const PASTES = ['q', 'qq', 'v\n', '\x1b[A', 'Kelvorn', '\u202e\u0000', 'p'.repeat(500)];

// A small fast generator of numbers in [0, 1) from a seed (mulberry32): the same seed, the same storm.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6D2B79F5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// ---- In the page --------------------------------------------------------------------------------

// Run in the page before its scripts: the module's memory, in bytes, as window.moduleMemory().
function watchModuleMemory() {
  window.moduleLoadHooks.push(async (load, ...values) => {
    const game = await load(...values);
    /** @type {any} */ (window).moduleMemory = () => game.exports.memory.buffer.byteLength;
    return game;
  });
}

// Run in the page: the buttons that show, among those `names` name (by their labels or their
// text), each with its centre.
function shownButtons(names) {
  return [...document.querySelectorAll('button')].flatMap((button) => {
    const name = button.getAttribute('aria-label') || button.textContent.trim();
    const { x, y, width, height } = button.getBoundingClientRect();
    if (!names.includes(name) || button.closest('[hidden]') || width === 0) return [];
    return [{ name, x: x + width / 2, y: y + height / 2 }];
  });
}

// Run in the page: text pasted as a player pastes it, in one of the ways text comes in.
function paste(text, way) {
  if (way === 0) {
    window.kelvornTerminal.paste(text);
  } else if (way === 1) {
    const data = new DataTransfer();
    data.setData('text/plain', text);
    /** @type {ClipboardEventInit & { dataType: string, data: string }} */
    const init = { clipboardData: data, dataType: 'text/plain', data: text, bubbles: true, cancelable: true };
    (document.activeElement || document.body).dispatchEvent(new ClipboardEvent('paste', init));
  } else {
    document.execCommand('insertText', false, text);
  }
}

// Run in the page: the focus leaves the page's window, or leaves the terminal for the page, or
// comes back.
function moveFocus(way) {
  if (way === 0) {
    /** @type {HTMLElement | null} */ (document.activeElement)?.blur();
    window.dispatchEvent(new FocusEvent('blur'));
  } else if (way === 1) {
    window.dispatchEvent(new FocusEvent('focus'));
  } else {
    document.body.focus();
  }
}

// ---- The storm ----------------------------------------------------------------------------------

// What the storm does, each with its share: a function of the random numbers and the page that
// gives one input; `touch` only where the engine has a touch screen.
function inputs({ page, random, touch, device, counts, state }) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  // One of the buttons among `names` that show, or null where none does.
  const button = async (names) => {
    const shown = await page.evaluate(shownButtons, names);
    return shown.length > 0 ? pick(shown) : null;
  };
  return [
    { share: 45, name: 'game key', run: () => page.press(pick(GAME_KEYS)) },
    { share: 15, name: 'other key', run: () => page.press(pick(OTHER_KEYS)) },
    {
      share: touch ? 10 : 0, name: 'tap', async run() {
        const found = await button(['Walk up', 'Walk down', 'Walk left', 'Walk right', 'Drink a potion',
          'Show the version', 'Quit', 'New game', 'Try again']);
        if (found) await page.tap(found.x, found.y);
      },
    },
    {
      share: 6, name: 'click', async run() {
        const found = random() < 0.5 ? await button(['Walk up', 'Quit', 'Show the version', 'New game']) : null;
        const { x, y } = found || { x: 1 + random() * (state.size.width - 2), y: 1 + random() * (state.size.height - 2) };
        await page.click(x, y);
      },
    },
    { share: 6, name: 'paste', run: () => page.evaluate(paste, pick(PASTES), Math.floor(random() * 3)) },
    {
      share: 3, name: 'resize', async run() {
        state.size = random() < 0.2 ? device.viewport : pick(SIZES);
        await page.setViewport(state.size);
      },
    },
    { share: 6, name: 'focus', run: () => page.evaluate(moveFocus, Math.floor(random() * 3)) },
    {
      // Away to another tab for a while, and back: the page's time goes on meanwhile.
      share: 3, name: 'hidden a while', async run() {
        const away = Math.floor(random() * LONGEST_AWAY_MS);
        await page.evaluate(setHidden, true);
        await clock.runFor(page, away);
        await page.evaluate(setHidden, false);
        return away;
      },
    },
    {
      share: 5, name: 'new game', async run() {
        if (!(await page.evaluate(elementShown, 'new-game'))) {
          await page.press('q');
          await page.press('q');
          await clock.runFor(page, 20);
        }
        const offer = touch && random() < 0.5 ? await button(['New game']) : null;
        if (offer) await page.tap(offer.x, offer.y);
        else await page.press('Enter');
      },
    },
  ].filter((input) => input.share > 0).map((input) => ({ ...input, run: async () => {
    counts[input.name] = (counts[input.name] || 0) + 1;
    // The page's time it took (an input that takes none, none).
    return (await input.run()) || 0;
  } }));
}

// The JavaScript heap in use after a garbage collection, in bytes, where the engine tells it
// (Chromium, through its DevTools protocol); null elsewhere.
async function heapUsed(page) {
  if (!page.native.context?.newCDPSession) return null;
  const session = await page.native.context.newCDPSession(page.native.page);
  try {
    await session.send('HeapProfiler.collectGarbage');
    return (await session.send('Runtime.getHeapUsage')).usedSize;
  } finally {
    await session.detach();
  }
}

const megabytes = (bytes) => `${(bytes / (1 << 20)).toFixed(2)} MiB`;

module.exports = [
  {
    name: 'storm',
    async run({ open, facts, engine }) {
      // On a touch screen where the engine has one, so that the buttons show and take taps; WebKit
      // has none here (engines.js, LACKS.webkit.touch): it gets no taps, and clicks on what shows.
      const touch = !engine.lacks.touch;
      const device = touch ? TABLET : DESKTOP;
      const consoleErrors = [];
      const page = await open({
        device, clock: true, prelude: [[watchModuleMemory]],
        // The console as the driver hears it too, where it can (not WebKit's plain WebDriver).
        setup: (native) => native.page?.on?.('console', (message) => {
          if (message.type() === 'error') consoleErrors.push(message.text());
        }),
      });
      await waitForText(page, 'Health');
      await clock.pause(page);
      await clock.runFor(page, 500);
      const memoryBefore = await page.evaluate(() => window.moduleMemory());
      await page.evaluate(() => { window.moduleCalls = []; });
      const heapBefore = await heapUsed(page);

      const random = generator(SEED);
      const counts = {};
      const state = { size: device.viewport };
      const storm = inputs({ page, random, touch, device, counts, state });
      const total = storm.reduce((sum, input) => sum + input.share, 0);
      const started = Date.now();
      for (let time = 0, bursts = 0; time < STORM_MS; bursts += 1) {
        for (let burst = 1 + Math.floor(random() * MOST_AT_ONCE); burst > 0; burst -= 1) {
          let draw = random() * total;
          const input = storm.find((candidate) => (draw -= candidate.share) < 0) || storm[0];
          time += await input.run();
        }
        const pause = Math.floor(random() * LONGEST_PAUSE_MS);
        await clock.runFor(page, pause);
        time += pause;
        // The tests' own record of the module's calls would grow with the storm: it is emptied.
        if (bursts % 50 === 0) await page.evaluate(() => { window.moduleCalls = []; });
      }
      const inputCount = Object.values(counts).reduce((sum, count) => sum + count, 0);
      console.log(`  storm (seed ${SEED}): ${inputCount} inputs in ${((Date.now() - started) / 1000).toFixed(1)} s: ` +
        `${JSON.stringify(counts)}`);

      // The game plays on: shown, at the device's own size, a new game, and `v`.
      await page.setViewport(device.viewport);
      await clock.runFor(page, 500);
      if (!(await page.evaluate(elementShown, 'new-game'))) {
        const { x, y } = await centreOf(page, '.xterm-screen');
        await page.click(x, y);
        await page.press('q');
        await page.press('q');
        await clock.runFor(page, 100);
      }
      await page.press('Enter');
      await waitForText(page, 'Health', { onClock: true });
      await page.press('v');
      await waitForText(page, versionLine(facts), { onClock: true });
      await assertWholePlayScreen(page, facts);

      assert.deepEqual(await page.evaluate(() => window.pageErrors), [], 'errors in the page');
      assert.deepEqual(consoleErrors, [], 'errors on the console');
      const memoryAfter = await page.evaluate(() => window.moduleMemory());
      await page.evaluate(() => { window.moduleCalls = []; });
      const heapAfter = await heapUsed(page);
      console.log(`  the module's memory ${megabytes(memoryBefore)} before, ${megabytes(memoryAfter)} after; ` +
        (heapBefore === null ? 'the JavaScript heap: not told by this engine'
          : `the JavaScript heap ${megabytes(heapBefore)} before, ${megabytes(heapAfter)} after`));
      assert.ok(memoryAfter - memoryBefore <= MODULE_GROWTH,
        `the module's memory grew from ${memoryBefore} to ${memoryAfter} bytes (at most ${MODULE_GROWTH} more)`);
      if (heapBefore !== null) {
        assert.ok(heapAfter - heapBefore <= HEAP_GROWTH,
          `the JavaScript heap grew from ${heapBefore} to ${heapAfter} bytes (at most ${HEAP_GROWTH} more)`);
      }
    },
  },
];
