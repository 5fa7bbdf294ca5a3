// The fit's arithmetic and the terminal's cells, under node: the largest font at which the whole
// screen fits a room, worked out from one measurement and made exact; the spacing that makes the
// WebGL renderer's cell whole shade patterns at every pixel ratio; and the cells a room too small
// still shows.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { layoutAt, SHADE_PATTERN } from '../../src/web/page/cell.js';
import {
  fits, FONT_STEP, gridFor, LARGEST_FONT, layoutFor, scaledCharacter, scaledFont, SMALLEST_FONT,
} from '../../src/web/page/fit.js';

const SCREEN = { columns: 120, rows: 43 };
// A font whose character is 0.6 of its size wide and 1.17 of it high, as a monospace font is
// about; each size measured once, as the page measures it.
const proportional = (fontSize) => ({ width: 0.6 * fontSize, height: 1.17 * fontSize });
const measure = (webgl, pixelRatio = 1, charSize = proportional) => ({ charSize, pixelRatio, webgl });
// Cells estimated and exact alike: the font of a measure that scales exactly.
const sameCells = (m) => ({ estimated: (size) => layoutAt(size, m), exact: (size) => layoutAt(size, m) });
// The room a font size's cells need for the whole screen.
const roomFor = (fontSize, m) => {
  const { cell } = layoutAt(fontSize, m);
  return { width: cell.width * SCREEN.columns, height: cell.height * SCREEN.rows };
};

test('the largest font that fits, by the step, whatever the renderer and ratio', () => {
  for (const webgl of [false, true]) {
    for (const ratio of [1, 1.5, 2, 3]) {
      const m = measure(webgl, ratio);
      for (const fontSize of [SMALLEST_FONT, 9.5, 12, 16.25, 23]) {
        const where = `${fontSize} px, ${webgl ? 'WebGL' : 'DOM'}, ratio ${ratio}`;
        const room = roomFor(fontSize, m);
        const layout = layoutFor(room, SCREEN, sameCells(m));
        assert.ok(layout.whole, where);
        assert.ok(fits(layout.cell, SCREEN, room), `${where}: the chosen cell fits`);
        assert.ok(layout.fontSize >= fontSize, `${where}: ${layout.fontSize} is smaller than what fits`);
        const larger = layoutAt(layout.fontSize + FONT_STEP, m);
        assert.ok(layout.fontSize === LARGEST_FONT || !fits(larger.cell, SCREEN, room),
          `${where}: ${layout.fontSize + FONT_STEP} px fits too`);
      }
    }
  }
});

// A real font's ascent and descent are rounded at each size: its line is up to a pixel more or
// less than its size scaled. The estimate from one measurement misses by that; the exact cell
// decides, measured (on a canvas, not on the terminal) only at the sizes the estimate leads to.
test('the size worked out from one measurement is made exact: the largest that fits exactly', () => {
  const fonts = [
    { name: 'lines rounded up', height: (size) => Math.ceil(1.17 * size) },
    { name: 'lines rounded down', height: (size) => Math.floor(1.17 * size) },
    { name: 'ascent and descent each rounded', height: (size) => Math.round(0.93 * size) + Math.round(0.24 * size) },
  ];
  for (const font of fonts) {
    for (const webgl of [false, true]) {
      for (const room of [{ width: 1600, height: 1000 }, { width: 1280, height: 650 }, { width: 1000, height: 700 }]) {
        const where = `${font.name}, ${webgl ? 'WebGL' : 'DOM'}, ${room.width} x ${room.height}`;
        const exactChar = (size) => ({ width: 0.6 * size, height: font.height(size) });
        const estimate = scaledCharacter(exactChar(LARGEST_FONT), LARGEST_FONT);
        const exact = (size) => layoutAt(size, measure(webgl, 1, exactChar));
        const layout = layoutFor(room, SCREEN, { estimated: (size) => layoutAt(size, measure(webgl, 1, estimate)), exact });
        assert.ok(layout.whole && fits(layout.cell, SCREEN, room), `${where}: the exact cell fits`);
        assert.deepEqual(layout, { ...exact(layout.fontSize), whole: true }, `${where}: the exact layout of its size`);
        assert.ok(!fits(exact(layout.fontSize + FONT_STEP).cell, SCREEN, room),
          `${where}: ${layout.fontSize + FONT_STEP} px fits too`);
      }
    }
  }
});

