// The browser harness's cases of players who do not see the picture, or not all of it: the game
// in words (the version line, a fight's message and the results told in the live regions), the
// page's landmarks and headings in the accessibility tree, axe-core finding nothing, no selection
// on the screen, a screen too small to show the game as a suspended game, and the touch buttons
// showing their keys (see cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const {
  DESKTOP, TABLET, TABLET_UPRIGHT, PHONE, PHONE_WITH_BARS, PHONE_UPRIGHT, terminalBox, screen, waitForText, endText, mapColumns, callsSince, callCount, passes, fed,
  clock, versionLine, endGame, onDevices, assertNoErrors, elementShown,
} = require('./checks.js');
const { textShown } = require('./playing.js');

// A dungeon where the walk below meets a monster within a dozen steps, whatever the passes the
// clock made before it: found with the tests' variant of the module under node.
const FIGHT_SEED = 9;
const MONSTERS = /^(rat|orc|snake|skeleton|spider) /;
const ARROWS = { right: 'ArrowRight', left: 'ArrowLeft', up: 'ArrowUp', down: 'ArrowDown' };
const TURNS = ['right', 'down', 'left', 'up'];
const SMALL_WINDOW = { name: 'small window', viewport: { width: 480, height: 300 }, needs: [] };

// ---- In the page --------------------------------------------------------------------------------

// Run in the page before its scripts: every game the module starts has the dungeons of `seed`.
function seedGames(seed) {
  window.moduleLoadHooks.push(async (load, ...values) => {
    const game = await load(...values);
    game.seed(seed);
    return game;
  });
}

// The lines of one of the page's regions in words.
function linesOf(id) {
  return [...document.getElementById(id).children].map((line) => line.textContent);
}

// Keeps the paragraph that tells what is around the player, to see it replaced.
function markAround() {
  window.toldAround = document.getElementById('around').firstElementChild;
  return true;
}
const aroundTold = () => document.getElementById('around').firstElementChild !== window.toldAround;

// The page's elements that a player meets (text, or something to press) outside every landmark.
function outsideLandmarks() {
  const LANDMARKS = 'main, aside, nav, header, footer, section[aria-label], section[aria-labelledby], [role="region"]';
  const lost = [];
  for (const element of document.body.querySelectorAll('*')) {
    if (element.closest('[hidden], noscript, script, style') || element.closest(LANDMARKS)) continue;
    const text = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if (text || element.matches('button, textarea, input, a[href]')) lost.push(element.outerHTML.slice(0, 80));
  }
  return lost;
}

// What the accessibility tree gets from the DOM: the headings, the landmarks, the live regions,
// and what of the terminal is left in it (its text input, and nothing of its picture).
function accessibleParts() {
  const named = (selector) => [...document.querySelectorAll(selector)].map((element) => {
    const by = element.getAttribute('aria-labelledby');
    return by ? document.getElementById(by).textContent : element.getAttribute('aria-label') || element.textContent.trim();
  });
  const terminal = document.getElementById('screen');
  const textArea = terminal.querySelector('textarea');
  const pictureLeft = [...terminal.querySelectorAll('*')].filter((element) => element !== textArea &&
    !element.matches('style, script') &&
    !element.closest('[aria-hidden="true"]') && !element.contains(textArea) &&
    [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim()));
  return {
    h1: named('h1'),
    main: named('main'),
    complementary: named('aside'),
    log: named('[role="log"]'),
    live: [...document.querySelectorAll('[aria-live="polite"]')].map((element) => element.id),
    textArea: textArea ? { hidden: Boolean(textArea.closest('[aria-hidden="true"]')), tabIndex: textArea.tabIndex } : null,
    pictureLeft: pictureLeft.map((element) => element.outerHTML.slice(0, 80)),
  };
}

// axe-core's violations on the page (axe-core is put in the page first), each with a few of the
// elements it found.
async function axeViolations() {
  const results = await window.axe.run(document, { resultTypes: ['violations'] });
  return results.violations.map((violation) => ({
    id: violation.id, help: violation.help, nodes: violation.nodes.slice(0, 3).map((node) => node.target.join(' ')),
  }));
}

// What is selected: the browser's selection and the terminal's own.
function selection() {
  return { page: String(window.getSelection()), terminal: window.kelvornTerminal.getSelection() };
}

// ---- From the harness ---------------------------------------------------------------------------

const lines = (page, id) => page.evaluate(linesOf, id);

