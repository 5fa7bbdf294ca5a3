// What the browser tests check on the pixels of a screenshot, in any engine: a PNG's pixels, and
// whether the screen draws its fog, box lines and panels without seams.
'use strict';
const assert = require('assert/strict');
const zlib = require('zlib');

// The pixels of an 8-bit, non-interlaced RGB or RGBA PNG (what every engine's screenshot is):
// { width, height, at(x, y) -> [r, g, b] }.
function decodePng(png) {
  assert.equal(png.toString('latin1', 1, 4), 'PNG', 'not a PNG');
  let offset = 8;
  let header = null;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('latin1', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[header.colour];
  assert.ok(header.depth === 8 && channels && header.interlace === 0, `a PNG of a kind screenshots are not: ${JSON.stringify(header)}`);
  const { width, height } = header;
  const stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const image = Buffer.alloc(stride * height);
  // Each line names how its bytes were predicted from the pixel to the left, above, and above left.
  const paeth = (left, up, upLeft) => {
    const guess = left + up - upLeft;
    const [toLeft, toUp, toUpLeft] = [Math.abs(guess - left), Math.abs(guess - up), Math.abs(guess - upLeft)];
    if (toLeft <= toUp && toLeft <= toUpLeft) return left;
    return toUp <= toUpLeft ? up : upLeft;
  };
  const predictors = [
    () => 0,
    (left) => left,
    (left, up) => up,
    (left, up) => (left + up) >> 1,
    paeth,
  ];
  for (let y = 0; y < height; y += 1) {
    const predict = predictors[raw[y * (stride + 1)]];
    const line = y * (stride + 1) + 1;
    const here = y * stride;
    const above = here - stride;
    for (let i = 0; i < stride; i += 1) {
      const left = i >= channels ? image[here + i - channels] : 0;
      const up = y > 0 ? image[above + i] : 0;
      const upLeft = y > 0 && i >= channels ? image[above + i - channels] : 0;
      image[here + i] = (raw[line + i] + predict(left, up, upLeft)) & 0xff;
    }
  }
  return { width, height, at: (x, y) => [...image.subarray((y * width + x) * channels, (y * width + x) * channels + 3)] };
}

// A rectangle of a picture (whole pixels, rounded), with the same `at`.
function crop(picture, { x, y, width, height }) {
  const [left, top] = [Math.round(x), Math.round(y)];
  return { width: Math.round(width), height: Math.round(height), at: (a, b) => picture.at(left + a, top + b) };
}

const sameColour = (a, b) => a.every((value, i) => Math.abs(value - b[i]) <= 8);

// The smallest shift along x (or y) that maps the picture onto itself, up to `limit`.
function period(picture, axis, limit) {
  const [across, along] = axis === 'x' ? [picture.width, picture.height] : [picture.height, picture.width];
  const at = (a, b) => (axis === 'x' ? picture.at(a, b) : picture.at(b, a));
  for (let shift = 1; shift <= limit; shift += 1) {
    let repeats = true;
    for (let b = 0; b < along && repeats; b += 1) {
      for (let a = 0; a + shift < across && repeats; a += 1) {
        repeats = sameColour(at(a, b), at(a + shift, b));
      }
    }
    if (repeats) return shift;
  }
  return null;
}

// A rectangle of cells that all show `symbol`, `columns` x `rows`, within the first `width`
// columns (the map).
function blockOf(lines, symbol, columns, rows, width, cells = { column: 0, row: 0, columns: width, rows: lines.length }) {
  for (let row = cells.row; row + rows <= cells.row + cells.rows; row += 1) {
    for (let column = cells.column; column + columns <= Math.min(width, cells.column + cells.columns); column += 1) {
      const all = lines.slice(row, row + rows).every((line) => [...line].slice(column, column + columns).every((c) => c === symbol));
      if (all) return { row, column };
    }
  }
  return null;
}

// The play screen drawn without seams, on a picture of the page: `lines` the terminal's text,
// `terminal` its box on the page ({ x, y, width, height } in CSS pixels), `pixelRatio` the
// picture's pixels to a CSS pixel, `mapColumns` the map's width, `where` what a failure names;
// `shown`, where only a window onto the terminal shows (a phone's), that window's box.
//   - A block of fog repeats by less than a cell: no cell's edge shows in it.
//   - The panels' title lines run unbroken from cell to cell (where the whole screen shows).
//   - Every row of the panels ends at the screen's right edge (the same).
function assertSeamless(picture, { lines, terminal: box, shown, pixelRatio = 1, mapColumns, where }) {
  const terminal = Object.fromEntries(['x', 'y', 'width', 'height'].map((side) => [side, box[side] * pixelRatio]));
  const columns = [...lines[0]].length;
  const cell = { width: terminal.width / columns, height: terminal.height / lines.length };
  const cells = (column, row, across, down) => crop(picture, {
    x: terminal.x + column * cell.width, y: terminal.y + row * cell.height, width: across * cell.width, height: down * cell.height,
  });
  // The cells that show whole.
  const first = shown && { column: Math.ceil((shown.x - box.x) / (box.width / columns) - 1e-6), row: Math.ceil((shown.y - box.y) / (box.height / lines.length) - 1e-6) };
  const visible = shown && {
    ...first,
    columns: Math.floor((shown.x + shown.width - box.x) / (box.width / columns) + 1e-6) - first.column,
    rows: Math.floor((shown.y + shown.height - box.y) / (box.height / lines.length) + 1e-6) - first.row,
  };

  const fog = blockOf(lines, '▒', 6, 4, mapColumns, visible);
  assert.ok(fog, `${where}: no block of fog on the map`);
  const fogPicture = cells(fog.column, fog.row, 6, 4);
  const across = period(fogPicture, 'x', cell.width);
  const down = period(fogPicture, 'y', cell.height);
  assert.ok(across !== null && across < cell.width, `${where}: the fog repeats across every ${across} px, a cell is ${cell.width}`);
  assert.ok(down !== null && down < cell.height, `${where}: the fog repeats down every ${down} px, a cell is ${cell.height}`);
  assert.ok(!sameColour(fogPicture.at(0, 0), fogPicture.at(1, 0)) || !sameColour(fogPicture.at(0, 0), fogPicture.at(0, 1)),
    `${where}: the fog shows no pattern`);

  if (shown) return;
  for (const row of [0, lines.findIndex((line) => line.includes('─ messages ─'))]) {
    const column = [...lines[row]].indexOf('─', mapColumns);
    const line = cells(column, row, 4, 1);
    const lit = (y) => [...Array(line.width).keys()].every((x) => sameColour(line.at(x, y), [0xee, 0xee, 0xec]));
    assert.ok([...Array(line.height).keys()].some(lit), `${where}: the line in row ${row} has gaps`);
  }

  const edge = crop(picture, { x: terminal.x + terminal.width - cell.width, y: terminal.y, width: cell.width + 4, height: terminal.height });
  const ends = new Set(lines.map((_, row) => {
    const y = Math.floor((row + 0.5) * cell.height);
    let x = edge.width - 1;
    while (x > 0 && sameColour(edge.at(x, y), [0, 0, 0])) x -= 1;
    return x;
  }));
  assert.deepEqual([...ends], [Math.round(cell.width) - 1], `${where}: the panels' rows end at ${[...ends]}`);
}

module.exports = { decodePng, crop, sameColour, assertSeamless };
