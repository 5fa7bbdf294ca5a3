// The page's start: it checks that the browser can run the game and that the page's scripts are
// all there, loads the game's module (fetched and compiled while the terminal emulator's script
// loads: this script runs first), then sets up the terminal, the stage, the keys and the buttons
// around a first game. What cannot load is said in the player's words, with a way to try again;
// a game that fails says so and stops. The rules, the screens and their size, the key table, the
// terminal modes of a run, the fonts and the cleaning of the name are all the module's.
import { byId } from './dom.js';
import { setUpKeyboard } from './keyboard.js';
import { createFollower } from './phone.js';
import { createReader } from './reader.js';
import { createRunner } from './runner.js';
import { createStage } from './stage.js';
import { setUpTouch } from './touch.js';
import { characterMeasure, createView, terminalLoaded } from './view.js';

/** @typedef {import('./runner.js').Game} Game */
/** @typedef {Game & import('./keyboard.js').Keys & {
 *   screen: import('./fit.js').Grid, fontFamilies: string,
 *   words(): import('./reader.js').Words }} LoadedGame */
/**
 * kelvorn_module.js, a script of its own: the tests under node load it too.
 * @typedef {{
 *   load(source: Response | Uint8Array, log: (line: string) => void): Promise<LoadedGame>,
 *   KelvornExit: new (...values: any[]) => Error,
 *   KelvornNotArrived: new (message?: string) => Error,
 * }} ModuleLoader
 */

const screenElement = byId('screen');
const messageElement = byId('message');
const overElement = byId('over');
const loadingElement = byId('loading');
const tryAgainButton = byId('try-again');

/** @param {string} text */
function showMessage(text) {
  messageElement.textContent = text;
  messageElement.hidden = false;
  screenElement.hidden = true;
  overElement.hidden = true;
  loadingElement.hidden = true;
}

/** @param {unknown} error */
const messageOf = (error) => (error instanceof Error ? error.message : String(error));

/** @type {ModuleLoader | undefined} */
const KelvornModule = /** @type {any} */ (globalThis).KelvornModule;

// Why the module did not load, in the player's words (the engine's own go to the console): the
// network or the host (it did not arrive), the engine (it refused the module: damaged, or made for
// another page), or a fault of the page itself, told with the error's own text for a bug report.
/** @param {ModuleLoader} loader @param {unknown} error */
function loadFailure(loader, error) {
  if (error instanceof loader.KelvornNotArrived) return "the game's file did not arrive. Check the connection.";
  if (error instanceof WebAssembly.CompileError) return "the game's file arrived damaged.";
  if (error instanceof WebAssembly.LinkError || error instanceof WebAssembly.RuntimeError ||
    error instanceof loader.KelvornExit) {
    return "the game's file does not fit this page.";
  }
  const text = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  return `a fault in the page itself. Please report it with this text: ${text}`;
}

// The module: inside the page where the page is one file (kelvorn.html, in base64), otherwise
// fetched from the address the page preloads it from; `again`, a retry, fetches past the browser's
// own cache, which may hold a copy that arrived damaged (a hashed file is kept for a year).
/** @param {ModuleLoader} loader @param {boolean} [again] */
async function loadModule(loader, again = false) {
  /** @param {string} line */
  const log = (line) => console.error(line);
  const inside = document.getElementById('kelvorn-module');
  if (inside) {
    const base64 = (inside.textContent ?? '').trim();
    return loader.load(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)), log);
  }
  const preloaded = /** @type {HTMLLinkElement} */ (document.querySelector('link[rel="preload"][type="application/wasm"]'));
  const { href } = preloaded;
  /** @type {Response} */
  let response;
  try {
    response = await fetch(href, again ? { cache: 'reload' } : {});
  } catch (error) {
    throw new loader.KelvornNotArrived(`${href}: ${messageOf(error)}`);
  }
  return loader.load(response, log);
}

// Once a game's first frame is painted, the page's other scripts hear of it (`kelvorn-shown` on
// the window): what they start then cannot hold up the game's start (offline.js).
function announceShown() {
  loadingElement.hidden = true;
  requestAnimationFrame(() => setTimeout(() => window.dispatchEvent(new Event('kelvorn-shown'))));
}

/** `action` once in the next animation frame, however often it is asked for before. @param {() => void} action */
function onceAFrame(action) {
  let asked = false;
  return () => {
    if (asked) return;
    asked = true;
    requestAnimationFrame(() => {
      asked = false;
      action();
    });
  };
}

// A window moved to a display of another pixel ratio need not change size, yet its cells are other
// device pixels: the spacing that keeps the fog seamless is chosen again.
/** @param {() => void} refit */
function refitWhenPixelRatioChanges(refit) {
  const ratio = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
  ratio.addEventListener('change', () => {
    refit();
    refitWhenPixelRatioChanges(refit);
  }, { once: true });
}