// Presses `key` and waits for what is around the player to be told after it.
async function step(page, key) {
  await page.evaluate(markAround);
  await page.press(key);
  await page.waitFor(aroundTold);
}

// The words of what is around the player: the open ways and, of the first monster in sight, how
// far it is to the right and down.
function readAround(text) {
  const open = (/Open: ([^.]*)\./.exec(text) || [])[1]?.split(', ') ?? [];
  const seen = (/In sight: (.*)\.$/.exec(text) || [])[1]?.split('; ') ?? [];
  const monster = seen.find((thing) => MONSTERS.test(thing));
  if (!monster) return { open };
  const offset = { right: 0, down: 0 };
  for (const [, cells, way] of monster.matchAll(/(\d+) (left|right|up|down)/g)) {
    const sign = way === 'left' || way === 'up' ? -1 : 1;
    offset[way === 'left' || way === 'right' ? 'right' : 'down'] = sign * Number(cells);
  }
  return { open, offset };
}

// Walks by the words alone towards the nearest monster in sight, and where none is, along the
// walls, turning when blocked; the fight's messages once there is one.
async function walkIntoAFight(page) {
  let heading = 'right';
  for (let steps = 0; steps < 40; steps += 1) {
    const fight = (await lines(page, 'log')).filter((line) => /^you hit |hits you/.test(line));
    if (fight.length > 0) return fight;
    const { open, offset } = readAround((await lines(page, 'around')).join(' '));
    let way;
    if (offset) {
      const across = offset.right > 0 ? 'right' : offset.right < 0 ? 'left' : null;
      const along = offset.down > 0 ? 'down' : offset.down < 0 ? 'up' : null;
      const order = Math.abs(offset.right) >= Math.abs(offset.down) ? [across, along] : [along, across];
      way = order.find((option) => option && open.includes(option)) || order.find(Boolean);
    } else {
      if (!open.includes(heading)) {
        const from = TURNS.indexOf(heading);
        heading = TURNS.map((_, turn) => TURNS[(from + 1 + turn) % 4]).find((option) => open.includes(option)) ?? heading;
      }
      way = heading;
    }
    await step(page, ARROWS[way]);
  }
  throw new Error(`no fight in 40 steps; the messages: ${JSON.stringify(await lines(page, 'log'))}`);
}

// The terminal's point at a column and row of its screen.
async function cellPoint(page, column, row) {
  const area = await terminalBox(page);
  const [columns, rows] = await page.evaluate(() => [window.kelvornTerminal.cols, window.kelvornTerminal.rows]);
  return { x: area.x + (column + 0.5) * (area.width / columns), y: area.y + (row + 0.5) * (area.height / rows) };
}

// Where the first line of the screen holding `text` holds it.
async function pointOfText(page, text) {
  const shown = await screen(page);
  const row = shown.findIndex((line) => line.includes(text));
  assert.ok(row >= 0, `"${text}" is not on the screen:\n${shown.join('\n')}`);
  return cellPoint(page, shown[row].indexOf(text) + 1, row);
}

// axe-core, from the npm folder `make web` made, run in the page: no violation.
async function assertAxeClean(page, webBuild, where) {
  const source = fs.readFileSync(path.join(webBuild, 'npm/node_modules/axe-core/axe.min.js'), 'utf8');
  await page.evaluate((script) => { (0, eval)(script); }, source);
  assert.deepEqual(await page.evaluate(axeViolations), [], `${where}: axe-core's violations`);
}

