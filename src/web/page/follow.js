// The arithmetic of a window onto the map that follows the player: where the window stands (the
// map's cell in its top left corner) so that the player keeps a margin of cells to each of its
// edges, moving only when he comes nearer than that, and never showing past the map's edges
// (there he may walk up to the edge). Nothing here reads the page.

/** @typedef {import('./fit.js').Grid} Grid */
/** @typedef {{ column: number, row: number }} Cell */

/**
 * The window's new top left corner along one axis.
 * @param {number} start the window's corner now
 * @param {number} player the player's cell
 * @param {number} shown the cells the window shows
 * @param {number} length the map's cells
 * @param {number} margin the cells the player keeps to the window's edge
 */
function follow(start, player, shown, length, margin) {
  if (shown >= length) return 0;
  // A window too small for two margins and the player keeps him in its middle.
  const kept = Math.min(margin, Math.floor((shown - 1) / 2));
  let next = start;
  if (player < next + kept) next = player - kept;
  if (player > next + shown - 1 - kept) next = player - (shown - 1 - kept);
  return Math.max(0, Math.min(length - shown, next));
}

/**
 * Where a window of `shown` cells onto a map of `map` cells stands once the player is at
 * `player`, from where it stood (`from`).
 * @param {{ from: Cell, player: Cell, shown: Grid, map: Grid, margin: number }} setting
 * @returns {Cell}
 */
export function windowAround({ from, player, shown, map, margin }) {
  return {
    column: follow(from.column, player.column, shown.columns, map.columns, margin),
    row: follow(from.row, player.row, shown.rows, map.rows, margin),
  };
}
