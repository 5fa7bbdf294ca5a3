// The arithmetic of fitting the game's screen to a room by its font size: the font size, letter
// spacing and line height whose cells show the whole screen in the room, worked out from
// measurements passed in. Nothing here reads the page: the measuring is the terminal view's, the
// room the stage's.

/** @typedef {{ width: number, height: number }} Size */
/** @typedef {{ columns: number, rows: number }} Grid */
/**
 * A font size and the spacing that make the terminal's cell, and that cell in CSS pixels.
 * @typedef {{ fontSize: number, letterSpacing: number, lineHeight: number, cell: Size }} Layout
 */
/**
 * What a fit needs to know of the terminal: the size of a character at a font size (CSS pixels,
 * as the terminal measures it), the display's device pixels to a CSS pixel, and whether the WebGL
 * renderer draws.
 * @typedef {{ charSize: (fontSize: number) => Size, pixelRatio: number, webgl: boolean }} Measure
 */

export const SMALLEST_FONT = 7; // px: below this the text is no longer legible
export const LARGEST_FONT = 40;
export const FONT_STEP = 0.25; // px: the font sizes tried between those two

// The WebGL renderer draws the shade characters (the fog) as a pattern of device pixels that
// repeats every 2 across and every 4 down. It makes a cell of whole device pixels: the
// character's width rounded down, its height rounded up. A little space between the characters
// and between the lines makes the cell a whole number of patterns; in any other cell, the fog
// would show a seam at every cell's edge. The DOM renderer needs no space.
export const SHADE_PATTERN = { width: 2, height: 4 };

/** @param {number} value @param {number} step */
const roundUp = (value, step) => Math.ceil(value / step) * step;

/**
 * Whether a screen of `grid` cells of size `cell` fits in `room`.
 * @param {Size} cell @param {Grid} grid @param {Size} room
 */
export function fits(cell, grid, room) {
  return cell.width * grid.columns <= room.width && cell.height * grid.rows <= room.height;
}

/**
 * A font size's layout.
 * @param {number} fontSize @param {Measure} measure
 * @returns {Layout}
 */
export function layoutAt(fontSize, { charSize, pixelRatio, webgl }) {
  const char = charSize(fontSize);
  const charHeight = Math.ceil(char.height * pixelRatio);
  if (!webgl) {
    return { fontSize, letterSpacing: 0, lineHeight: 1, cell: { width: char.width, height: charHeight / pixelRatio } };
  }
  const charWidth = Math.floor(char.width * pixelRatio);
  const width = roundUp(charWidth, SHADE_PATTERN.width);
  const height = roundUp(charHeight, SHADE_PATTERN.height);
  // The renderer adds the letter spacing in device pixels, and rounds the line's height down.
  return {
    fontSize,
    letterSpacing: width - charWidth,
    lineHeight: height === charHeight ? 1 : (height + 0.5) / charHeight,
    cell: { width: width / pixelRatio, height: height / pixelRatio },
  };
}

/**
 * The layout of the largest font size at which the whole screen fits the room, by measure
 * (`whole`); where none does, of the smallest legible size. A cell never shrinks as the font
 * grows, so the range of sizes is halved until only the largest that fits is left.
 * @param {Size} room @param {Grid} screen @param {Measure} measure
 * @returns {Layout & { whole: boolean }}
 */
export function layoutFor(room, screen, measure) {
  /** @param {number} step */
  const sizeAt = (step) => SMALLEST_FONT + step * FONT_STEP;
  const smallest = layoutAt(SMALLEST_FONT, measure);
  if (!fits(smallest.cell, screen, room)) return { ...smallest, whole: false };
  let [fitting, tooLarge] = [0, (LARGEST_FONT - SMALLEST_FONT) / FONT_STEP + 1];
  while (tooLarge - fitting > 1) {
    const step = Math.floor((fitting + tooLarge) / 2);
    if (fits(layoutAt(sizeAt(step), measure).cell, screen, room)) fitting = step;
    else tooLarge = step;
  }
  return { ...layoutAt(sizeAt(fitting), measure), whole: true };
}

/**
 * The cells of the screen that a room shows with cells of size `cell`: all of them where they
 * fit, otherwise as many as fit, at least one each way.
 * @param {Size} cell @param {Grid} screen @param {Size} room
 * @returns {Grid}
 */
export function gridFor(cell, screen, room) {
  return {
    columns: Math.max(1, Math.min(screen.columns, Math.floor(room.width / cell.width))),
    rows: Math.max(1, Math.min(screen.rows, Math.floor(room.height / cell.height))),
  };
}