module.exports = [
  // The version line is told in the log, once each time it is logged.
  {
    name: 'reader_tells_the_version_line',
    async run({ open, facts }) {
      const page = await open();
      await waitForText(page, 'Health');
      await page.press('v');
      await waitForText(page, versionLine(facts));
      assert.deepEqual(await lines(page, 'log'), [versionLine(facts)], 'the log after v');
      await page.press('v');
      await page.waitFor(() => document.getElementById('log').childElementCount === 2);
      assert.deepEqual(await lines(page, 'log'), [versionLine(facts), versionLine(facts)], 'the log after v v');
      const status = await lines(page, 'status-lines');
      assert.match(status.join('\n'), /^Health: \d+ of \d+\nExp: 0\nGold: 0\nLevel: 1 of 4\nInventory used: 0 of 2$/);
      for (const line of status) assert.ok(await page.evaluate(textShown, line), `"${line}" is the panel's`);
    },
  },

  // On a seeded dungeon and a paused clock, a walk by the words alone meets a monster: after each
  // step the surroundings are told, and the fight's message is told as the panel shows it.
  {
    name: 'reader_tells_a_fight',
    async run({ open, webBuild }) {
      const module = fs.readFileSync(path.join(webBuild, 'test/kelvorn-test.wasm'));
      const page = await open({
        clock: true, prelude: [[seedGames, FIGHT_SEED]],
        replace: [{ file: /\/kelvorn\.[0-9a-f]+\.wasm$/, status: 200, type: 'application/wasm', body: module }],
      });
      await waitForText(page, 'Health');
      await clock.pause(page);
      assert.match((await lines(page, 'around')).join(' '), /^Open: [a-z, ]+\. (Nothing in sight\.|In sight: .+\.)$/);
      const fight = await walkIntoAFight(page);
      const panelLines = await screen(page);
      const shown = panelLines.map((line) => line.slice(mapColumns(panelLines)));
      for (const message of fight) {
        assert.ok(shown.some((line) => line.includes(`> ${message}`)), `"${message}" is not in the panel:\n${shown.join('\n')}`);
      }
      const log = await lines(page, 'log');
      for (const message of fight) {
        assert.equal(log.filter((line) => line === message).length, 1, `"${message}" told once: ${JSON.stringify(log)}`);
      }
    },
  },

  // After `q` `q` the results are told, in the end screen's words, and how to leave it, in the
  // words on its border.
  {
    name: 'reader_tells_the_results',
    async run({ open }) {
      const page = await open();
      await waitForText(page, 'Health');
      assert.deepEqual(await lines(page, 'results'), [], 'results while playing');
      await endGame(page);
      const results = await lines(page, 'results');
      assert.equal(results.length, 5, JSON.stringify(results));
      assert.match(results[0], /cowards/);
      const told = results.slice(0, -1).join(' ');
      assert.ok((await endText(page)).includes(told), `${told} is not the end screen's`);
      const hint = results[results.length - 1];
      assert.ok(await page.evaluate(textShown, hint), `"${hint}" is not on the end screen`);
    },
  },

  // The page's parts in the accessibility tree: one level-one heading, everything inside landmarks,
  // the log and the live regions, the terminal's text input and nothing of its picture. Chromium
  // shows its own tree; the others are read from the DOM's roles and attributes.
  {
    name: 'accessibility_tree',
    async run({ open, engine }) {
      const page = await open();
      await waitForText(page, 'Health');
      await page.press('v');
      await page.waitFor(() => document.getElementById('log').childElementCount > 0);
      assert.deepEqual(await page.evaluate(outsideLandmarks), [], 'outside every landmark');
      const parts = await page.evaluate(accessibleParts);
      assert.deepEqual(parts, {
        h1: ['Kelvorn'], main: ['Kelvorn, a dungeon crawler'], complementary: ['The game in words'], log: ['Messages'],
        live: ['around', 'results'], textArea: { hidden: false, tabIndex: 0 }, pictureLeft: [],
      });
      if (engine.name !== 'chromium') return;
      const session = await page.native.context.newCDPSession(page.native.page);
      const { nodes } = await session.send('Accessibility.getFullAXTree');
      await session.detach();
      const shown = nodes.filter((node) => !node.ignored);
      const role = (node) => node.role?.value;
      const name = (node) => node.name?.value ?? '';
      const having = (wanted) => shown.filter((node) => role(node) === wanted).map(name);
      assert.deepEqual(having('heading').slice(0, 1), ['Kelvorn']);
      assert.ok(having('main').includes('Kelvorn, a dungeon crawler'), JSON.stringify(having('main')));
      assert.ok(having('complementary').includes('The game in words'), JSON.stringify(having('complementary')));
      assert.ok(having('log').includes('Messages'), JSON.stringify(having('log')));
      assert.equal(having('textbox').length, 1, JSON.stringify(having('textbox')));
      const picture = shown.filter((node) => /[▒─│╭]|messages ─/.test(name(node)));
      assert.deepEqual(picture.map(name), [], 'the picture in the tree');
      const texts = shown.filter((node) => role(node) === 'StaticText').map(name);
      assert.ok(texts.some((text) => text.startsWith('Health: ')), 'the status in the tree');
    },
  },

  // axe-core finds nothing while the game plays and on the end screen with the offer of a new game,
  // nor where the touch buttons show, nor in a phone's view with the game in words beside it.
  ...onDevices('axe_finds_nothing', [DESKTOP, TABLET, PHONE_WITH_BARS, PHONE_UPRIGHT], async ({ open, webBuild }, device) => {
    const page = await open({ device });
    await waitForText(page, 'Health');
    await page.press('v');
    await assertAxeClean(page, webBuild, `${device.name}, playing`);
    await endGame(page);
    await assertAxeClean(page, webBuild, `${device.name}, the end`);
    await page.close();
  }),

  // A double click on the screen's text selects nothing, while playing and on the end screen, and
  // the keys stay with the game.
  {
    name: 'double_click_selects_nothing',
    async run({ open, facts }) {
      const page = await open();
      await waitForText(page, 'Health');
      const health = await pointOfText(page, 'Health');
      await page.doubleClick(health.x, health.y);
      assert.deepEqual(await page.evaluate(selection), { page: '', terminal: '' }, 'after a double click while playing');
      await page.press('v');
      await waitForText(page, versionLine(facts));
      await page.press('q');
      await waitForText(page, 'Game ended');
      const ending = await pointOfText(page, 'Quitting');
      await page.doubleClick(ending.x, ending.y);
      assert.deepEqual(await page.evaluate(selection), { page: '', terminal: '' }, 'after a double click on the end screen');
      await assertNoErrors(page);
    },
  },

  // A double tap neither.
  {
    name: 'double_tap_selects_nothing',
    needs: TABLET.needs,
    async run({ open }) {
      const page = await open({ device: TABLET });
      await waitForText(page, 'Health');
      const health = await pointOfText(page, 'Health');
      await page.tap(health.x, health.y);
      await page.tap(health.x, health.y);
      assert.deepEqual(await page.evaluate(selection), { page: '', terminal: '' }, 'after a double tap');
    },
  },

  // On the page's clock: a window that shows only the game's size notice is a suspended game: no
  // pass runs and no key reaches the game, until the window can show the game again.
  {
    name: 'size_notice_is_a_suspended_game',
    async run({ open, facts }) {
      const page = await open({ device: SMALL_WINDOW, clock: true });
      await waitForText(page, 'Terminal needs');
      await clock.pause(page);
      const from = await callCount(page);
      await clock.runFor(page, 3000);
      for (const key of ['ArrowRight', 'v', 'q']) await page.press(key);
      await clock.runFor(page, 500);
      const calls = await callsSince(page, from);
      assert.deepEqual([passes(calls), fed(calls)], [0, []], 'passes and keys behind the size notice');
      await page.setViewport(DESKTOP.viewport);
      await waitForText(page, 'Health', { onClock: true });
      const back = await callCount(page);
      await clock.runFor(page, 1000);
      const paced = passes(await callsSince(page, back));
      assert.ok(paced >= 9 && paced <= 11, `passes in the second after: ${paced}`);
      assert.ok(!(await page.evaluate(textShown, versionLine(facts))), 'the v behind the notice reached the game');
    },
  },

  // On a touch screen the line under the screen gives the goal alone where it has room, and each
  // button shows its key: the Quit button the `q` the game asks for.
  ...onDevices('touch_buttons_show_their_keys', [TABLET_UPRIGHT, PHONE], async ({ open }, device) => {
      const page = await open({ device });
      await waitForText(page, 'Health');
      assert.ok(await page.evaluate(elementShown, 'goal'), 'the goal');
      assert.match(await page.evaluate(() => document.getElementById('goal').textContent), /^Find the exit/);
      const keysShown = await page.evaluate(() => [.../** @type {NodeListOf<HTMLElement>} */ (document.querySelectorAll('#controls button'))]
        .map((button) => {
          // After the word, the key: resolved ('" q"'), or as the stylesheet says it (Firefox).
          const after = window.getComputedStyle(button, '::after').content;
          const cap = after === `" ${button.dataset.keycap}"` || after === '" " attr(data-keycap)' ? button.dataset.keycap : after;
          return [button.getAttribute('aria-label'), button.dataset.keycap ? cap : button.textContent];
        }));
      assert.deepEqual(keysShown, [['Walk up', '▲'], ['Walk left', '◀'], ['Walk right', '▶'], ['Walk down', '▼'],
        ['Drink a potion', 'p'], ['Show the version', 'v'], ['Quit', 'q']]);
      assert.equal(await page.evaluate(() => document.querySelector('#keys .keyboard').getBoundingClientRect().width), 0,
        `${device.name}: the keyboard's keys in the line`);
      await page.close();
  }),
];
