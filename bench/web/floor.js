// The floor the page's start is measured against: the same terminal emulator with the same
// renderer, set up as the page sets it up, writing one static 120 x 43 frame (the game's first
// frame, in frame.js), no module.
(function () {
  'use strict';
  const terminal = new Terminal({
    cols: 120,
    rows: 43,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: 15,
    scrollback: 0,
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    theme: { background: '#000000', foreground: '#d0d0d0' },
  });
  window.kelvornTerminal = terminal;
  terminal.open(document.getElementById('screen'));
  terminal.loadAddon(new WebglAddon());
  terminal.write('\x1b[?1049h\x1b[?25l\x1b[?2004h');
  terminal.focus();
  terminal.write(Uint8Array.from(atob(window.FLOOR_FRAME), (c) => c.charCodeAt(0)));
})();
