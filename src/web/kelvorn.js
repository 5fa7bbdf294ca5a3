// The page: a terminal emulator (xterm.js) showing the game's module. It starts a game on load,
// fits the game's screen to the room the page leaves it by its font size, hands the game's keys to
// the module, wakes it at its deadlines while the page shows and writes what it draws. The rules,
// the screens and their size, the key table, the terminal modes of a run, the fonts and the
// cleaning of the name are all the module's; the controls around the screen are controls.js's.
(function () {
  'use strict';

  const SMALLEST_FONT = 7; // px: below this the text is no longer legible
  const LARGEST_FONT = 40;
  const FONT_STEP = 0.25; // px: the font sizes tried between those two
  // Bracketed paste is one of the modes of a run: a paste comes to the game as one paste, which
  // it ignores.
  const PASTE_START = '\x1b[200~';
  // The page's palette, as any terminal's theme is its own: on black, every colour the game writes
  // text in reads at 4.5 : 1 or more, and so do the default colour and white on blue.
  const THEME = {
    background: '#000000', foreground: '#d0d0d0',
    black: '#000000', red: '#cc0000', green: '#4e9a06', yellow: '#c4a000',
    blue: '#204a87', magenta: '#75507b', cyan: '#06989a', white: '#d3d7cf',
    brightBlack: '#555753', brightRed: '#ef2929', brightGreen: '#8ae234', brightYellow: '#fce94f',
    brightBlue: '#729fcf', brightMagenta: '#ad7fa8', brightCyan: '#34e2e2', brightWhite: '#eeeeec',
  };

  const screenElement = document.getElementById('screen');
  const messageElement = document.getElementById('message');
  const overElement = document.getElementById('over');
  const newGameButton = document.getElementById('new-game');
  const loadingElement = document.getElementById('loading');
  const tryAgainButton = document.getElementById('try-again');

  function showMessage(text) {
    messageElement.textContent = text;
    messageElement.hidden = false;
    screenElement.hidden = true;
    overElement.hidden = true;
    loadingElement.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Kelvorn cannot run in this browser: it needs WebAssembly. ' +
      'A current Firefox, Chrome, Edge or Safari has it.');
    return;
  }
  function scriptMissing() {
    showMessage('Kelvorn could not be loaded: a script of the page is missing. Reload the page to try again.');
  }
  if (typeof KelvornModule !== 'object' || typeof KelvornControls !== 'object') {
    scriptMissing();
    return;
  }

  let terminal = null;
  // The module's screen size ({ columns, rows }) and CSS font list, once it is loaded.
  let screen = null;
  let fontFamilies = null;

  let webglRenderer = false; // whether the WebGL renderer draws (useWebgl below)
  function fits(cell, width, height) {
    return cell.width * screen.columns <= width && cell.height * screen.rows <= height;
  }

  // A character's size at a font size, measured as the terminal measures it: a "W"'s advance and
  // the font's ascent and descent on a canvas, or where the browser has no canvas outside the
  // page, a line of "W"s on the page.
  let measureContext;
  const charSizes = new Map(); // by font size: a fit asks for the same few again and again
  function charSize(size) {
    if (!charSizes.has(size)) charSizes.set(size, measureChar(size));
    return charSizes.get(size);
  }
  function measureChar(size) {
    if (measureContext === undefined) {
      try {
        measureContext = new OffscreenCanvas(1, 1).getContext('2d');
      } catch (error) {
        measureContext = null;
      }
    }
    if (measureContext) {
      measureContext.font = `${size}px ${fontFamilies}`;
      const metrics = measureContext.measureText('W');
      return { width: metrics.width, height: metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent };
    }
    const LINE = 32;
    const probe = document.createElement('span');
    probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font-kerning:none;font-size:${size}px;` +
      `font-family:${fontFamilies}`;
    probe.textContent = 'W'.repeat(LINE);
    document.body.appendChild(probe);
    const measured = { width: probe.offsetWidth / LINE, height: probe.offsetHeight };
    probe.remove();
    return measured;
  }
  // The WebGL renderer draws the shade characters (the fog) as a pattern of device pixels that
  // repeats every 2 across and every 4 down. It makes a cell of whole device pixels: the
  // character's width rounded down, its height rounded up. A little space between the characters
  // and between the lines makes the cell a whole number of patterns; in any other cell, the fog
  // would show a seam at every cell's edge. The DOM renderer needs no space.
  const SHADE_PATTERN = { width: 2, height: 4 };
  const roundUp = (value, step) => Math.ceil(value / step) * step;
  // A font size's cell ({ width, height } in CSS pixels) and the spacing that makes it.
  function layoutAt(fontSize) {
    const char = charSize(fontSize);
    const ratio = window.devicePixelRatio;
    const charHeight = Math.ceil(char.height * ratio);
    if (!webglRenderer) {
      return { fontSize, letterSpacing: 0, lineHeight: 1, cell: { width: char.width, height: charHeight / ratio } };
    }
    const charWidth = Math.floor(char.width * ratio);
    const width = roundUp(charWidth, SHADE_PATTERN.width);
    const height = roundUp(charHeight, SHADE_PATTERN.height);
    // The renderer adds the letter spacing in device pixels, and rounds the line's height down.
    return {
      fontSize,
      letterSpacing: width - charWidth,
      lineHeight: height === charHeight ? 1 : (height + 0.5) / charHeight,
      cell: { width: width / ratio, height: height / ratio },
    };
  }
  // The layout of the largest font size at which the whole screen fits an area, by that measure
  // (`whole`); where none does, of the smallest legible size. A cell never shrinks as the font
  // grows, so the range of sizes is halved until only the largest that fits is left.
  function layoutFor(width, height) {
    const sizeAt = (step) => SMALLEST_FONT + step * FONT_STEP;
    if (!fits(layoutAt(SMALLEST_FONT).cell, width, height)) return { ...layoutAt(SMALLEST_FONT), whole: false };
    let [fitting, tooLarge] = [0, (LARGEST_FONT - SMALLEST_FONT) / FONT_STEP + 1];
    while (tooLarge - fitting > 1) {
      const step = Math.floor((fitting + tooLarge) / 2);
      if (fits(layoutAt(sizeAt(step)).cell, width, height)) fitting = step;
      else tooLarge = step;
    }
    return { ...layoutAt(sizeAt(fitting)), whole: true };
  }
  // How well an area shows the whole screen, for the controls to choose where they stand: the
  // font size it shows it at, 0 where it cannot.
  function wholeScreenFont(width, height) {
    const layout = layoutFor(width, height);
    return layout.whole ? layout.fontSize : 0;
  }

  // The terminal's own cell size at the font size it has.
  function cellSize() {
    const box = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { width: box.width / terminal.cols, height: box.height / terminal.rows };
  }
  function setLayout({ fontSize, letterSpacing, lineHeight }) {
    const options = terminal.options;
    if (options.letterSpacing !== letterSpacing) options.letterSpacing = letterSpacing;
    if (options.lineHeight !== lineHeight) options.lineHeight = lineHeight;
    if (options.fontSize !== fontSize) options.fontSize = fontSize;
    return cellSize();
  }

  // The font that shows the whole screen in an area, checked on the terminal itself (a step
  // smaller where the measure was generous: every font size tried costs the renderer a new set of
  // glyphs); where even the smallest legible font cannot, the game gets the cells that fit and
  // shows its own size notice.
  function fitTo({ width, height }) {
    let layout = layoutFor(width, height);
    let cell = setLayout(layout);
    while (layout.fontSize > SMALLEST_FONT && !fits(cell, width, height)) {
      layout = layoutAt(layout.fontSize - FONT_STEP);
      cell = setLayout(layout);
    }
    const columns = Math.max(1, Math.min(screen.columns, Math.floor(width / cell.width)));
    const rows = Math.max(1, Math.min(screen.rows, Math.floor(height / cell.height)));
    if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    return { columns, rows };
  }

  // The controls where they leave the largest font, then the screen in the room left; where the
  // whole screen does not fit, a hint to turn the device takes a line of that room.
  function fit() {
    KelvornControls.arrange(wholeScreenFont);
    KelvornControls.showTurnHint(false);
    let fitted = fitTo(KelvornControls.screenArea());
    const whole = fitted.columns === screen.columns && fitted.rows === screen.rows;
    if (!whole) {
      KelvornControls.showTurnHint(true);
      fitted = fitTo(KelvornControls.screenArea());
    }
    KelvornControls.showKeysLine(whole);
    return fitted;
  }

  let game = null;
  let timer = null;

  function stopTerminal() {
    if (terminal) terminal.dispose();
    terminal = null;
  }

  function fail(error) {
    clearTimeout(timer);
    game = null;
    stopTerminal();
    showMessage(`Kelvorn stopped: ${error.message}. Reload the page to play again.`);
  }

  // Writes the frame of the moment, when anything on it changed.
  function draw() {
    const bytes = game.render();
    if (bytes) terminal.write(bytes);
  }

  // A hidden page is a suspended game, as one stopped from the shell is: no pass runs and nothing
  // is asked of the module until the page shows again.
  function pageHidden() {
    return document.hidden || document.visibilityState === 'hidden';
  }

  // One pass when one is due, then sleep until the next deadline. A pass runs at most once a
  // wake-up: a tab that was in the background gets one pass on its return, not a burst.
  function pump() {
    clearTimeout(timer);
    timer = null;
    if (!game || pageHidden()) return;
    try {
      if (game.step(performance.now())) draw();
      if (game.over()) {
        offerNewGame();
        return;
      }
      schedule();
    } catch (error) {
      fail(error);
    }
  }
  function schedule() {
    clearTimeout(timer);
    const wait = game.deadline() - performance.now();
    timer = setTimeout(pump, Math.max(0, wait));
  }

  function playerName() {
    return new URLSearchParams(window.location.search).get('name') || '';
  }

  // Fits the screen to the room again (the window changed, the first frame is out, the renderer
  // changed); a game whose terminal got another size is told, and draws for it.
  function refit() {
    if (!terminal || pageHidden()) return;
    const before = [terminal.cols, terminal.rows];
    const { columns, rows } = fit();
    if (!game || (columns === before[0] && rows === before[1])) return;
    game.resize(columns, rows);
    if (game.over()) draw();
    else pump();
  }

  // A window moved to a display of another pixel ratio need not change size, yet its cells are
  // other device pixels: the spacing that keeps the fog seamless is chosen again.
  function refitWhenPixelRatioChanges(refitNow) {
    const ratio = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratio.addEventListener('change', () => {
      refitNow();
      refitWhenPixelRatioChanges(refitNow);
    }, { once: true });
  }

  // The bytes a key typed, for the game while it runs: one event, one pass.
  function play(data) {
    if (!game || game.over()) return;
    game.feed(data, performance.now());
    pump();
  }

  // The game's keys, unmodified, as the module's key table tells; every other key stays the
  // browser's (shortcuts included).
  function isGameKey(event) {
    return game !== null && !event.ctrlKey && !event.altKey && !event.metaKey &&
      game.isGameKey(event.key);
  }

  let screenTaken = false;
  function newGame() {
    overElement.hidden = true;
    // The last game's end screen stayed until now.
    if (screenTaken) terminal.write(game.modes.reset);
    terminal.write(game.modes.set);
    screenTaken = true;
    game.start(playerName(), performance.now());
    game.resize(terminal.cols, terminal.rows);
    pump();
    terminal.write('', () => {
      loadingElement.hidden = true;
      announceShown();
    });
    terminal.focus();
  }

  // Once a game's first frame is painted, the page's other scripts hear of it (`kelvorn-shown` on
  // the window): what they start then cannot hold up the game's start (offline.js).
  function announceShown() {
    requestAnimationFrame(() => setTimeout(() => window.dispatchEvent(new Event('kelvorn-shown'))));
  }

  // The end screen stays, with the offer of a new game beside it.
  function offerNewGame() {
    overElement.hidden = false;
    newGameButton.focus();
  }

  // Enter takes the offer wherever the keys are on the page (on the button, the button's own).
  function takeOfferOnEnter(event) {
    if (event.key !== 'Enter' || overElement.hidden || event.target === newGameButton) return;
    event.preventDefault();
    newGame();
  }

  // Back from hidden: the size the terminal took meanwhile, then one pass and the usual pace.
  function resumeWhenShown() {
    if (pageHidden()) {
      clearTimeout(timer);
      timer = null;
    } else if (game) {
      fit();
      game.resize(terminal.cols, terminal.rows);
      if (game.over()) draw();
      else pump();
    }
  }

  // The WebGL renderer draws the block, box and shade characters itself, cell to cell; where
  // WebGL is missing, or its context is lost, the terminal's DOM renderer draws them from the font.
  function useWebgl() {
    webglRenderer = false;
    if (typeof WebglAddon !== 'function') return;
    try {
      const webgl = new WebglAddon();
      webgl.onContextLoss(guarded(() => {
        webgl.dispose();
        webglRenderer = false;
        refit();
      }));
      terminal.loadAddon(webgl);
      webglRenderer = true;
    } catch (error) {
      console.warn(`The terminal draws without WebGL: ${error.message}`);
    }
  }

  function guarded(action) {
    return (...values) => {
      try {
        action(...values);
      } catch (error) {
        fail(error);
      }
    };
  }

  // The terminal, set up as the first module that loads says.
  function setUp() {
    screen = game.screen;
    fontFamilies = game.fontFamilies;
    document.documentElement.style.setProperty('--fonts', fontFamilies);
    // The terminal starts at the font it will fit at with the renderer it will most likely have:
    // each change of font size costs the renderer a new set of glyphs.
    webglRenderer = typeof WebglAddon === 'function';
    KelvornControls.arrange(wholeScreenFont);
    const area = KelvornControls.screenArea();
    const { fontSize, letterSpacing, lineHeight } = layoutFor(area.width, area.height);
    terminal = new Terminal({
      cols: screen.columns,
      rows: screen.rows,
      fontFamily: fontFamilies,
      fontSize,
      letterSpacing,
      lineHeight,
      scrollback: 0,
      cursorBlink: false,
      cursorInactiveStyle: 'none',
      theme: THEME,
    });
    window.kelvornTerminal = terminal;
    terminal.open(screenElement);
    useWebgl();
    fit();
    // The terminal hands over what a game key typed, and pastes (bracketed, which the game
    // ignores). Text that comes in without a key (dropped, inserted, composed) is not the game's;
    // a soft keyboard's letters come through controls.js.
    let keyTyped = false;
    terminal.attachCustomKeyEventHandler((event) => {
      const ours = isGameKey(event);
      keyTyped = ours && event.type !== 'keyup';
      return ours;
    });
    terminal.onData(guarded((data) => {
      const typed = keyTyped;
      keyTyped = false;
      if (typed || data.startsWith(PASTE_START)) play(data);
    }));
    KelvornControls.setUp({ terminal, play: guarded(play), isGameKey });
    window.addEventListener('resize', guarded(refit));
    refitWhenPixelRatioChanges(guarded(refit));
    // The keys stay with the game while it runs, wherever on the page the player clicks.
    const keepFocus = () => {
      if (terminal && game && !game.over()) terminal.focus();
    };
    document.addEventListener('mouseup', keepFocus);
    window.addEventListener('focus', keepFocus);
    // The font was chosen by measure: the terminal itself checks it again once a game shows, out of
    // the way of its first frame.
    window.addEventListener('kelvorn-shown', guarded(refit));
    newGameButton.addEventListener('click', guarded(newGame));
    document.addEventListener('keydown', guarded(takeOfferOnEnter));
    document.addEventListener('visibilitychange', guarded(resumeWhenShown));
  }

  // Why the module did not load, in the player's words (the engine's own go to the console).
  function loadFailure(error) {
    if (error instanceof WebAssembly.CompileError) return "the game's file arrived damaged.";
    if (error instanceof WebAssembly.LinkError || error instanceof WebAssembly.RuntimeError ||
      error instanceof KelvornModule.KelvornExit) {
      return "the game's file does not fit this page.";
    }
    return "the game's file did not arrive. Check the connection.";
  }

  // A game once the module has loaded; if it cannot, the reason and a way to try again.
  function startWith(promise) {
    messageElement.hidden = true;
    tryAgainButton.hidden = true;
    loadingElement.hidden = false;
    promise.then(guarded((loaded) => {
      game = loaded;
      screenElement.hidden = false;
      if (!terminal) setUp();
      newGame();
    }), (error) => {
      console.error(`Kelvorn could not be loaded: ${error.message}`);
      showMessage(`Kelvorn could not be loaded: ${loadFailure(error)}`);
      tryAgainButton.hidden = false;
      tryAgainButton.focus();
    });
  }

  // The module: inside the page where the page is one file (kelvorn.html, in base64), otherwise
  // fetched from the address the page preloads it from.
  async function loadModule() {
    const log = (line) => console.error(line);
    const inside = document.getElementById('kelvorn-module');
    if (inside) {
      return KelvornModule.load(Uint8Array.from(atob(inside.textContent.trim()), (c) => c.charCodeAt(0)), log);
    }
    const preloaded = document.querySelector('link[rel="preload"][type="application/wasm"]');
    return KelvornModule.load(await fetch(preloaded.href), log);
  }

  // The module is fetched and compiled while the terminal emulator's script loads: this script
  // comes first, and sets the terminal up once every script of the page has run and the module
  // is there.
  const loading = loadModule();
  loading.catch(() => {}); // reported once every script has run
  const scriptsRun = new Promise((resolve) => {
    if (typeof Terminal === 'function') resolve();
    else document.addEventListener('DOMContentLoaded', resolve);
  });
  scriptsRun.then(() => {
    if (typeof Terminal !== 'function') {
      scriptMissing();
      return;
    }
    tryAgainButton.addEventListener('click', () => startWith(loadModule()));
    startWith(loading);
  });
})();
