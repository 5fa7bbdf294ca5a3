// The phone's window onto the map follows the player: after each pass and each fit it moves, by
// whole cells, so that he keeps a margin of cells to its edges (follow.js works out where); on the
// end screen it shows the screen's middle, where the end's box stands. Where and how large the map
// is, and where the player stands on it, are the module's words.
import { windowAround } from './follow.js';

/** @typedef {import('./fit.js').Grid} Grid */
/** @typedef {import('./view.js').View} View */
/** @typedef {import('./follow.js').Cell} Cell */
/**
 * What the module says of the screen: the map view's cells on it, and the player's cell.
 * @typedef {{ playing: boolean, map?: Cell & Grid, player?: Cell }} Whereabouts
 */

// The cells the player keeps between himself and the window's edge, but at the map's.
export const MARGIN = 4;

/**
 * @param {{ view: View, whereabouts: () => Whereabouts }} setting
 */
export function createFollower({ view, whereabouts }) {
  /** @type {Cell} */
  let corner = { column: 0, row: 0 };

  return {
    // Moves the window to where the player keeps his margin, or to the end screen's middle.
    follow() {
      const shown = view.part;
      const screen = view.grid;
      if (shown.columns >= screen.columns && shown.rows >= screen.rows) return;
      const { playing, map, player } = whereabouts();
      if (!map || !player) return;
      if (playing) {
        const inMap = windowAround({
          from: { column: corner.column - map.column, row: corner.row - map.row },
          player: { column: player.column - map.column, row: player.row - map.row },
          shown, map, margin: MARGIN,
        });
        corner = { column: inMap.column + map.column, row: inMap.row + map.row };
      } else {
        corner = {
          column: Math.max(0, Math.floor((screen.columns - shown.columns) / 2)),
          row: Math.max(0, Math.floor((screen.rows - shown.rows) / 2)),
        };
      }
      view.moveWindow(corner);
    },
  };
}