function playerName() {
  return new URLSearchParams(window.location.search).get('name') || '';
}

function scriptMissing() {
  showMessage('Kelvorn could not be loaded: a script of the page is missing. Reload the page to try again.');
}

function boot() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Kelvorn cannot run in this browser: it needs WebAssembly. ' +
      'A current Firefox, Chrome, Edge or Safari has it.');
    return;
  }
  const loader = KelvornModule;
  if (typeof loader !== 'object') {
    scriptMissing();
    return;
  }
  // The buttons show from the start; what they press goes to the game once there is one.
  /** @type {(key: string) => void} */
  let press = () => {};
  setUpTouch((key) => press(key));

  /** @type {import('./view.js').View | null} */
  let view = null;
  /** @type {import('./runner.js').Runner | null} */
  let runner = null;
  /** @param {unknown} error */
  const fail = (error) => {
    runner?.stop();
    view?.dispose();
    showMessage(`Kelvorn stopped: ${messageOf(error)}. Reload the page to play again.`);
  };
  /** @type {<T extends unknown[]>(action: (...values: T) => void) => (...values: T) => void} */
  const guarded = (action) => (...values) => {
    try {
      action(...values);
    } catch (error) {
      fail(error);
    }
  };

  // The terminal, the stage, the keys and the buttons, set up for the game the module holds.
  /** @param {LoadedGame} game */
  function setUp(game) {
    // The page is in the module's fonts already: the build put them in its stylesheet.
    const stage = createStage({ screen: game.screen, charSize: characterMeasure(game.fontFamilies) });
    // The terminal starts at the font it will fit at with its renderer (made at the rough layout
    // of the one it will likely draw with, it gets the exact layout of the one that draws as it
    // opens, before anything is drawn): each later change of font size costs the renderer a new
    // set of glyphs. Where it shows the whole screen, the first frame goes out before anything is
    // measured on the terminal (which lays out the page again); the fit is checked once it shows.
    /** @type {ReturnType<typeof stage.likelyLayout> | undefined} */
    let likely;
    const refit = guarded(() => runner?.refit());
    const shownView = createView(screenElement, {
      screen: game.screen,
      fontFamilies: game.fontFamilies,
      spacingFor: (webgl, roughly) => (likely = stage.likelyLayout(webgl, roughly)),
      onRendererChange: refit,
    });
    view = shownView;
    if (!likely?.whole) stage.fit(shownView);
    const reader = createReader(() => game.words());
    const follower = createFollower({ view: shownView, whereabouts: () => game.words() });
    const gameRunner = createRunner({
      game,
      view: shownView,
      fitScreen: () => {
        const grid = stage.fit(shownView);
        follower.follow();
        return grid;
      },
      playerName: playerName(),
      shown: announceShown,
      started: () => reader.start(),
      passed: () => {
        reader.update();
        follower.follow();
      },
      fail,
      guarded,
    });
    runner = gameRunner;
    setUpKeyboard({ view: shownView, keys: game, runner: gameRunner, guarded });
    press = guarded((key) => gameRunner.play(game.keyBytes(key)));
    window.addEventListener('resize', onceAFrame(refit));
    refitWhenPixelRatioChanges(refit);
    // The font was worked out: the terminal itself checks it once a game shows, out of the way
    // of its first frame.
    window.addEventListener('kelvorn-shown', refit);
    return gameRunner;
  }

  // A game once the module has loaded; if it cannot, the reason and a way to try again.
  /** @param {Promise<LoadedGame>} loading */
  function startWith(loading) {
    messageElement.hidden = true;
    tryAgainButton.hidden = true;
    loadingElement.hidden = false;
    loading.then(guarded((game) => {
      screenElement.hidden = false;
      (runner ?? setUp(game)).newGame();
    }), (error) => {
      console.error(`Kelvorn could not be loaded: ${messageOf(error)}`);
      showMessage(`Kelvorn could not be loaded: ${loadFailure(/** @type {ModuleLoader} */ (loader), error)}`);
      tryAgainButton.hidden = false;
      tryAgainButton.focus();
    });
  }

  const loading = loadModule(loader);
  loading.catch(() => {}); // reported once every script has run
  const scriptsRun = new Promise((resolve) => {
    if (terminalLoaded()) resolve(undefined);
    else document.addEventListener('DOMContentLoaded', resolve);
  });
  scriptsRun.then(() => {
    if (!terminalLoaded()) {
      scriptMissing();
      return;
    }
    tryAgainButton.addEventListener('click', () => startWith(loadModule(loader, true)));
    startWith(loading);
  });
}

boot();
