// How the terminal's renderers make a cell of a character, and the spacing that makes the WebGL
// renderer's cell show the fog without seams: the terminal view's arithmetic, apart so that it
// can be tested without a page.

/** @typedef {import('./fit.js').Size} Size */
/** @typedef {import('./fit.js').Layout} Layout */
/**
 * What a cell is made of: the size of a character at a font size (CSS pixels, as the terminal
 * measures it), the display's device pixels to a CSS pixel, and whether the WebGL renderer draws.
 * @typedef {{ charSize: (fontSize: number) => Size, pixelRatio: number, webgl: boolean }} Measure
 */

// The WebGL renderer draws the shade characters (the fog) as a pattern of device pixels that
// repeats every 2 across and every 4 down. It makes a cell of whole device pixels: the
// character's width rounded down, its height rounded up. A little space between the characters
// and between the lines makes the cell a whole number of patterns; in any other cell, the fog
// would show a seam at every cell's edge. The DOM renderer needs no space.
export const SHADE_PATTERN = { width: 2, height: 4 };

/** @param {number} value @param {number} step */
const roundUp = (value, step) => Math.ceil(value / step) * step;

/**
 * A font size's cell, and the spacing that makes it.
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

