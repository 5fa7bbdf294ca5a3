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
  // The alternate screen (no scrollback), the cursor hidden, bracketed paste on: a paste comes to
  // the game as one paste, which it ignores.
  const TAKE_SCREEN = '\x1b[?1049h\x1b[?25l\x1b[?2004h';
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
  if (typeof Terminal !== 'function' || typeof KelvornModule !== 'object') {
    showMessage('Kelvorn could not be loaded: a script of the page is missing. Reload the page to try again.');
    return;
  }

  // Fetched while the terminal is set up.
  const loading = fetch('kelvorn.wasm').then((response) => KelvornModule.load(response, (line) => console.error(line)));

  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 0,
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    theme: { background: '#000000', foreground: '#d0d0d0' },
  });
  window.kelvornTerminal = terminal;
  terminal.open(screenElement);
  terminal.attachCustomKeyEventHandler(
    (event) => GAME_KEYS.has(event.key) && !event.ctrlKey && !event.altKey && !event.metaKey);
  terminal.write(TAKE_SCREEN);
  terminal.focus();

  // The largest font that shows the whole screen, and how many cells fit at the smallest one.
  function cellSize() {
    const box = terminal.element.querySelector('.xterm-screen').getBoundingClientRect();
    return { width: box.width / terminal.cols, height: box.height / terminal.rows };
  }
  function setFont(size) {
    if (terminal.options.fontSize !== size) terminal.options.fontSize = size;
    return cellSize();
  }
  function fit() {
    const width = window.innerWidth;
    const height = window.innerHeight;
    const reference = setFont(terminal.options.fontSize);
    const scale = Math.min(width / (COLUMNS * reference.width), height / (ROWS * reference.height));
    let size = Math.max(SMALLEST_FONT, Math.min(LARGEST_FONT, Math.floor(terminal.options.fontSize * scale)));
    let cell = setFont(size);
    while (size > SMALLEST_FONT && (cell.width * COLUMNS > width || cell.height * ROWS > height)) {
      size -= 1;
      cell = setFont(size);
    }
    while (size < LARGEST_FONT) {
      const larger = setFont(size + 1);
      if (larger.width * COLUMNS > width || larger.height * ROWS > height) {
        setFont(size);
        break;
      }
      size += 1;
    }
    // Where even the smallest font cannot show it all, the game gets the cells that fit and shows
    // its own size notice.
    const columns = Math.max(1, Math.min(COLUMNS, Math.floor(width / cell.width)));
    const rows = Math.max(1, Math.min(ROWS, Math.floor(height / cell.height)));
    if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    return { columns, rows };
  }

  let game = null;
  let timer = null;

  function fail(error) {
    clearTimeout(timer);
    game = null;
    terminal.dispose();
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

  function newGame() {
    overElement.hidden = true;
    game.start(playerName(), performance.now());
    const { columns, rows } = fit();
    game.resize(columns, rows);
    terminal.focus();
    pump();
  }

  function offerNewGame() {
    overElement.hidden = false;
    newGameButton.focus();
  }

  newGameButton.addEventListener('click', () => {
    try {
      newGame();
    } catch (error) {
      fail(error);
    }
  });

  terminal.onData((data) => {
    if (!game || game.over()) return;
    try {
      game.feed(data, performance.now());
      pump();
    } catch (error) {
      fail(error);
    }
  });

  window.addEventListener('resize', () => {
    if (!game) return;
    try {
      const { columns, rows } = fit();
      game.resize(columns, rows);
      if (!game.over()) pump();
    } catch (error) {
      fail(error);
    }
  });

  loading.then((loaded) => {
    game = loaded;
    newGame();
  }, (error) => {
    terminal.dispose();
    showMessage(`Kelvorn could not be loaded (${error.message}). Reload the page to try again.`);
  });
})();
