// The game's WebAssembly module and the little of WASI it asks for (random bytes, writes to
// stderr, exit), wrapped so a driver speaks in strings, bytes and milliseconds. The page and the
// tests under node load it alike; what is drawn, and when, is the page's.
(function (root) {
  'use strict';

  const SUCCESS = 0;
  const BAD_FILE = 8; // EBADF
  const NOT_SEEKABLE = 70; // ESPIPE

  // Thrown through the module's own frames when it exits (an internal error): nothing of the run
  // can go on.
  class KelvornExit extends Error {
    constructor(status, text) {
      super(text || `the game stopped with status ${status}`);
      this.status = status;
    }
  }

  // Thrown when the module's bytes did not arrive: the host answered with an error, or the
  // download broke off. (A module that arrived but that the engine refuses throws the engine's
  // WebAssembly.CompileError or LinkError.)
  class KelvornNotArrived extends Error {}

  // Web Crypto: a global in browsers and in node from version 19 on, node's module before.
  const webCrypto = /** @type {Crypto} */ (typeof crypto !== 'undefined' ? crypto : require('crypto').webcrypto);

  // Exactly the imports the module names, for a module whose memory `memory()` gives once it is
  // instantiated. Lines the module writes to stderr are kept (the last one explains an exit) and
  // passed to `log`.
  function wasiImports(memory, log) {
    const decoder = new TextDecoder();
    let line = '';
    const state = { lastLine: '' };
    const bytes = (pointer, length) => new Uint8Array(memory().buffer, pointer, length);
    const view = () => new DataView(memory().buffer);
    return {
      fd_write(fd, iovs, count, written) {
        if (fd !== 1 && fd !== 2) return BAD_FILE;
        const data = view();
        let total = 0;
        for (let i = 0; i < count; i += 1) {
          const pointer = data.getUint32(iovs + i * 8, true);
          const length = data.getUint32(iovs + i * 8 + 4, true);
          line += decoder.decode(bytes(pointer, length), { stream: true });
          total += length;
        }
        let end;
        while ((end = line.indexOf('\n')) >= 0) {
          state.lastLine = line.slice(0, end);
          log(state.lastLine);
          line = line.slice(end + 1);
        }
        view().setUint32(written, total, true);
        return SUCCESS;
      },
      fd_close: () => SUCCESS,
      fd_seek: () => NOT_SEEKABLE,
      proc_exit(status) {
        throw new KelvornExit(status, state.lastLine);
      },
      random_get(pointer, length) {
        // getRandomValues fills at most 65536 bytes a call.
        for (let done = 0; done < length; done += 65536) {
          webCrypto.getRandomValues(bytes(pointer + done, Math.min(65536, length - done)));
        }
        return SUCCESS;
      },
    };
  }

  // Every import the module names must be given: one that is not fails here, by its name, as the
  // link error it is, rather than when the game first calls it.
  function checkImports(module, imports) {
    for (const wanted of WebAssembly.Module.imports(module)) {
      const given = imports[wanted.module];
      if (!given || !Object.prototype.hasOwnProperty.call(given, wanted.name)) {
        throw new WebAssembly.LinkError(`the module needs ${wanted.module}.${wanted.name}, which this page does not provide`);
      }
    }
  }

  // The exports in the driver's terms, and the facts the module holds for the page.
  class KelvornGame {
    constructor(instance) {
      this.exports = instance.exports;
      this.encoder = new TextEncoder();
      this.exports._initialize();
      // The screen the game is drawn for.
      this.screen = { columns: this.exports.kelvorn_screen_columns(), rows: this.exports.kelvorn_screen_rows() };
      // What the terminal is sent before a run, and after it.
      this.modes = { set: this.text(this.exports.kelvorn_modes_set()), reset: this.text(this.exports.kelvorn_modes_reset()) };
      // The CSS font-family list the terminal draws in.
      this.fontFamilies = this.text(this.exports.kelvorn_font_families());
      // What the terminal sends before pasted text while bracketed paste is on (ESC [ 200 ~).
      this.pasteStart = this.text(this.exports.kelvorn_paste_start());
    }

    buffer(pointer, capacity) {
      return new Uint8Array(this.exports.memory.buffer, pointer, capacity);
    }

    // A text the module holds: the address of its bytes' address and length.
    text(pointer) {
      const [address, length] = new Uint32Array(this.exports.memory.buffer, pointer, 2);
      return new TextDecoder().decode(this.buffer(address, length));
    }

    // Text (a string: whole characters) or bytes put at the start of one of the module's buffers,
    // as many as fit; returns how many bytes were put.
    put(pointer, capacity, data) {
      const buffer = this.buffer(pointer, capacity);
      if (!(data instanceof Uint8Array)) return this.encoder.encodeInto(String(data), buffer).written;
      const part = data.subarray(0, capacity);
      buffer.set(part);
      return part.length;
    }

    putInput(data) {
      return this.put(this.exports.kelvorn_input_buffer(), this.exports.kelvorn_input_capacity(), data);
    }

    // Whether a key the browser names (KeyboardEvent.key) is one of the game's keys.
    isGameKey(name) {
      return this.exports.kelvorn_is_game_key(this.putInput(String(name))) !== 0;
    }

    // The bytes (a string) the game's terminal sends for a key the browser names
    // (KeyboardEvent.key), under the modes of a run: '' for a key that is not one of the game's.
    keyBytes(name) {
      return this.text(this.exports.kelvorn_key_bytes(this.putInput(String(name))));
    }

    // Tests only, with the tests' variant of the module: the same seed gives the same dungeons.
    seed(seed) {
      if (!this.exports.kelvorn_seed) throw new Error('only the tests\' variant of the module takes a seed');
      this.exports.kelvorn_seed(BigInt.asUintN(64, BigInt(seed)));
    }

    // A new game with a new dungeon, for a player named by text or bytes. The name is cut to what
    // fits the module's buffer (text to whole characters); the module cleans it as the terminal
    // edition cleans an account's name.
    start(name, now) {
      const length = this.put(this.exports.kelvorn_name_buffer(), this.exports.kelvorn_name_capacity(), name ?? '');
      this.exports.kelvorn_start(length, now);
    }

    resize(columns, rows) {
      this.exports.kelvorn_resize(columns, rows);
    }

    // Text the terminal sent (a string, as the emulator hands it over) or bytes.
    feed(data, now) {
      let bytes = typeof data === 'string' ? this.encoder.encode(data) : data;
      while (bytes.length > 0) {
        const length = this.putInput(bytes);
        this.exports.kelvorn_feed(length, now);
        bytes = bytes.subarray(length);
      }
    }

    step(now) {
      return this.exports.kelvorn_step(now) !== 0;
    }

    deadline() {
      return this.exports.kelvorn_deadline();
    }

    over() {
      return this.exports.kelvorn_over() !== 0;
    }

    // Whether the game's screen is too small for anything but the game's size notice.
    sizeNoticeShows() {
      return this.exports.kelvorn_size_notice() !== 0;
    }

    // The game of the moment in words (src/frontend/text_layer.hpp says each field): { playing,
    // name, status: lines, messages: { count, newest: newest first }, steps, around, ending: lines }.
    words() {
      return JSON.parse(this.text(this.exports.kelvorn_text()));
    }

    // The bytes that show the screen of the moment (a copy), or null for an unchanged frame.
    render() {
      const length = this.exports.kelvorn_render();
      if (length === 0) return null;
      return this.buffer(this.exports.kelvorn_output(), length).slice();
    }
  }

  // Compiles the module from a fetch() response (streamed where the browser can) or from its
  // bytes.
  async function compile(source) {
    if (typeof Response !== 'undefined' && source instanceof Response) {
      const what = source.url || 'the module';
      if (!source.ok) throw new KelvornNotArrived(`${what}: ${source.status} ${source.statusText}`);
      // What breaks while the bytes come in is the download's, not the engine's verdict on them.
      const bytesOf = (response) => response.arrayBuffer().catch((error) => {
        throw new KelvornNotArrived(`${what}: ${error instanceof Error ? error.message : error}`);
      });
      if (WebAssembly.compileStreaming && source.headers.get('Content-Type') === 'application/wasm') {
        // Where streaming fails with anything but the engine's verdict (a download broken off, or
        // an engine's own words for a module cut short: Firefox says "out of memory"), the bytes
        // are read whole from a copy, and judged again.
        const copy = source.clone();
        return WebAssembly.compileStreaming(source).catch(async (error) => {
          if (error instanceof WebAssembly.CompileError) throw error;
          return WebAssembly.compile(await bytesOf(copy));
        });
      }
      return WebAssembly.compile(await bytesOf(source));
    }
    return WebAssembly.compile(source);
  }

  // Instantiates the module, once every import it names is given.
  async function load(source, log = () => {}) {
    const module = await compile(source);
    let memory = null;
    const imports = { wasi_snapshot_preview1: wasiImports(() => memory, log) };
    checkImports(module, imports);
    const instance = await WebAssembly.instantiate(module, imports);
    memory = instance.exports.memory;
    return new KelvornGame(instance);
  }

  const api = { load, KelvornExit, KelvornNotArrived };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.KelvornModule = api;
  }
})(globalThis);
