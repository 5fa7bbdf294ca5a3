// Where things stand around the game's screen: the touch buttons where they leave the whole
// screen the largest font (under it as a cross, under it in one row, or on both sides), a hint to
// turn a device that cannot show the whole screen, the line of keys where it fits, and the screen
// itself, fitted to the room that is left.
import { byId } from './dom.js';
import { fits, FONT_STEP, gridFor, layoutFor, SMALLEST_FONT } from './fit.js';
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
  const screenElement = byId('screen');
  const controls = byId('controls');
  const keysLine = byId('keys');
  const turnHint = byId('turn');

  // Each font size's cell, drawn by the renderer given.
  /** @param {boolean} webgl @returns {(fontSize: number) => Layout} */
  const layouts = (webgl) => (fontSize) => layoutAt(fontSize, { charSize, pixelRatio: window.devicePixelRatio, webgl });

  // The room the screen has: the stage, less the hint when it shows.
  const screenRoom = () => ({ width: stage.clientWidth, height: stage.clientHeight - outerHeight(turnHint) });

  // The buttons where they leave the whole screen the largest font (none where it cannot show);
  // the first arrangement wins a tie.
  /** @param {boolean} webgl */
  function arrange(webgl) {
    if (controls.hidden) return;
    let best = { arrangement: ARRANGEMENTS[0], size: -1 };
    for (const arrangement of ARRANGEMENTS) {
      document.body.dataset.controls = arrangement;
      const layout = layoutFor({ width: stage.clientWidth, height: stage.clientHeight }, screen, layouts(webgl));
      const size = layout.whole ? layout.fontSize : 0;
      if (size > best.size) best = { arrangement, size };
    }
    document.body.dataset.controls = best.arrangement;
  }

  // The line of keys shows where it fits on one line beside a whole screen, in the stage's room
  // that the screen leaves; screen readers read it anyway, as the screen's description.
  /** @param {boolean} wholeScreen */
  function showKeysLine(wholeScreen) {
    keysLine.hidden = true;
    if (!wholeScreen) return;
    const room = stage.clientHeight - screenElement.getBoundingClientRect().height;
    keysLine.hidden = false;
    keysLine.hidden = !(outerHeight(keysLine) <= room && keysLine.scrollWidth <= stage.clientWidth);
  }

  // The font that shows the whole screen in the room, checked on the terminal itself (a step
  // smaller where the measure was generous: every font size tried costs the renderer a new set of
  // glyphs); where even the smallest legible font cannot, the game gets the cells that fit and
  // shows its own size notice.
  /** @param {View} view @returns {Grid} */
  function fitTo(view) {
    const room = screenRoom();
    /** @type {Layout} */
    let layout = layoutFor(room, screen, layouts(view.webgl));
    let cell = view.setSpacing(layout);
    while (layout.fontSize > SMALLEST_FONT && !fits(cell, screen, room)) {
      layout = layouts(view.webgl)(layout.fontSize - FONT_STEP);
      cell = view.setSpacing(layout);
    }
    const grid = gridFor(cell, screen, room);
    view.resize(grid);
    return grid;
  }

  return {
    /**
     * The font size and spacing the screen will most likely be drawn at, for a terminal not yet
     * made, with the buttons set where they leave it the largest.
     * @param {boolean} webgl
     * @returns {Layout}
     */
    likelyLayout(webgl) {
      arrange(webgl);
      return layoutFor(screenRoom(), screen, layouts(webgl));
    },

    /**
     * The buttons where they leave the largest font, then the screen in the room left; where the
     * whole screen does not fit, the hint to turn the device takes a line of that room.
     * @param {View} view
     * @returns {Grid} the terminal's size, in cells
     */
    fit(view) {
      arrange(view.webgl);
      turnHint.hidden = true;
      let grid = fitTo(view);
      const whole = grid.columns === screen.columns && grid.rows === screen.rows;
      if (!whole) {
        turnHint.hidden = false;
        grid = fitTo(view);
      }
      showKeysLine(whole);
      return grid;
    },
  };
}
