// The floor the page's start is measured against: the same terminal emulator with the same
// renderer, set up as the page sets it up, writing one static frame, no module. The frame (the
// game's first), the screen's size, the modes and the fonts come from the module through frame.js,
// which measure.js writes, with the font size and spacing (`layout`) the page chose in the same
// engine and window.
(function () {
  'use strict';
  const { frame, screen, modes, fontFamilies, layout } = window.FLOOR;
  const terminal = new Terminal({
    cols: screen.columns,
    rows: screen.rows,
    fontFamily: fontFamilies,
    ...layout,
    scrollback: 0,
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    theme: { background: '#000000', foreground: '#d0d0d0' },
  });
  window.kelvornTerminal = terminal;
  terminal.open(document.getElementById('screen'));
  // The page's renderer: WebGL where the engine has it, the DOM renderer otherwise.
  try {
    terminal.loadAddon(new WebglAddon());
  } catch (error) {
    console.warn(`The floor draws without WebGL: ${error.message}`);
  }
  terminal.write(modes);
  terminal.focus();
  terminal.write(Uint8Array.from(atob(frame), (c) => c.charCodeAt(0)));
})();
