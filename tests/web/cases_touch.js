// The browser harness's cases of touch screens and soft keyboards: the seven buttons, taps, a held
// arrow, the soft keyboard, a phone's view (see cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const {
  TABLET, TABLET_UPRIGHT, PHONE, PHONE_WITH_BARS, PHONE_UPRIGHT, screenText, waitForText, box, terminalBox, centreOf, tapOn,
  overlaps, inside, callsSince, callCount, passes, fed, clock, assertScreenShown,
  versionLine, assertNoErrors, endGame, onDevices, assertPhoneView, assertPlayerInView, writesDone,
} = require('./checks.js');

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

const buttonBox = (page, name) => box(page, 'button', name);
const tapButton = (page, name) => tapOn(page, 'button', name);

module.exports = [
  // The buttons cover none of the screen (on a phone, of its window and its words), all in reach.
  ...onDevices('touch_buttons', [TABLET, TABLET_UPRIGHT, PHONE, PHONE_WITH_BARS, PHONE_UPRIGHT], async ({ open, facts }, device) => {
    const page = await open({ device });
    await waitForText(page, 'Health');
    await assertScreenShown(page, facts, device);
    const words = device.phone ? await box(page, '#reader') : null;
    const terminal = await terminalBox(page);
    for (const { name } of BUTTONS) {
      const area = await buttonBox(page, name);
      assert.ok(area, `${device.name}: "${name}" does not show`);
      assert.ok(area.width >= 44 && area.height >= 44, `${device.name}: "${name}" is ${area.width} x ${area.height}`);
      assert.ok(inside(area, { x: 0, y: 0, ...device.viewport }), `${device.name}: "${name}" at ${JSON.stringify(area)} is off the window`);
      assert.ok(!overlaps(area, terminal), `${device.name}: "${name}" covers the screen`);
      assert.ok(!words || !overlaps(area, words), `${device.name}: "${name}" covers the words`);
    }
    await assertNoErrors(page);
    await page.close();
  }),

  // On the page's clock: each tap feeds its key and makes one pass, no more.
  {
    name: 'each_tap_is_one_key_and_one_pass',
    needs: PHONE.needs,
    async run({ open, facts }) {
      const page = await open({ device: PHONE, clock: true });
      await waitForText(page, 'Health');
      await clock.pause(page);
      for (const { name, bytes } of BUTTONS.filter((button) => button.bytes !== 'q')) {
        const from = await callCount(page);
        await tapButton(page, name);
        const calls = await callsSince(page, from);
        assert.deepEqual(fed(calls), [bytes], `"${name}" fed`);
        assert.equal(passes(calls), 1, `passes for "${name}"`);
      }
      await clock.runFor(page, 20);
      await waitForText(page, versionLine(facts));
      // Quit ends the game, and on the end screen leaves it, as `q` does.
      await endGame(page, async () => {
        await tapButton(page, 'Quit');
        await clock.runFor(page, 20);
      });
      await tapButton(page, 'New game');
      await clock.runFor(page, 20);
      await waitForText(page, 'Health');
    },
  },

  // On the page's clock: a held arrow repeats as a held key does, until let go.
  {
    name: 'held_arrow_repeats_until_let_go',
    needs: TABLET.needs,
    async run({ open }) {
      const page = await open({ device: TABLET, clock: true });
      await waitForText(page, 'Health');
      await clock.pause(page);
      const walk = await centreOf(page, 'button', 'Walk right');
      const from = await callCount(page);
      await page.mouseDown(walk.x, walk.y);
      assert.deepEqual(fed(await callsSince(page, from)), ['\x1b[C'], 'the press itself');
      await clock.runFor(page, 2000);
      const held = fed(await callsSince(page, from));
      assert.ok(held.length >= 10 && held.every((bytes) => bytes === '\x1b[C'), `held for 2 s: ${JSON.stringify(held)}`);
      await page.mouseUp();
      const released = await callCount(page);
      await clock.runFor(page, 2000);
      assert.deepEqual(fed(await callsSince(page, released)), [], 'fed after the release');
    },
  },

  // The terminal's text area takes a keyboard's keys but never asks for the soft keyboard
  // (inputmode "none"), and after taps on the screen and on a button, whatever has the keys takes
  // no text from one either.
  ...onDevices('taps_never_ask_for_the_soft_keyboard', [PHONE, TABLET], async ({ open }, device) => {
    const page = await open({ device });
    await waitForText(page, 'Health');
    const inputMode = () => page.evaluate(() => window.kelvornTerminal.textarea.getAttribute('inputmode'));
    assert.equal(await inputMode(), 'none', `${device.name}: the terminal's text area`);
    const terminal = await terminalBox(page);
    await page.tap(terminal.x + terminal.width / 3, terminal.y + terminal.height / 2);
    await tapButton(page, 'Walk up');
    const focus = await page.evaluate(() => {
      const element = document.activeElement;
      return { editable: element.matches('textarea, input, [contenteditable]'), inputMode: element.getAttribute('inputmode') };
    });
    assert.ok(!focus.editable || focus.inputMode === 'none', `${device.name}: the keys are with ${JSON.stringify(focus)}`);
    assert.equal(await inputMode(), 'none', `${device.name}: the terminal's text area after the taps`);
    await page.close();
  }),

  // A soft keyboard's letter is a key without a name, then its text: a game key that way reaches
  // the game; text that comes in without a key does not.
  {
    name: 'soft_keyboard_letter_reaches_the_game',
    needs: ['softKeyboard', ...PHONE.needs],
    async run({ open, facts }) {
      const page = await open({ device: PHONE });
      await waitForText(page, 'Health');
      await page.insertText('q');
      await page.softKeyboard('v');
      await waitForText(page, versionLine(facts));
      assert.ok(!(await screenText(page)).includes('Game ended'), 'the q without a key ended the game');
    },
  },

  // Upright, the game in words sits under the window in a room of its own, whatever they say: a
  // fit made while they were still empty leaves the window where it is once the messages come.
  {
    name: 'phone_window_keeps_its_room_as_the_words_grow',
    needs: PHONE.needs,
    async run({ open, facts }) {
      const page = await open({ device: PHONE_UPRIGHT });
      await waitForText(page, 'Health');
      await page.evaluate(writesDone);
      const shown = async () => ({ window: await terminalBox(page), words: await box(page, '#reader') });
      const before = await shown();
      await page.evaluate(() => {
        for (const id of ['log', 'around']) document.getElementById(id).replaceChildren();
        window.dispatchEvent(new Event('resize'));
        return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      });
      for (let tap = 0; tap < 12; tap += 1) await tapButton(page, 'Show the version');
      await page.evaluate(writesDone);
      assert.deepEqual(await shown(), before, 'the window or the words moved');
      await assertPhoneView(page, facts, PHONE_UPRIGHT.name);
      await assertNoErrors(page);
    },
  },

  // A phone, on its side with the browser's bars or upright, shows a window onto the map at a
  // readable size and the game in words beside it; the window follows the player on a seeded walk
  // of 200 taps (he never leaves it), through turns of the phone, and the end's results are words
  // too. The game's screen stays whole: no size notice, no hint to turn.
  {
    name: 'phone_view_follows_the_player',
    needs: PHONE.needs,
    async run({ open, facts }) {
      const page = await open({ device: PHONE_WITH_BARS });
      await waitForText(page, 'Health');
      const arrows = BUTTONS.filter(({ name }) => name.startsWith('Walk'));
      let seed = 2026;
      const nextArrow = () => {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        return arrows[Math.floor(seed / 65536) % arrows.length].name;
      };
      for (const device of [PHONE_WITH_BARS, PHONE_UPRIGHT, PHONE]) {
        await page.setViewport(device.viewport);
        await page.waitFor((wanted) => innerWidth === wanted, device.viewport.width);
        await page.evaluate(writesDone);
        await assertPhoneView(page, facts, device.name);
        assert.equal(await box(page, '#turn'), null, `${device.name}: a hint to turn`);
        assert.ok(await box(page, '#goal'), `${device.name}: no goal`);
        assert.ok(!(await screenText(page)).includes('Terminal needs'), `${device.name}: the size notice`);
        for (let tap = 0; tap < (device === PHONE ? 40 : 80); tap += 1) {
          await tapButton(page, nextArrow());
          await page.evaluate(writesDone);
          await assertPlayerInView(page, `${device.name}, tap ${tap}`);
        }
      }
      await tapButton(page, 'Quit');
      await tapButton(page, 'Quit');
      const results = await page.waitFor(() => {
        const element = document.getElementById('results');
        return element.textContent && {
          text: element.textContent,
          font: parseFloat(getComputedStyle(element).fontSize),
          box: element.getBoundingClientRect().toJSON(),
        };
      });
      assert.match(results.text, /You gained \d+ experience\./, 'the results in words');
      assert.ok(results.font >= 14 && results.box.height > 0 && inside(results.box, { x: 0, y: 0, ...PHONE.viewport }),
        `the results at ${results.font} px, ${JSON.stringify(results.box)}`);
      await assertNoErrors(page);
    },
  },
];
