// The game's clock on the page: a pass when a key comes and at each deadline the module gives, the
// frames it draws written to the terminal, the screen's size told to the game when it changes, the
// end of a game with the offer of a new one, and a game nobody can see as a suspended game, as one
// stopped from the shell is: on a hidden page no pass runs and nothing is asked of the module
// until the page shows again; on a screen too small for anything but the game's size notice, no
// pass runs and no key reaches the game until the screen is large enough again.
import { byId } from './dom.js';

/** @typedef {import('./fit.js').Grid} Grid */
/** @typedef {import('./view.js').View} View */
/**
 * The module's game, as kelvorn_module.js gives it.
 * @typedef {{
 *   modes: { set: string, reset: string },
 *   start(name: string, now: number): void,
 *   resize(columns: number, rows: number): void,
 *   feed(data: string, now: number): void,
 *   step(now: number): boolean,
 *   deadline(): number,
 *   over(): boolean,
 *   render(): Uint8Array | null,
 *   sizeNoticeShows(): boolean,
 * }} Game
 */

// A hidden page, in every engine's words.
function pageHidden() {
  return document.hidden || document.visibilityState === 'hidden';
}

/**
 * Runs `game` in `view`. `fitScreen()` fits the screen to the page and gives the terminal's size;
 * `shown()` is called once a game's first frame is on the terminal; `started()` when a game
 * starts and `passed()` after each of its passes; `fail(error)` when the game cannot go on;
 * `guarded(action)` wraps what events call so that its errors reach `fail`.
 * @param {{
 *   game: Game, view: View, fitScreen: () => Grid, playerName: string,
 *   shown: () => void, started: () => void, passed: () => void, fail: (error: unknown) => void,
 *   guarded: <T extends unknown[]>(action: (...values: T) => void) => (...values: T) => void,
 * }} setting
 */
export function createRunner({ game, view, fitScreen, playerName, shown, started, passed, fail, guarded }) {
  const over = byId('over');
  const newGameButton = byId('new-game');
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  let stopped = false;
  let screenTaken = false;

  // Writes the frame of the moment, when anything on it changed.
  function draw() {
    const bytes = game.render();
    if (bytes) view.write(bytes);
  }

  // One pass when one is due, then sleep until the next deadline. A pass runs at most once a
  // wake-up: a tab that was in the background gets one pass on its return, not a burst.
  function pump() {
    clearTimeout(timer);
    timer = undefined;
    if (stopped || pageHidden()) return;
    try {
      if (game.sizeNoticeShows()) {
        draw();
        return;
      }
      if (game.step(performance.now())) {
        draw();
        passed();
      }
      if (game.over()) {
        offerNewGame();
        return;
      }
      timer = setTimeout(pump, Math.max(0, game.deadline() - performance.now()));
    } catch (error) {
      fail(error);
    }
  }

  // The game is told of its screen's size, and draws for it.
  /** @param {Grid} grid */
  function tellSize({ columns, rows }) {
    game.resize(columns, rows);
    if (game.over()) draw();
    else pump();
  }

  // The end screen stays, with the offer of a new game beside it.
  function offerNewGame() {
    over.hidden = false;
    newGameButton.focus();
  }

  function newGame() {
    over.hidden = true;
    // The last game's end screen stayed until now.
    if (screenTaken) view.write(game.modes.reset);
    view.write(game.modes.set);
    screenTaken = true;
    game.start(playerName, performance.now());
    started();
    const { columns, rows } = view.grid;
    game.resize(columns, rows);
    pump();
    view.write('', shown);
    view.focus();
  }

  // Back from hidden: the size the terminal took meanwhile, then one pass and the usual pace.
  function showOrHide() {
    if (pageHidden()) {
      clearTimeout(timer);
      timer = undefined;
    } else if (!stopped) {
      fitScreen();
      tellSize(view.grid);
    }
  }

  newGameButton.addEventListener('click', guarded(newGame));
  document.addEventListener('visibilitychange', guarded(showOrHide));

  return {
    newGame,

    // Whether the game can still be played (it did not fail).
    get alive() {
      return !stopped;
    },

    // Whether a game runs: not failed and not over.
    get playing() {
      return !stopped && !game.over();
    },

    // Whether the end screen offers a new game.
    get offering() {
      return !over.hidden;
    },

    /**
     * The bytes a key typed, for the game while it runs and shows: one event, one pass.
     * @param {string} data
     */
    play(data) {
      if (stopped || game.over() || game.sizeNoticeShows()) return;
      game.feed(data, performance.now());
      pump();
    },

    // Fits the screen to the room again (the window changed, the first frame is out, the
    // renderer changed); a game whose terminal got another size is told, and draws for it.
    refit() {
      if (stopped || pageHidden()) return;
      const before = view.grid;
      const after = fitScreen();
      if (after.columns !== before.columns || after.rows !== before.rows) tellSize(after);
    },

    // No pass runs again.
    stop() {
      stopped = true;
      clearTimeout(timer);
      timer = undefined;
    },
  };
}

/** @typedef {ReturnType<typeof createRunner>} Runner */
