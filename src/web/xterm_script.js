// xterm.js as a script of the page: its terminal class as the global `Terminal`.
import { Terminal } from '@xterm/xterm';

/** @type {any} */ (globalThis).Terminal = Terminal;
