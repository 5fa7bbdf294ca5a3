// xterm.js's WebGL renderer as a script of the page: the global `WebglAddon`.
import { WebglAddon } from '@xterm/addon-webgl';

/** @type {any} */ (globalThis).WebglAddon = WebglAddon;
