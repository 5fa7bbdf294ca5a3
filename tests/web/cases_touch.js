// The browser harness's cases of touch screens and soft keyboards: the seven buttons, taps, a held
// arrow, the soft keyboard, a phone held upright (see cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const {
  TABLET, TABLET_UPRIGHT, PHONE, PHONE_UPRIGHT, screenText, waitForText, box, terminalBox, centreOf, tapOn,
  overlaps, inside, callsSince, callCount, passes, fed, clock, assertWholePlayScreen, assertNoScroll,
  versionLine, assertNoErrors, endGame, onDevices,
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
  // Where the whole screen fits beside the buttons, they cover none of it.
  ...onDevices('touch_buttons', [TABLET, TABLET_UPRIGHT, PHONE], async ({ open, facts }, device) => {
    const page = await open({ device });
    await waitForText(page, 'Health');
    await assertWholePlayScreen(page, facts);
    const terminal = await terminalBox(page);
    for (const { name } of BUTTONS) {
      const area = await buttonBox(page, name);
      assert.ok(area, `${device.name}: "${name}" does not show`);
      assert.ok(area.width >= 44 && area.height >= 44, `${device.name}: "${name}" is ${area.width} x ${area.height}`);
      assert.ok(inside(area, { x: 0, y: 0, ...device.viewport }), `${device.name}: "${name}" at ${JSON.stringify(area)} is off the window`);
      assert.ok(!overlaps(area, terminal), `${device.name}: "${name}" covers the screen`);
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

  // A phone held upright cannot show the whole screen: the game's size notice, a hint to turn it,
  // no line of keys, no scroll bars; turned on its side, the whole screen, no hint, and the line
  // with the goal alone.
  {
    name: 'phone_held_upright_gets_a_hint',
    needs: PHONE.needs,
    async run({ open, facts }) {
      const page = await open({ device: PHONE_UPRIGHT });
      await waitForText(page, 'Terminal needs');
      const hint = await page.waitFor(() => {
        const element = document.getElementById('turn');
        return !element.hidden && element.textContent;
      });
      assert.match(hint, /turn the device.*widen the window/);
      assert.ok(!overlaps(await box(page, '#turn'), await terminalBox(page)), 'the hint covers the notice');
      await assertNoScroll(page, PHONE_UPRIGHT.name);
      assert.equal(await box(page, '#keys'), null, 'the line of keys shows upright');
      await page.setViewport(PHONE.viewport);
      await waitForText(page, 'Health');
      await assertWholePlayScreen(page, facts);
      assert.equal(await box(page, '#turn'), null, 'the hint stays');
      assert.ok(await box(page, '#goal'), 'no goal on its side');
    },
  },
];
