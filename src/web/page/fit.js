// The arithmetic of fitting the game's screen to a room by its font size: the largest font size
// whose cells show the whole screen in the room, from the cell each size makes (the terminal
// view's `layoutAt`, passed in). Nothing here reads the page: the measuring is the terminal
// view's, the room the stage's.

/** @typedef {{ width: number, height: number }} Size */
/** @typedef {{ columns: number, rows: number }} Grid */
/**
 * A font size and the spacing that make the terminal's cell, and that cell in CSS pixels.
 * @typedef {{ fontSize: number, letterSpacing: number, lineHeight: number, cell: Size }} Layout
 */

export const SMALLEST_FONT = 7; // px: below this the text is no longer legible
export const LARGEST_FONT = 40;
export const FONT_STEP = 0.25; // px: the font sizes tried between those two

/**
 * Whether a screen of `grid` cells of size `cell` fits in `room`.
 * @param {Size} cell @param {Grid} grid @param {Size} room
 */
export function fits(cell, grid, room) {
  return cell.width * grid.columns <= room.width && cell.height * grid.rows <= room.height;
}

/**
 * The layout of the largest font size at which the whole screen fits the room, by measure
 * (`whole`); where none does, of the smallest legible size. A cell never shrinks as the font
 * grows, so the range of sizes is halved until only the largest that fits is left.
 * @param {Size} room @param {Grid} screen @param {(fontSize: number) => Layout} layoutAt
 * @returns {Layout & { whole: boolean }}
 */
export function layoutFor(room, screen, layoutAt) {
  /** @param {number} step */
  const sizeAt = (step) => SMALLEST_FONT + step * FONT_STEP;
  const smallest = layoutAt(SMALLEST_FONT);
  if (!fits(smallest.cell, screen, room)) return { ...smallest, whole: false };
  let [fitting, tooLarge] = [0, (LARGEST_FONT - SMALLEST_FONT) / FONT_STEP + 1];
  while (tooLarge - fitting > 1) {
    const step = Math.floor((fitting + tooLarge) / 2);
    if (fits(layoutAt(sizeAt(step)).cell, screen, room)) fitting = step;
    else tooLarge = step;
  }
  return { ...layoutAt(sizeAt(fitting)), whole: true };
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
