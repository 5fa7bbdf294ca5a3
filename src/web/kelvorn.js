// The page: a terminal emulator (xterm.js) showing the game's module. It starts a game on load,
// fits the 120 x 43 screen to the window by its font size, hands the game's keys to the module,
// wakes it at its deadlines and writes what it draws. The rules, the screens, the key table and
// the cleaning of the name are all the module's.
(function () {
  'use strict';

  const COLUMNS = 120;
  const ROWS = 43;
  const SMALLEST_FONT = 7; // px: below this the text is no longer legible
  const LARGEST_FONT = 40;
  const FONT_FAMILY = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace';
  // The alternate screen (no scrollback), the cursor hidden, bracketed paste on: a paste comes to
  // the game as one paste, which it ignores.
  const TAKE_SCREEN = '\x1b[?1049h\x1b[?25l\x1b[?2004h';
  // ...and the normal screen back, empty, once the run is over.
  const GIVE_BACK = '\x1b[?2004l\x1b[m\x1b[?1049l';
  const PASTE_START = '\x1b[200~';
  // The keys the game uses, unmodified; every other key stays the browser's (shortcuts included).
  const GAME_KEYS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'p', 'v', 'q']);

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
  if (typeof KelvornModule !== 'object') {
    showMessage('Kelvorn could not be loaded: a script of the page is missing. Reload the page to try again.');
    return;
  }

  let terminal = null;

  // A cell's size per pixel of font size, measured once on a line of the font.
  let cellPerPixel = null;
  function measureFont() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px;' +
      `font-family:${FONT_FAMILY}`;
    probe.textContent = 'W'.repeat(COLUMNS);
    document.body.appendChild(probe);
    const box = probe.getBoundingClientRect();
    probe.remove();
    return { width: box.width / COLUMNS / 100, height: box.height / 100 };
  }
  // The largest font size at which the whole screen fits the window, by that measure.
  function fontForWindow() {
    cellPerPixel = cellPerPixel || measureFont();
    const size = Math.floor(Math.min(window.innerWidth / (COLUMNS * cellPerPixel.width),
      window.innerHeight / (ROWS * cellPerPixel.height)));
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
    while (size > SMALLEST_FONT && (cell.width * COLUMNS > width || cell.height * ROWS > height)) {
      size -= 1;
      cell = setFont(size);
    }
    const columns = Math.max(1, Math.min(COLUMNS, Math.floor(width / cell.width)));
    const rows = Math.max(1, Math.min(ROWS, Math.floor(height / cell.height)));
    if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    return { columns, rows };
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

  // The font was chosen by measure: the terminal itself checks it once the first frame is out.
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
    terminal.write(TAKE_SCREEN);
    game.start(playerName(), performance.now());
    game.resize(terminal.cols, terminal.rows);
    pump();
    terminal.focus();
  }

  function offerNewGame() {
    terminal.write(GIVE_BACK);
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

  function setUp() {
    if (typeof Terminal !== 'function') {
      showMessage('Kelvorn could not be loaded: a script of the page is missing. Reload the page to try again.');
      return;
    }
    terminal = new Terminal({
      cols: COLUMNS,
      rows: ROWS,
      fontFamily: FONT_FAMILY,
      fontSize: fontForWindow(),
      scrollback: 0,
      cursorBlink: false,
      cursorInactiveStyle: 'none',
      theme: { background: '#000000', foreground: '#d0d0d0' },
    });
    window.kelvornTerminal = terminal;
    terminal.open(screenElement);
    // The terminal hands over what a game key typed, and pastes (bracketed, which the game
    // ignores). Text that comes in without a key (dropped, inserted, composed) is not the game's.
    let keyTyped = false;
    terminal.attachCustomKeyEventHandler((event) => {
      const ours = GAME_KEYS.has(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey;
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
    window.addEventListener('resize', guarded(() => {
      if (!terminal) return;
      const { columns, rows } = fit();
      if (!game) return;
      game.resize(columns, rows);
      if (!game.over()) pump();
    }));
    // The keys stay with the game while it runs, wherever on the page the player clicks.
    const keepFocus = () => {
      if (terminal && game && !game.over()) terminal.focus();
    };
    document.addEventListener('mouseup', keepFocus);
    window.addEventListener('focus', keepFocus);
    requestAnimationFrame(guarded(refit));
    newGameButton.addEventListener('click', guarded(newGame));

    loading.then((loaded) => {
      game = loaded;
      guarded(newGame)();
    }, (error) => {
      stopTerminal();
      showMessage(`Kelvorn could not be loaded (${error.message}). Reload the page to try again.`);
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
  // comes first, and sets the terminal up once every script of the page has run.
  const loading = loadModule();
  loading.catch(() => {}); // reported once the page is set up
  if (typeof Terminal === 'function') {
    setUp();
  } else {
    document.addEventListener('DOMContentLoaded', setUp);
  }
})();
