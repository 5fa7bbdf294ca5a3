// The browser edition's icon, drawn from the game's own look: the player's `8` in light red on the
// black floor of a room walled in the dungeon's brick. One set of shapes gives the SVG and the PNGs
// alike, so every size shows the same picture, with no font and nothing but node to draw it.
//   node icon.js MANIFEST FOLDER
// draws into FOLDER each icon the web app manifest names: SVG, or PNG at the size it gives.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { readPalette } = require('./palette.js');

const palette = readPalette();
const SIZE = 512; // the drawing's units: the SVG's view box, scaled to each PNG
const WALL = '#8c2200'; // the walls' rgb(140, 34, 0) (src/frontend/level_widget.hpp)
const FLOOR = palette.terminal.background; // the floor, and the page's background
const PLAYER = palette.terminal.brightRed; // the player's light red as the page's terminal draws it

// Rounded rectangles and elliptic rings (the space between an outer and an inner ellipse),
// painted in order.
const SHAPES = [
  { kind: 'rect', x: 0, y: 0, width: 512, height: 512, radius: 96, fill: WALL },
  { kind: 'rect', x: 72, y: 72, width: 368, height: 368, radius: 24, fill: FLOOR },
  { kind: 'ring', cx: 256, cy: 186, outer: [74, 70], inner: [38, 36], fill: PLAYER },
  { kind: 'ring', cx: 256, cy: 320, outer: [88, 78], inner: [50, 42], fill: PLAYER },
];

function insideRect(shape, x, y) {
  const { radius } = shape;
  const dx = Math.max(shape.x + radius - x, 0, x - (shape.x + shape.width - radius));
  const dy = Math.max(shape.y + radius - y, 0, y - (shape.y + shape.height - radius));
  return x >= shape.x && x <= shape.x + shape.width && y >= shape.y && y <= shape.y + shape.height &&
    dx * dx + dy * dy <= radius * radius;
}

/**
 * @param {number} cx
 * @param {number} cy
 * @param {number[]} radii
 * @param {number} x
 * @param {number} y
 */
function insideEllipse(cx, cy, [rx, ry], x, y) {
  return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;
}

function inside(shape, x, y) {
  if (shape.kind === 'rect') return insideRect(shape, x, y);
  return insideEllipse(shape.cx, shape.cy, shape.outer, x, y) &&
    !insideEllipse(shape.cx, shape.cy, shape.inner, x, y);
}

/**
 * @param {number} cx
 * @param {number} cy
 * @param {number[]} radii
 */
function ellipsePath(cx, cy, [rx, ry]) {
  return `M${cx - rx} ${cy}a${rx} ${ry} 0 1 0 ${2 * rx} 0a${rx} ${ry} 0 1 0 ${-2 * rx} 0z`;
}

function svg() {
  const elements = SHAPES.map((shape) => (shape.kind === 'rect'
    ? `<rect x="${shape.x}" y="${shape.y}" width="${shape.width}" height="${shape.height}" ` +
      `rx="${shape.radius}" fill="${shape.fill}"/>`
    : `<path fill-rule="evenodd" fill="${shape.fill}" ` +
      `d="${ellipsePath(shape.cx, shape.cy, shape.outer)}${ellipsePath(shape.cx, shape.cy, shape.inner)}"/>`));
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${SIZE} ${SIZE}">` +
    `${elements.join('')}</svg>\n`;
}

function rgb(hex) {
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
}

// The shapes painted into size x size RGBA pixels, each the average of 4 x 4 samples (a pixel
// where no shape lies stays transparent).
function pixels(size) {
  const SAMPLES = 4;
  const data = Buffer.alloc(size * size * 4);
  const colours = SHAPES.map((shape) => rgb(shape.fill));
  const scale = SIZE / size;
  for (let row = 0; row < size; row += 1) {
    for (let column = 0; column < size; column += 1) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < SAMPLES; sy += 1) {
        for (let sx = 0; sx < SAMPLES; sx += 1) {
          const x = (column + (sx + 0.5) / SAMPLES) * scale;
          const y = (row + (sy + 0.5) / SAMPLES) * scale;
          let top = -1;
          SHAPES.forEach((shape, index) => {
            if (inside(shape, x, y)) top = index;
          });
          if (top < 0) continue;
          colours[top].forEach((value, channel) => { sum[channel] += value; });
          sum[3] += 255;
        }
      }
      const at = (row * size + column) * 4;
      const covered = sum[3] / 255;
      for (let channel = 0; channel < 3; channel += 1) {
        data[at + channel] = covered ? Math.round(sum[channel] / covered) : 0;
      }
      data[at + 3] = Math.round(sum[3] / (SAMPLES * SAMPLES));
    }
  }
  return data;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A PNG of 8-bit RGBA, each row unfiltered.
function png(size) {
  const data = pixels(size);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let row = 0; row < size; row += 1) {
    data.copy(rows, row * (size * 4 + 1) + 1, row * size * 4, (row + 1) * size * 4);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter method, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function drawIcon({ src, sizes, type }) {
  if (type === 'image/svg+xml') return svg();
  const size = /^(\d+)x\1$/.exec(sizes);
  if (type === 'image/png' && size) return png(Number(size[1]));
  throw new Error(`cannot draw the icon ${src}: ${type} at ${sizes}`);
}

const [manifest, folder] = process.argv.slice(2);
if (!folder) {
  console.error('usage: node icon.js MANIFEST FOLDER');
  process.exit(2);
}
for (const icon of JSON.parse(fs.readFileSync(manifest, 'utf8')).icons) {
  fs.writeFileSync(path.join(folder, icon.src), drawIcon(icon));
}
