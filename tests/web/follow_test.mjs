// The window onto the map that follows the player, under node: it keeps him a margin from its
// edges, moves only as far as it must, and never shows past the map.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { windowAround } from '../../src/web/page/follow.js';

const MAP = { columns: 73, rows: 43 };
const SHOWN = { columns: 40, rows: 20 };
const MARGIN = 5;

test('the window stays while the player walks inside its margins, and moves with him beyond', () => {
  const cases = [
    { why: 'inside the margins', from: [10, 10], player: [30, 20], wanted: [10, 10] },
    { why: 'at the right margin', from: [10, 10], player: [44, 20], wanted: [10, 10] },
    { why: 'a step past the right margin', from: [10, 10], player: [45, 20], wanted: [11, 10] },
    { why: 'a step past the left margin', from: [10, 10], player: [14, 20], wanted: [9, 10] },
    { why: 'a step past the bottom margin', from: [10, 10], player: [30, 25], wanted: [10, 11] },
    { why: 'a step past the top margin', from: [10, 10], player: [30, 14], wanted: [10, 9] },
    { why: 'far away (stairs to another level)', from: [0, 0], player: [60, 40], wanted: [26, 23] },
  ];
  for (const { why, from, player, wanted } of cases) {
    const at = windowAround({
      from: { column: from[0], row: from[1] }, player: { column: player[0], row: player[1] }, shown: SHOWN, map: MAP, margin: MARGIN,
    });
    assert.deepEqual([at.column, at.row], wanted, why);
  }
});

test('at the map\'s edges the window stops and the player walks up to the edge', () => {
  for (const [player, wanted] of [[[0, 0], [0, 0]], [[72, 42], [33, 23]], [[2, 40], [0, 23]]]) {
    const at = windowAround({
      from: { column: 15, row: 10 }, player: { column: player[0], row: player[1] }, shown: SHOWN, map: MAP, margin: MARGIN,
    });
    assert.deepEqual([at.column, at.row], wanted, `player at ${player}`);
  }
});

test('a walk over the whole map never leaves the player out of view, nor nearer the edge than the margin', () => {
  let at = { column: 0, row: 0 };
  let player = { column: 1, row: 1 };
  // A seeded walk: a fixed sequence of steps, here from a small linear congruential generator.
  let seed = 7;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed;
  };
  const steps = [[1, 0], [-1, 0], [0, 1], [0, -1]];
  for (let step = 0; step < 2000; step += 1) {
    const [dx, dy] = steps[next() % 4];
    player = {
      column: Math.max(0, Math.min(MAP.columns - 1, player.column + dx)),
      row: Math.max(0, Math.min(MAP.rows - 1, player.row + dy)),
    };
    at = windowAround({ from: at, player, shown: SHOWN, map: MAP, margin: MARGIN });
    for (const [axis, size, length] of [['column', 'columns', 'columns'], ['row', 'rows', 'rows']]) {
      const fromStart = player[axis] - at[axis];
      const toEnd = at[axis] + SHOWN[size] - 1 - player[axis];
      assert.ok(fromStart >= 0 && toEnd >= 0, `step ${step}: the player out of view (${axis})`);
      assert.ok(fromStart >= MARGIN || at[axis] === 0, `step ${step}: ${fromStart} cells from the ${axis}s' start`);
      assert.ok(toEnd >= MARGIN || at[axis] + SHOWN[size] === MAP[length], `step ${step}: ${toEnd} cells from the end`);
    }
  }
});

test('a window as large as the map shows all of it; one too small for two margins keeps the player central', () => {
  const all = windowAround({ from: { column: 3, row: 3 }, player: { column: 50, row: 30 }, shown: MAP, map: MAP, margin: MARGIN });
  assert.deepEqual(all, { column: 0, row: 0 });
  const small = windowAround({
    from: { column: 0, row: 0 }, player: { column: 30, row: 20 }, shown: { columns: 5, rows: 3 }, map: MAP, margin: MARGIN,
  });
  assert.deepEqual(small, { column: 28, row: 19 });
});
