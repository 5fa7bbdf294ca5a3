// The arithmetic of fitting the game's screen to a room by its font size: the largest font size
// whose cells show the whole screen in the room, worked out from one measurement of a character
// and made exact at the size found (the cells are the terminal view's `layoutAt`, passed in).
// Nothing here reads the page: the measuring is the terminal view's, the room the stage's.

/** @typedef {{ width: number, height: number }} Size */
/** @typedef {{ columns: number, rows: number }} Grid */
/**
 * A font size and the spacing that make the terminal's cell, and that cell in CSS pixels.
 * @typedef {{ fontSize: number, letterSpacing: number, lineHeight: number, cell: Size }} Layout
 */

export const SMALLEST_FONT = 7; // px: below this the text is no longer legible
export const LARGEST_FONT = 40;
export const FONT_STEP = 0.25; // px: the font sizes tried between those two
// A phone that cannot show the whole screen at this size shows a window onto its map at it,
// with the rest in words beside it; a phone is a touch screen whose shorter side is less than
// PHONE_SIDE (tablets' are 600 px and more, and show the whole screen as before).
export const WINDOW_FONT = 12; // px
export const PHONE_SIDE = 600; // px

/**
 * Whether a screen of `grid` cells of size `cell` fits in `room`.
 * @param {Size} cell @param {Grid} grid @param {Size} room
 */
export function fits(cell, grid, room) {
  return cell.width * grid.columns <= room.width && cell.height * grid.rows <= room.height;
}

/**
 * The largest font size at which the whole screen fits the room by `layoutAt`'s cells; where none
 * does, the smallest legible size. A cell never shrinks as the font grows, so the range of sizes
 * is halved until only the largest that fits is left.
 * @param {Size} room @param {Grid} screen @param {(fontSize: number) => Layout} layoutAt
 */
function largestFitting(room, screen, layoutAt) {
  /** @param {number} step */
  const sizeAt = (step) => SMALLEST_FONT + step * FONT_STEP;
  let [fitting, tooLarge] = [0, (LARGEST_FONT - SMALLEST_FONT) / FONT_STEP + 1];
  while (tooLarge - fitting > 1) {
    const step = Math.floor((fitting + tooLarge) / 2);
    if (fits(layoutAt(sizeAt(step)).cell, screen, room)) fitting = step;
    else tooLarge = step;
  }
  return sizeAt(fitting);
}

/**
 * A character's size at every font size from one measurement (`measured`, at `atSize`): its
 * advance and its line grow in proportion to the font. The rounding of a real font's ascent and
 * descent can give or take a pixel: an estimate, which the exact measure then checks.
 * @param {Size} measured @param {number} atSize
 * @returns {(fontSize: number) => Size}
 */
export function scaledCharacter(measured, atSize) {
  return (fontSize) => ({ width: (measured.width * fontSize) / atSize, height: (measured.height * fontSize) / atSize });
}

/**
 * The layout of the largest font size at which the whole screen fits the room (`whole`); where
 * none does, of the smallest legible size. The size is worked out from `estimated` cells (one
 * measurement, scaled), then made `exact` from there: a step at a time, up while the next size
 * still fits, down while it does not (the estimate is off by the rounding of a pixel at most).
 * @param {Size} room @param {Grid} screen
 * @param {{ estimated: (fontSize: number) => Layout, exact: (fontSize: number) => Layout }} cells
 * @returns {Layout & { whole: boolean }}
 */
export function layoutFor(room, screen, { estimated, exact }) {
  const fitting = (/** @type {Layout} */ layout) => fits(layout.cell, screen, room);
  let layout = exact(largestFitting(room, screen, estimated));
  while (!fitting(layout) && layout.fontSize > SMALLEST_FONT) layout = exact(layout.fontSize - FONT_STEP);
  while (fitting(layout) && layout.fontSize < LARGEST_FONT) {
    const larger = exact(layout.fontSize + FONT_STEP);
    if (!fitting(larger)) break;
    layout = larger;
  }
  return { ...layout, whole: fitting(layout) };
}

/**
 * The font size a step-aligned fraction `scale` of `fontSize` comes to, never below the
 * smallest legible size: where the terminal's cell came out larger than worked out, the size
 * that the room left it fits by the cell it gave.
 * @param {number} fontSize @param {number} scale
 */
export function scaledFont(fontSize, scale) {
  const steps = Math.floor(((fontSize * scale) - SMALLEST_FONT) / FONT_STEP + 1e-9);
  return Math.max(SMALLEST_FONT, Math.min(fontSize - FONT_STEP, SMALLEST_FONT + steps * FONT_STEP));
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
