// The page: a terminal emulator (xterm.js) showing the game's module. It starts a game on load,
// fits the game's screen to the window by its font size, hands the game's keys to the module,
// wakes it at its deadlines and writes what it draws. The rules, the screens and their size, the
// key table, the terminal modes of a run, the fonts and the cleaning of the name are all the
// module's.
(function () {
  'use strict';

  const SMALLEST_FONT = 7; // px: below this the text is no longer legible
  const LARGEST_FONT = 40;
  // Bracketed paste is one of the modes of a run: a paste comes to the game as one paste, which
  // it ignores.
  const PASTE_START = '\x1b[200~';

  const screenElement = document.getElementById('screen');
  const messageElement = document.getElementById('message');
  const overElement = document.getElementById('over');
  const newGameButton = document.getElementById('new-game');

  function showMessage(text) {
    messageElement.textContent = text;
    messageElement.hidden = false;
    screenElement.hidden = true;
    overElement.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    showMessage('Kelvorn cannot run in this browser: it needs WebAssembly. ' +
      'A current Firefox, Chrome, Edge or Safari has it.');
    return;
  }
  function cannotLoad(reason) {
    showMessage(`Kelvorn could not be loaded: ${reason}. Reload the page to try again.`);
  }
  const SCRIPT_MISSING = 'a script of the page is missing';
  if (typeof KelvornModule !== 'object') {
    cannotLoad(SCRIPT_MISSING);
    return;
  }

  let terminal = null;
  // The module's screen size ({ columns, rows }) and CSS font list, once it is loaded.
  let screen = null;
  let fontFamilies = null;

  // A cell's size per pixel of font size, measured once on a line of the font.
  let cellPerPixel = null;
  function measureFont() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px;' +
      `font-family:${fontFamilies}`;
    probe.textContent = 'W'.repeat(screen.columns);
    document.body.appendChild(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return { width: box.width / screen.columns / 100, height: box.height / 100 };
  }
  // The largest font size at which the whole screen fits the window, by that measure.
  function fontForWindow() {
    cellPerPixel = cellPerPixel || measureFont();
    const size = Math.floor(Math.min(window.innerWidth / (screen.columns * cellPerPixel.width),
      window.innerHeight / (screen.rows * cellPerPixel.height)));
    return Math.max(SMALLEST_FONT, Math.min(LARGEST_FONT, size));
  }

  // The terminal's own cell size at the font size it has.
  function cellSize() {
    const box = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { width: box.width / terminal.cols, height: box.height / terminal.rows };
  }
  function setFont(size) {
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
    return cellSize();
  }
  // The font that shows the whole screen (checked on the terminal itself, one size smaller where
  // the measure was generous); where even the smallest legible font cannot, the game gets the
  // cells that fit and shows its own size notice.
  function fit() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    let size = fontForWindow();
    let cell = setFont(size);
    while (size > SMALLEST_FONT &&
      (cell.width * screen.columns > width || cell.height * screen.rows > height)) {
      size -= 1;
      cell = setFont(size);
    }
    const columns = Math.max(1, Math.min(screen.columns, Math.floor(width / cell.width)));
    const rows = Math.max(1, Math.min(screen.rows, Math.floor(height / cell.height)));
    if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    return { columns, rows };
  }

  let game = null;
  let timer = null;

  function fail(error) {
    clearTimeout(timer);
    game = null;
    if (terminal) terminal.dispose();
    terminal = null;
    showMessage(`Kelvorn stopped: ${error.message}. Reload the page to play again.`);
  }

  // Writes the frame of the moment, when anything on it changed.
  function draw() {
    const bytes = game.render();
    if (bytes) terminal.write(bytes);
  }

  // One pass when one is due, then sleep until the next deadline. A pass runs at most once a
  // wake-up: a tab that was in the background gets one pass on its return, not a burst.
  function pump() {
    clearTimeout(timer);
    timer = null;
    if (!game) return;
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

  // Fits the screen to the window again; a game whose terminal got another size is told, and
  // draws for it.
  function refit() {
    if (!terminal) return;
    const before = [terminal.cols, terminal.rows];
    const { columns, rows } = fit();
    if (game && (columns !== before[0] || rows !== before[1])) {
      game.resize(columns, rows);
      if (!game.over()) pump();
    }
  }

  function newGame() {
    overElement.hidden = true;
    terminal.write(game.modes.set);
    game.start(playerName(), performance.now());
    game.resize(terminal.cols, terminal.rows);
    pump();
    terminal.focus();
  }

  function offerNewGame() {
    terminal.write(game.modes.reset);
    overElement.hidden = false;
    newGameButton.focus();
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

  // The terminal, set up as the loaded module says, and the first game.
  function setUp(loaded) {
    game = loaded;
    screen = game.screen;
    fontFamilies = game.fontFamilies;
    document.documentElement.style.setProperty('--fonts', fontFamilies);
    terminal = new Terminal({
      cols: screen.columns,
      rows: screen.rows,
      fontFamily: fontFamilies,
      fontSize: fontForWindow(),
      scrollback: 0,
      cursorBlink: false,
      cursorInactiveStyle: 'none',
      theme: { background: '#000000', foreground: '#d0d0d0' },
    });
    window.kelvornTerminal = terminal;
    terminal.open(screenElement);
    // The terminal hands over what a game key typed, unmodified (every other key stays the
    // browser's, shortcuts included), and pastes (bracketed, which the game ignores). Text that
    // comes in without a key (dropped, inserted, composed) is not the game's.
    let keyTyped = false;
    terminal.attachCustomKeyEventHandler((event) => {
      const ours = game !== null && !event.ctrlKey && !event.altKey && !event.metaKey &&
        game.isGameKey(event.key);
      keyTyped = ours && event.type !== 'keyup';
      return ours;
    });
    terminal.onData(guarded((data) => {
      const typed = keyTyped;
      keyTyped = false;
      if (!game || game.over() || (!typed && !data.startsWith(PASTE_START))) return;
      game.feed(data, performance.now());
      pump();
    }));
    window.addEventListener('resize', guarded(refit));
    // The keys stay with the game while it runs, wherever on the page the player clicks.
    const keepFocus = () => {
      if (terminal && game && !game.over()) terminal.focus();
    };
    document.addEventListener('mouseup', keepFocus);
    window.addEventListener('focus', keepFocus);
    // The font was chosen by measure: the terminal itself checks it once the first frame is out.
    requestAnimationFrame(guarded(refit));
    newGameButton.addEventListener('click', guarded(newGame));
    newGame();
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
      cannotLoad(SCRIPT_MISSING);
      return;
    }
    loading.then(guarded(setUp), (error) => cannotLoad(error.message));
  });
})();
