// The browser harness's cases of the screen: the page as it opens, the font it fits the screen at,
// window sizes and pixel ratios, the picture's pixels, the line of keys and the theme (see
// cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const { pictureSettled } = require('./playing.js');
const { decodePng, assertSeamless } = require('./picture.js');
const {
  DESKTOP, LAPTOP, TABLET, TABLET_UPRIGHT, PHONE, writesDone, screen, waitForText, box, terminalBox, overlaps,
  inside, mapColumns, layout, recordOpeningLayout, assertWholePlayScreen, assertScreenShown, assertNoErrors, assertNoScroll,
} = require('./checks.js');

const sized = (width, height) => ({ name: `${width} x ${height}`, viewport: { width, height } });

// A game shown, and its picture settled.
async function settled(page) {
  await waitForText(page, 'Health');
  await page.evaluate(pictureSettled);
  return page;
}

// The play screen on a screenshot of `page` is drawn by the WebGL renderer without seams; the
// font it is drawn at is added to `fonts`.
async function assertDrawnWithoutSeams(page, { where, pixelRatio, fonts }) {
  const drawn = await page.evaluate(() => ({
    webgl: document.querySelector('.xterm-screen canvas') !== null,
    font: window.kelvornTerminal.options.fontSize,
    pixelRatio: devicePixelRatio,
  }));
  assert.ok(drawn.webgl, `${where}: the WebGL renderer draws`);
  assert.equal(drawn.pixelRatio, pixelRatio, `${where}: device pixels to a CSS pixel`);
  fonts.add(drawn.font);
  const lines = await screen(page);
  const [picture, shown] = [await box(page, '.xterm-screen'), await terminalBox(page)];
  const window = picture.width > shown.width + 0.5 || picture.height > shown.height + 0.5 ? shown : undefined;
  assertSeamless(decodePng(Buffer.from(await page.screenshot())), {
    lines, terminal: picture, shown: window, pixelRatio, mapColumns: mapColumns(lines), where,
  });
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

module.exports = [
  {
    name: 'loads',
    ratios: true,
    async run({ open, facts }) {
      const page = await open();
      await waitForText(page, 'Health');
      await assertWholePlayScreen(page, facts);
      assert.ok((await screen(page)).join('\n').includes(' Unknown '), 'the fallback name');
      const focus = await page.evaluate(() => document.activeElement.className);
      assert.match(focus, /xterm-helper-textarea/, 'the keys go to the terminal');
      const cursors = await page.evaluate(() => document.querySelectorAll('.xterm-cursor').length);
      assert.equal(cursors, 0, 'no cursor is drawn');
      assert.equal(await box(page, '#controls'), null, 'no touch buttons without a touch screen');
      await assertNoErrors(page);
    },
  },

  // Each font size the terminal takes costs its renderer a new set of glyphs: the page measures the
  // font as the terminal does, and makes it at the size (and spacing) the screen then fits at.
  {
    name: 'starts_at_its_fitted_font',
    ratios: true,
    async run({ facts, onWebglPages }) {
      for (const device of [DESKTOP, LAPTOP, sized(1000, 700)]) {
        await onWebglPages(device.name, async (openPage) => {
          const page = await settled(await openPage({ device, prelude: [[recordOpeningLayout]] }));
          const [opened, fitted] = [await page.evaluate(() => window.openingLayout), await layout(page)];
          assert.deepEqual(fitted, opened, `${device.name}: opened at ${opened}, fitted at ${fitted} (size, spacing, line height)`);
          await assertWholePlayScreen(page, facts);
        });
      }
    },
  },

  // The WebGL renderer draws the fog, box lines and panels itself, in every engine that has WebGL,
  // at every font size, and on a phone beside its buttons.
  {
    name: 'draws_without_seams',
    ratios: true,
    async run({ onWebglPages, pixelRatio }) {
      const fonts = new Set();
      const devices = [TABLET_UPRIGHT, TABLET, LAPTOP, DESKTOP, sized(1000, 700), sized(2400, 1400)];
      for (const { name, viewport } of devices) {
        await onWebglPages(name, async (openPage) => {
          const page = await settled(await openPage({ device: { viewport } }));
          await assertDrawnWithoutSeams(page, { where: name, pixelRatio, fonts });
        });
      }
      assert.ok(fonts.size >= 4, `font sizes tried: ${[...fonts]}`);
    },
  },
  {
    name: 'draws_without_seams_on_a_phone',
    needs: PHONE.needs,
    ratios: true,
    async run({ onWebglPages, pixelRatio }) {
      await onWebglPages(PHONE.name, async (openPage) => {
        const page = await settled(await openPage({ device: PHONE }));
        await assertDrawnWithoutSeams(page, { where: PHONE.name, pixelRatio, fonts: new Set() });
      });
    },
  },

  // Phones draw two or three device pixels to a CSS pixel, many laptops one and a half: each ratio
  // gets a browser whose display has it.
  {
    name: 'draws_without_seams_at_other_pixel_ratios',
    needs: ['anyPixelRatio', ...PHONE.needs],
    async run({ facts, onWebglPages, launch }) {
      /** @type {Array<[import('./checks.js').Device, number]>} */
      const displays = [[PHONE, 3], [TABLET_UPRIGHT, 2], [LAPTOP, 1.5]];
      for (const [device, pixelRatio] of displays) {
        const where = `${device.name} at ${pixelRatio}`;
        const engine = await launch(pixelRatio);
        try {
          await onWebglPages(where, async (openPage) => {
            const page = await settled(await openPage({ engine, device }));
            await assertScreenShown(page, facts, device);
            await assertDrawnWithoutSeams(page, { where, pixelRatio, fonts: new Set() });
          });
        } finally {
          await engine.close();
        }
      }
    },
  },

  // A window moved to a display of another pixel ratio, without changing its size: the layout is
  // the one a page opened there starts with, and the whole screen still shows.
  {
    name: 'moved_to_another_pixel_ratio',
    needs: ['pixelRatioChange'],
    async run({ facts, pixelRatio, onWebglPages }) {
      const device = LAPTOP;
      await onWebglPages(device.name, async (openPage) => {
        const atRatio = (ratio) => (native) => native.page.setViewport({ ...device.viewport, deviceScaleFactor: ratio });
        const wanted = await layout(await settled(await openPage({ device, setup: atRatio(2 * pixelRatio) })));
        const page = await settled(await openPage({ device }));
        assert.notDeepEqual(await layout(page), wanted, 'the two ratios need two layouts here');
        await page.setPixelRatio(2 * pixelRatio);
        await page.evaluate(pictureSettled);
        assert.deepEqual(await layout(page), wanted, 'the layout a page opened at the new ratio starts with');
        await assertWholePlayScreen(page, facts);
      });
    },
  },

  // After a resize the page is as one opened at that size: the same layout (the largest font at
  // which the whole screen fits), the whole screen; too small for a legible font, the game's own
  // notice, without scroll bars.
  {
    name: 'resize_keeps_screen_whole',
    ratios: true,
    async run({ facts, onWebglPages }) {
      const devices = [sized(1000, 700), sized(2400, 1400), sized(1280, 600), sized(900, 900)];
      await onWebglPages('resizes', async (openPage) => {
        const opened = [];
        for (const device of devices) {
          const fresh = await settled(await openPage({ device }));
          opened.push(await layout(fresh));
          await fresh.close();
        }
        const page = await settled(await openPage());
        const first = await layout(page);
        // The page's own resize handler runs before this one: once this one has seen a size, the
        // page has fitted the terminal to it.
        await page.evaluate(() => {
          window.addEventListener('resize', () => { window.handledSize = [innerWidth, innerHeight]; });
        });
        const resize = async ({ width, height }) => {
          await page.setViewport({ width, height });
          await page.waitFor((wanted) => String(window.handledSize) === String(wanted), [width, height]);
          await page.evaluate(writesDone);
        };
        for (const [index, { name, viewport }] of devices.entries()) {
          await resize(viewport);
          await assertWholePlayScreen(page, facts);
          assert.deepEqual(await layout(page), opened[index], `${name}: the layout a page opened at this size has`);
        }
        // MiniBrowser's window is no narrower than its toolbar, about 450 pixels.
        await resize({ width: 480, height: 300 });
        await waitForText(page, 'Terminal needs');
        await assertNoScroll(page, '480 x 300');
        await resize(DESKTOP.viewport);
        await assertWholePlayScreen(page, facts);
        assert.deepEqual(await layout(page), first, 'back at the first size, the first layout');
        await assertNoErrors(page);
      });
    },
  },

  // A resize is fitted from one reading of the room and one of the terminal: the browser lays the
  // page out twice at most, its own frame's layout included, however much the font changes.
  {
    name: 'resize_costs_two_layouts_at_most',
    needs: ['layoutCount'],
    async run({ onWebglPages }) {
      await onWebglPages('resizes', async (openPage) => {
        const page = await settled(await openPage());
        await page.evaluate(() => {
          window.addEventListener('resize', () => { window.handledSize = [innerWidth, innerHeight]; });
        });
        const fonts = new Set();
        for (const viewport of [{ width: 1400, height: 900 }, { width: 1000, height: 700 }, { width: 1600, height: 1000 }]) {
          const before = await page.layoutCount();
          await page.setViewport(viewport);
          await page.waitFor((wanted) => String(window.handledSize) === String(wanted), [viewport.width, viewport.height]);
          await page.evaluate(writesDone);
          await page.evaluate(pictureSettled);
          const layouts = (await page.layoutCount()) - before;
          fonts.add(await page.evaluate(() => window.kelvornTerminal.options.fontSize));
          assert.ok(layouts <= 2, `${viewport.width} x ${viewport.height}: laid out ${layouts} times`);
        }
        assert.ok(fonts.size >= 2, `the font changed with the size: ${[...fonts]}`);
      });
    },
  },

  // Where there is room, a line under the screen gives the goal and the keys; screen readers have
  // it either way, as the screen's description (the phone's case: phone_held_upright_gets_a_hint).
  {
    name: 'line_of_keys_where_there_is_room',
    async run({ open }) {
      for (const device of [DESKTOP, LAPTOP]) {
        const page = await open({ device });
        await waitForText(page, 'Health');
        const line = await box(page, '#keys');
        assert.ok(line, `${device.name}: no line of keys`);
        assert.ok(!overlaps(line, await terminalBox(page)), `${device.name}: the line covers the screen`);
        assert.ok(inside(line, { x: 0, y: 0, ...device.viewport }), `${device.name}: the line is off the window`);
        assert.ok(line.height < 30, `${device.name}: the line takes ${line.height} px`);
        const described = await page.evaluate(() => [document.querySelector('main').getAttribute('aria-describedby'),
          document.getElementById('keys').textContent]);
        assert.equal(described[0], 'keys');
        assert.match(described[1], /Arrow keys walk.*p drinks a potion.*v shows the version.*q ends the game/);
        await page.close();
      }
    },
  },

  {
    name: 'theme_reads_well',
    async run({ open }) {
      const page = await open();
      await waitForText(page, 'Health');
      const theme = await page.evaluate(() => window.kelvornTerminal.options.theme);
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
    },
  },
];