test('a character scaled from one measurement grows in proportion to the font', () => {
  const at = scaledCharacter({ width: 24, height: 47 }, 40);
  assert.deepEqual(at(20), { width: 12, height: 23.5 });
  assert.deepEqual(at(40), { width: 24, height: 47 });
});

test('where the terminal drew a larger cell, the font the room leaves by it, a step smaller at least', () => {
  const cases = [
    { fontSize: 20, scale: 0.9, wanted: 18 },
    { fontSize: 20, scale: 0.99, wanted: 19.75 },
    { fontSize: 20, scale: 1, wanted: 19.75 },
    { fontSize: 17.75, scale: 0.95, wanted: 16.75 },
    { fontSize: 8, scale: 0.5, wanted: SMALLEST_FONT },
  ];
  for (const { fontSize, scale, wanted } of cases) {
    assert.equal(scaledFont(fontSize, scale), wanted, `${fontSize} px scaled by ${scale}`);
  }
});

test('a room that cannot show the whole screen gets the smallest legible font', () => {
  const m = measure(false);
  const room = roomFor(SMALLEST_FONT, m);
  const layout = layoutFor({ width: room.width - 1, height: room.height }, SCREEN, sameCells(m));
  assert.equal(layout.whole, false);
  assert.equal(layout.fontSize, SMALLEST_FONT);
});

test('no font beyond the largest, however large the room', () => {
  const layout = layoutFor({ width: 1e6, height: 1e6 }, SCREEN, sameCells(measure(true, 2)));
  assert.equal(layout.fontSize, LARGEST_FONT);
  assert.ok(layout.whole);
});

test('the WebGL cell is whole shade patterns of device pixels; the DOM cell needs no spacing', () => {
  for (const ratio of [1, 1.25, 1.5, 2, 2.625, 3]) {
    for (let fontSize = SMALLEST_FONT; fontSize <= 20; fontSize += FONT_STEP) {
      const where = `${fontSize} px at ratio ${ratio}`;
      const char = proportional(fontSize);
      const webgl = layoutAt(fontSize, measure(true, ratio));
      const width = webgl.cell.width * ratio;
      const height = webgl.cell.height * ratio;
      assert.ok(Math.abs(width - Math.round(width)) < 1e-9 && Math.round(width) % SHADE_PATTERN.width === 0,
        `${where}: ${width} device pixels across`);
      assert.ok(Math.abs(height - Math.round(height)) < 1e-9 && Math.round(height) % SHADE_PATTERN.height === 0,
        `${where}: ${height} device pixels down`);
      // The renderer adds the spacing to the character's whole device pixels, and rounds the
      // line's height down.
      assert.equal(Math.floor(char.width * ratio) + webgl.letterSpacing, Math.round(width), where);
      assert.equal(Math.floor(Math.ceil(char.height * ratio) * webgl.lineHeight), Math.round(height), where);
      assert.ok(webgl.letterSpacing >= 0 && webgl.letterSpacing < SHADE_PATTERN.width, where);

      const dom = layoutAt(fontSize, measure(false, ratio));
      assert.deepEqual([dom.letterSpacing, dom.lineHeight], [0, 1], where);
      assert.equal(dom.cell.width, char.width, where);
    }
  }
});

test('a room too small shows the cells that fit, never none, never more than the screen', () => {
  const cell = { width: 8, height: 16 };
  const cases = [
    { room: { width: 960, height: 688 }, grid: { columns: 120, rows: 43 } },
    { room: { width: 5000, height: 5000 }, grid: { columns: 120, rows: 43 } },
    { room: { width: 959, height: 687 }, grid: { columns: 119, rows: 42 } },
    { room: { width: 3, height: 3 }, grid: { columns: 1, rows: 1 } },
  ];
  for (const { room, grid } of cases) {
    assert.deepEqual(gridFor(cell, SCREEN, room), grid, JSON.stringify(room));
  }
});
