// The browser harness's cases of play: keys wherever the focus is, the browser's own keys, paste,
// a hostile name, time (on the page's clock), a hidden page, the end of a game and a new one.
// Each case: { name, needs (what an engine must express, engines.js), ratios (played again at
// another pixel ratio), run(t) } (browser_test.js).
'use strict';
const assert = require('assert/strict');
const {
  DESKTOP, LAPTOP, TABLET, PHONE, writesDone, elementShown, setHidden, screen, screenText, endText, waitForText,
  clickOn, tapOn, mapColumns, player, mapText, callsSince, callCount, passes, clock,
  assertWholePlayScreen, assertScreenShown, assertStillPlaying, versionLine, assertNoErrors, endGame, onDevices,
} = require('./checks.js');

const PASTE = (text) => `\x1b[200~${text}\x1b[201~`;
const STEPS = [
  { key: 'ArrowRight', row: 0, column: 1 },
  { key: 'ArrowLeft', row: 0, column: -1 },
  { key: 'ArrowDown', row: 1, column: 0 },
  { key: 'ArrowUp', row: -1, column: 0 },
];
const FLOOR = ' ';

// Run in the page: keeps what the terminal hands over (after the page has had it), in
// window.handedOver.
function recordTerminalData() {
  window.handedOver = [];
  window.kelvornTerminal.onData((data) => window.handedOver.push(data));
}

// The passes the module made since its `from`-th call, on the page's clock moved by `ms`.
async function passesOver(page, ms, move = clock.runFor) {
  const from = await callCount(page);
  await move(page, ms);
  return passes(await callsSince(page, from));
}

