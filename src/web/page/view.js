// The terminal the game is drawn in: xterm.js (the global `Terminal` of its script) with the
// page's options and palette, drawn by its WebGL renderer where the browser has WebGL and by its
// DOM renderer otherwise, or once the WebGL context is lost. The only code of the page that knows
// xterm.js: its options, its elements, its text area and its renderers (the cells they make are
// worked out in cell.js). The bench's floor page makes its terminal here too: both draw alike.
import palette from '../palette.json' with { type: 'json' };

// The cell each font size makes, with the spacing that keeps the fog seamless.
export { layoutAt } from './cell.js';

/** @typedef {import('@xterm/xterm').Terminal} Terminal */
/** @typedef {import('@xterm/xterm').ITerminalOptions & import('@xterm/xterm').ITerminalInitOnlyOptions} TerminalOptions */
/** @typedef {import('./fit.js').Size} Size */
/** @typedef {import('./fit.js').Grid} Grid */
/** @typedef {{ fontSize: number, letterSpacing: number, lineHeight: number }} Spacing */

// xterm.js and its WebGL renderer, once their scripts have run (they run after the page's).
/** @returns {typeof import('@xterm/xterm').Terminal | undefined} */
const xtermTerminal = () => /** @type {any} */ (globalThis).Terminal;
/** @returns {typeof import('@xterm/addon-webgl').WebglAddon | undefined} */
const xtermWebgl = () => /** @type {any} */ (globalThis).WebglAddon;

/** Whether the page has the terminal emulator's script. */
export function terminalLoaded() {
  return typeof xtermTerminal() === 'function';
}

/**
 * Whether a terminal will most likely draw with WebGL: the renderer's script is there, and the
 * browser knows WebGL 2 (one that has it switched off may still know it: the renderer finds out).
 */
function webglLikely() {
  return typeof xtermWebgl() === 'function' && typeof WebGL2RenderingContext !== 'undefined';
}

/**
 * The terminal's options for a screen, its fonts and a font size with its spacing.
 * @param {{ screen: Grid, fontFamilies: string, spacing: Spacing }} setting
 * @returns {TerminalOptions}
 */
function terminalOptions({ screen, fontFamilies, spacing }) {
  return {
    cols: screen.columns,
    rows: screen.rows,
    fontFamily: fontFamilies,
    fontSize: spacing.fontSize,
    letterSpacing: spacing.letterSpacing,
    lineHeight: spacing.lineHeight,
    scrollback: 0,
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    theme: palette.terminal,
  };
}

/**
 * A character's size at a font size, measured as the terminal measures it: a "W"'s advance and
 * the font's ascent and descent on a canvas, or where the browser has no canvas outside the page,
 * a line of "W"s on the page. Each size is measured once: a fit asks for the same few again.
 * @param {string} fontFamilies
 * @returns {(fontSize: number) => Size}
 */
