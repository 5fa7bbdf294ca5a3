// Where things stand around the game's screen: the touch buttons where they leave the whole
// screen the largest font (under it as a cross, under it in one row, or on both sides), a hint to
// turn a device that cannot show the whole screen, the line of keys where it fits, and the screen
// itself, fitted to the room that is left; on a phone too small for the whole screen at a
// readable size, a window onto it with the game in words.
import { byId } from './dom.js';
import {
  fits, gridFor, LARGEST_FONT, layoutFor, PHONE_SIDE, scaledCharacter, scaledFont, SMALLEST_FONT, WINDOW_FONT,
} from './fit.js';
import { layoutAt } from './view.js';

/** @typedef {import('./fit.js').Size} Size */
/** @typedef {import('./fit.js').Grid} Grid */
/** @typedef {import('./fit.js').Layout} Layout */
/** @typedef {import('./view.js').View} View */

// How the buttons can sit around the screen, the preferred first.
const ARRANGEMENTS = ['cross', 'row', 'beside'];

/** @param {HTMLElement} element */
function outerHeight(element) {
  if (element.hidden) return 0;
  const style = window.getComputedStyle(element);
  return element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
}

/**
 * The stage of a game whose screen is `screen`, measuring characters by `charSize`.
 * @param {{ screen: Grid, charSize: (fontSize: number) => Size }} game
 */