module.exports = [
  {
    name: 'arrow_moves_player',
    async run({ open }) {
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
  },

  {
    name: 'version_line',
    async run({ open, facts }) {
      const page = await open();
      await waitForText(page, 'Health');
      await page.press('v');
      await waitForText(page, versionLine(facts));
    },
  },

  // Wherever the focus went (Tab, a click beside the screen), the game's keys reach the game, and
  // bring the keys back to the terminal.
  ...onDevices('keys_after_tab_and_click', [DESKTOP, LAPTOP, TABLET], async ({ open, facts }, device) => {
    const page = await open({ device });
    await waitForText(page, 'Health');
    await page.press('Tab');
    await page.press('Tab');
    await page.press('v');
    await waitForText(page, versionLine(facts));
    assert.match(await page.evaluate(() => document.activeElement.className), /xterm-helper-textarea/,
      `${device.name}: the keys are back with the terminal`);
    await page.click(3, device.viewport.height - 3);
    await page.press('Tab');
    await page.press('q');
    await waitForText(page, 'Game ended');
    await assertNoErrors(page);
    await page.close();
  }),

  // Pasted text reaches the game as a paste, which it ignores, and text that comes in without a
  // key is not the game's: a `q` each way, then the game still plays.
  {
    name: 'paste_does_nothing',
    async run({ open, facts }) {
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
        /** @type {ClipboardEventInit & { dataType: string, data: string }} */
        const init = { clipboardData: data, dataType: 'text/plain', data: 'q', bubbles: true, cancelable: true };
        document.activeElement.dispatchEvent(new ClipboardEvent('paste', init));
      });
      await page.evaluate(() => window.kelvornTerminal.paste('q'));
      await page.insertText('q');
      await assertStillPlaying(page, facts);
      assert.deepEqual(await page.evaluate(() => window.handedOver),
        [PASTE('q'), PASTE('q'), PASTE('q'), 'q', 'v'], 'what the terminal handed over');
      await page.press('q');
      await waitForText(page, 'Game ended');
    },
  },

  // The game's keys (the module's table) are the game's; every other key, and a game key with
  // Control, stays the browser's.
  {
    name: 'browser_keys_stay_the_browsers',
    async run({ open, facts }) {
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
      const keys = ['Control+r', 'F5', 'Control+w', 'F11', 'a', 'Enter', 'Control+q', 'ArrowUp', 'p', 'v'];
      const wanted = Object.fromEntries(keys.map((key) => [key, !key.includes('+') && facts.isGameKey(key)]));
      assert.ok(Object.values(wanted).includes(true) && Object.values(wanted).includes(false),
        `the keys tried hold the game's and the browser's: ${JSON.stringify(wanted)}`);
      for (const key of keys) await page.press(key);
      const seen = await page.waitFor((count) => Object.keys(window.prevented).length === count && window.prevented,
        keys.length);
      assert.deepEqual(seen, wanted);
    },
  },

  // The player's name comes from the address, cleaned as an account's name is.
  {
    name: 'hostile_name',
    async run({ open, facts }) {
      const name = '\x1b]0;owned\x07\x1b[2J\x1b[31mEvil\u202eeman\u2066x\u2069\u200b' + 'A'.repeat(10000);
      const page = await open({ query: `?name=${encodeURIComponent(name)}` });
      await waitForText(page, 'Health');
      await assertWholePlayScreen(page, facts);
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
  },

  // On the page's clock: a hidden page asks nothing of the module, and gets one pass on its
  // return, then the pace again (a pass every 100 ms); so does a tab in the background, whose
  // timer fires once on its return.
  {
    name: 'hidden_page_is_a_suspended_game',
    async run({ open }) {
      const page = await open({ clock: true });
      await waitForText(page, 'Health');
      await clock.pause(page);
      await clock.runFor(page, 500);
      await page.evaluate(setHidden, true);
      const hidden = await callCount(page);
      await clock.fastForward(page, 60000);
      await clock.runFor(page, 500);
      assert.deepEqual(await callsSince(page, hidden), [], 'calls into the module while hidden');
      await page.evaluate(setHidden, false);
      assert.equal(passes(await callsSince(page, hidden)), 1, 'passes on the return');
      const paced = await passesOver(page, 1000);
      assert.ok(paced >= 9 && paced <= 11, `passes in the second after: ${paced}`);
      assert.equal(await passesOver(page, 60000, clock.fastForward), 1, 'passes on a background tab\'s return');
      const again = await passesOver(page, 1000);
      assert.ok(again >= 9 && again <= 11, `passes in the second after the background: ${again}`);
    },
  },

  {
    name: 'seconds_played',
    async run({ open }) {
      const page = await open({ clock: true });
      await clock.pause(page);
      await waitForText(page, 'Health', { onClock: true });
      await clock.fastForward(page, 2100);
      await page.press('q');
      await waitForText(page, 'Game ended', { onClock: true });
      const seconds = Number(/You played (\d+) seconds/.exec(await endText(page))[1]);
      assert.ok(seconds >= 2 && seconds <= 5, `seconds played: ${seconds}`);
    },
  },

  // After `q` `q` the end screen stays beside the offer of a new game, which Enter takes wherever
  // the keys are (on the offer, or elsewhere after a click and Tab) and so does a click or a tap on
  // it; each new game has a new dungeon and the whole screen (on a phone, its view of it).
  ...onDevices('end_and_new_game', [DESKTOP, PHONE], async ({ open, facts }, device) => {
    const where = device.name;
    const page = await open({ device });
    await waitForText(page, 'Health');
    const firstMap = await mapText(page);
    await endGame(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'new-game', `${where}: the offer has the keys`);
    await page.evaluate(writesDone);
    const end = await endText(page);
    assert.ok(end.includes('Game ended'), `${where}: the end screen stays: ${end}`);
    assert.match(end, /You gained \d+ experience\. You collected \d+ gold\. You played \d+ seconds\./, `${where}: ${end}`);
    await page.press('Enter');
    await waitForText(page, 'Health');
    await assertScreenShown(page, facts, device);
    assert.ok(!(await page.evaluate(elementShown, 'new-game')), `${where}: the offer goes with the new game`);
    assert.notEqual(await mapText(page), firstMap, `${where}: the new game has a new dungeon`);

    await endGame(page);
    await page.click(2, 2);
    await page.press('Tab');
    await page.press('Enter');
    await waitForText(page, 'Health');
    assert.ok(!(await page.evaluate(elementShown, 'new-game')), `${where}: the offer goes after Enter elsewhere`);

    await endGame(page);
    await (device.touch ? tapOn : clickOn)(page, '#new-game');
    await waitForText(page, 'Health');
    assert.ok(!(await screenText(page)).includes('Game ended'), `${where}: the new game's screen`);
    await assertNoErrors(page);
    await page.close();
  }),
];