export function characterMeasure(fontFamilies) {
  /** @type {Map<number, Size>} */
  const sizes = new Map();
  /** @type {OffscreenCanvasRenderingContext2D | null} */
  let context = null;
  try {
    context = new OffscreenCanvas(1, 1).getContext('2d');
  } catch {
    context = null;
  }
  /** @param {number} size @returns {Size} */
  function measure(size) {
    if (context) {
      context.font = `${size}px ${fontFamilies}`;
      const metrics = context.measureText('W');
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
  return (size) => {
    let known = sizes.get(size);
    if (!known) {
      known = measure(size);
      sizes.set(size, known);
    }
    return known;
  };
}

/**
 * A terminal in `element`, set up for the game's screen at the font size and spacing
 * `spacingFor(webgl)` gives for its renderer. It draws with WebGL where it can. It is made at the
 * spacing `spacingFor(webgl, true)` roughly gives for the renderer it will most likely draw with,
 * and gets the exact spacing of the one that draws as it opens, before anything is laid out or
 * drawn: a browser that turns WebGL down costs no more than one without it. `onRendererChange`
 * is called when it has to go on without WebGL later.
 * @param {HTMLElement} element
 * @param {{ screen: Grid, fontFamilies: string, spacingFor: (webgl: boolean, roughly?: boolean) => Spacing,
 *   onRendererChange?: () => void }} setting
 */
export function createView(element, { screen, fontFamilies, spacingFor, onRendererChange = () => {} }) {
  const Terminal = xtermTerminal();
  if (!Terminal) throw new Error('the terminal emulator is missing');
  const terminal = new Terminal(terminalOptions({ screen, fontFamilies, spacing: spacingFor(webglLikely(), true) }));
  // The page's terminal, for measurements.
  /** @type {any} */ (window).kelvornTerminal = terminal;
  /** @param {Spacing} next */
  const setSpacing = ({ fontSize, letterSpacing, lineHeight }) => {
    const { options } = terminal;
    if (options.letterSpacing !== letterSpacing) options.letterSpacing = letterSpacing;
    if (options.lineHeight !== lineHeight) options.lineHeight = lineHeight;
    if (options.fontSize !== fontSize) options.fontSize = fontSize;
  };
  const webgl = useWebgl(terminal, {
    chosen: (drawing) => setSpacing(spacingFor(drawing)),
    lost: () => onRendererChange(),
  });
  terminal.open(element);
  neverSelect(element);
  /** @type {{ grid: Grid, cell: Size } | null} */
  let shownPart = null;
  const terminalElement = () => /** @type {HTMLElement} */ (terminal.element);

  return {
    /** Whether the WebGL renderer draws. */
    get webgl() {
      return webgl.drawing;
    },

    /** The terminal's size in cells. @returns {Grid} */
    get grid() {
      return { columns: terminal.cols, rows: terminal.rows };
    },

    /** Draws at a font size and spacing. */
    setSpacing,

    /** The cell the terminal draws, measured on the page. @returns {Size} */
    get cell() {
      const box = /** @type {HTMLElement} */ (element.querySelector('.xterm-screen')).getBoundingClientRect();
      return { width: box.width / terminal.cols, height: box.height / terminal.rows };
    },

    /**
     * Shows only `part.grid` of the terminal's cells, each `part.cell` on the page (a window onto
     * it, from its top left corner until moved), or all of them where null.
     * @param {{ grid: Grid, cell: Size } | null} part
     */
    showPart(part) {
      shownPart = part;
      element.style.width = part ? `${part.grid.columns * part.cell.width}px` : '';
      element.style.height = part ? `${part.grid.rows * part.cell.height}px` : '';
      element.classList.toggle('window', part !== null);
      if (!part) terminalElement().style.transform = '';
    },

    /** The cells the window shows (all of them where it shows the whole terminal). @returns {Grid} */
    get part() {
      return shownPart?.grid ?? { columns: terminal.cols, rows: terminal.rows };
    },

    /**
     * Moves the window so that `corner` is its top left cell.
     * @param {{ column: number, row: number }} corner
     */
    moveWindow({ column, row }) {
      if (!shownPart) return;
      const { cell } = shownPart;
      terminalElement().style.transform = `translate(${-column * cell.width}px, ${-row * cell.height}px)`;
    },

    /** @param {Grid} grid */
    resize({ columns, rows }) {
      if (columns !== terminal.cols || rows !== terminal.rows) terminal.resize(columns, rows);
    },

    /**
     * Writes text or bytes; `written` is called once the terminal has taken them.
     * @param {string | Uint8Array} data @param {() => void} [written]
     */
    write(data, written) {
      terminal.write(data, written);
    },

    focus() {
      terminal.focus();
    },

    /** Whether an event's target is the terminal's own input. @param {EventTarget | null} target */
    isInput(target) {
      return target === terminal.textarea;
    },

    // The terminal's input takes the keys of a keyboard, but never asks for the soft one.
    neverAskForSoftKeyboard() {
      terminal.textarea?.setAttribute('inputmode', 'none');
    },

    /**
     * `filter(event)` tells which keys the terminal turns into input; `onInput(text)` gets what it
     * sends for them, and for pastes and text typed without a key.
     * @param {(event: KeyboardEvent) => boolean} filter @param {(data: string) => void} onInput
     */
    takeInput(filter, onInput) {
      terminal.attachCustomKeyEventHandler(filter);
      terminal.onData(onInput);
    },

    dispose() {
      terminal.dispose();
    },
  };
}

/**
 * The screen is a picture of the game: a click, a tap, a double click or a double tap on it
 * selects nothing, neither the browser's text nor the terminal's own selection (which a button's
 * press there starts), and keeps the keys where they are.
 * @param {HTMLElement} element
 */
function neverSelect(element) {
  element.addEventListener('mousedown', (event) => {
    event.preventDefault();
    event.stopPropagation();
  }, true);
}

/**
 * The WebGL renderer draws the block, box and shade characters itself, cell to cell; where WebGL
 * is missing, or its context is lost, the terminal's DOM renderer draws them from the font. The
 * renderer is tried as the terminal opens (its `onWillOpen`, which the WebGL renderer itself waits
 * for), before the DOM renderer would be made and before the terminal measures its font:
 * `chosen(webgl)` is told there which renderer draws, and can set the font with nothing laid out
 * or drawn yet. `lost()` is called when the context is lost later.
 * @param {Terminal} terminal @param {{ chosen: (webgl: boolean) => void, lost: () => void }} on
 */
function useWebgl(terminal, { chosen, lost }) {
  const state = { drawing: false };
  const WebglAddon = xtermWebgl();
  // The terminal's own `onWillOpen`, not part of its public interface (xterm.js 6).
  /** @type {{ onWillOpen: (listener: () => void) => unknown }} */
  const core = /** @type {any} */ (terminal)._core;
  core.onWillOpen(() => {
    if (WebglAddon) {
      try {
        const webgl = new WebglAddon();
        webgl.onContextLoss(() => {
          webgl.dispose();
          state.drawing = false;
          lost();
        });
        terminal.loadAddon(webgl);
        state.drawing = true;
      } catch (error) {
        console.warn(`The terminal draws without WebGL: ${error instanceof Error ? error.message : error}`);
      }
    }
    chosen(state.drawing);
  });
  return state;
}

/** @typedef {ReturnType<typeof createView>} View */