export function createStage({ screen, charSize }) {
  const stage = byId('stage');
  const controls = byId('controls');
  const keysLine = byId('keys');
  const turnHint = byId('turn');
  const words = byId('reader');
  // The line of keys never changes: its size is measured once, while the stage holds nothing else
  // (on a touch screen with the buttons, where it gives the goal alone).
  if (!controls.hidden) document.body.dataset.controls = ARRANGEMENTS[0];
  const keysLineSize = { width: keysLine.scrollWidth, height: outerHeight(keysLine) };
  // One character measured, at the largest size (where a pixel of rounding weighs least).
  const estimate = scaledCharacter(charSize(LARGEST_FONT), LARGEST_FONT);

  // Each font size's cell as drawn by the renderer given: estimated from the one measurement, or
  // exact, measured at that size (`roughly`: estimated only, nothing measured).
  /** @param {boolean} webgl @param {boolean} [roughly] */
  function cells(webgl, roughly = false) {
    const pixelRatio = window.devicePixelRatio;
    /** @param {number} fontSize */
    const estimated = (fontSize) => layoutAt(fontSize, { charSize: estimate, pixelRatio, webgl });
    /** @param {number} fontSize */
    const exact = (fontSize) => layoutAt(fontSize, { charSize, pixelRatio, webgl });
    return { estimated, exact: roughly ? estimated : exact };
  }

  // The room the screen has: the stage, less the hint when it shows.
  const screenRoom = () => ({ width: stage.clientWidth, height: stage.clientHeight - outerHeight(turnHint) });

  // The buttons where they leave the whole screen the largest font (none where it cannot show);
  // the first arrangement wins a tie.
  /** @param {boolean} webgl @param {boolean} roughly */
  function arrange(webgl, roughly) {
    if (controls.hidden) return;
    let best = { arrangement: ARRANGEMENTS[0], size: -1 };
    for (const arrangement of ARRANGEMENTS) {
      document.body.dataset.controls = arrangement;
      const layout = layoutFor({ width: stage.clientWidth, height: stage.clientHeight }, screen, cells(webgl, roughly));
      const size = layout.whole ? layout.fontSize : 0;
      if (size > best.size) best = { arrangement, size };
    }
    document.body.dataset.controls = best.arrangement;
  }

  // The buttons and the line of keys set for the layout the room allows, which this gives, with
  // the room: one reading of the page, the rest worked out. The line of keys shows where it fits
  // on one line beside a whole screen; screen readers read it anyway, as the screen's description.
  /** @param {boolean} webgl @param {boolean} [roughly] */
  function plan(webgl, roughly = false) {
    arrange(webgl, roughly);
    turnHint.hidden = true;
    const room = screenRoom();
    const layout = layoutFor(room, screen, cells(webgl, roughly));
    const left = room.height - layout.cell.height * screen.rows;
    keysLine.hidden = !(layout.whole && keysLineSize.height <= left && keysLineSize.width <= room.width);
    return { layout, room };
  }

  // The terminal drawn at `layout`, checked once on the terminal itself: where its cell came out
  // larger than worked out, the size the room leaves by that cell. Where even the smallest legible
  // font cannot show the whole screen, the game gets the cells that fit and shows its own size
  // notice.
  /** @param {View} view @param {Layout} layout @param {Size} room @returns {Grid} */
  function drawAt(view, layout, room) {
    view.setSpacing(layout);
    let cell = view.cell;
    if (!fits(cell, screen, room) && layout.fontSize > SMALLEST_FONT) {
      const scale = Math.min(room.width / (cell.width * screen.columns), room.height / (cell.height * screen.rows));
      view.setSpacing(cells(view.webgl).exact(scaledFont(layout.fontSize, scale)));
      cell = view.cell;
    }
    const grid = gridFor(cell, screen, room);
    view.resize(grid);
    return grid;
  }

  // The phone's view on or off: the game in words shows beside the window, and where it is
  // longer than its room the keyboard can scroll it too.
  /** @param {boolean} on */
  function showWindow(on) {
    if (on) document.body.dataset.view = 'window';
    else delete document.body.dataset.view;
    words.tabIndex = on ? 0 : -1;
  }

  // A phone whose whole screen would be drawn smaller than the window's font.
  /** @param {Layout} layout */
  const wantsWindow = (layout) => !controls.hidden && layout.fontSize < WINDOW_FONT &&
    Math.min(window.innerWidth, window.innerHeight) < PHONE_SIDE;

  // The phone's view: the game's whole screen drawn at the window's font, of which the stage
  // shows as many cells as fit (the window follows the player: phone.js), with the game in words
  // beside it (on its side) or under it (upright), the buttons around them and the goal above
  // the buttons.
  /** @param {View} view @returns {Grid} */
  function fitWindow(view) {
    showWindow(true);
    document.body.dataset.controls = window.innerWidth > window.innerHeight ? 'beside' : 'cross';
    turnHint.hidden = true;
    keysLine.hidden = false;
    view.showPart(null);
    const room = { width: stage.clientWidth, height: stage.clientHeight - outerHeight(keysLine) };
    view.setSpacing(cells(view.webgl).exact(WINDOW_FONT));
    const cell = view.cell;
    view.resize(screen);
    view.showPart({ grid: gridFor(cell, screen, room), cell });
    return screen;
  }

  return {
    /**
     * The font size and spacing the screen will most likely be drawn at (`whole` where it shows
     * the whole screen), for a terminal not yet made or whose renderer changed, with the buttons
     * and the line of keys set for it; `roughly`, from the one measurement alone, for a terminal
     * not yet sure of its renderer.
     * @param {boolean} webgl @param {boolean} [roughly]
     * @returns {Layout & { whole: boolean }}
     */
    likelyLayout(webgl, roughly = false) {
      const { layout } = plan(webgl, roughly);
      return wantsWindow(layout) ? { ...cells(webgl, roughly).exact(WINDOW_FONT), whole: false } : layout;
    },

    /**
     * The buttons where they leave the largest font, then the screen in the room left: a reading
     * of the room and one of the terminal (two where the terminal's cell was larger than worked
     * out). Where the whole screen does not fit, the hint to turn the device takes a line of that
     * room.
     * @param {View} view
     * @returns {Grid} the terminal's size, in cells
     */
    fit(view) {
      showWindow(false);
      const { layout, room } = plan(view.webgl);
      if (wantsWindow(layout)) return fitWindow(view);
      view.showPart(null);
      const grid = drawAt(view, layout, room);
      if (grid.columns === screen.columns && grid.rows === screen.rows) return grid;
      turnHint.hidden = false;
      keysLine.hidden = true;
      const smaller = screenRoom();
      return drawAt(view, layoutFor(smaller, screen, cells(view.webgl)), smaller);
    },
  };
}
