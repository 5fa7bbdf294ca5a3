// The game's WebAssembly module and the little of WASI it asks for (random bytes, the clock,
// writes to stderr, exit), wrapped so a driver speaks in strings, bytes and milliseconds. The
// page and the tests under node load it alike; what is drawn, and when, is the page's.
(function (root) {
  'use strict';

  const SUCCESS = 0;
  const BAD_FILE = 8; // EBADF
  const NOT_SEEKABLE = 70; // ESPIPE
  const NOT_SUPPORTED = 52; // ENOSYS

  // Thrown through the module's own frames when it exits (an internal error): nothing of the run
  // can go on.
  class KelvornExit extends Error {
    constructor(status, text) {
      super(text || `the game stopped with status ${status}`);
      this.status = status;
    }
  }

  // Web Crypto: a global in browsers and in node from version 19 on, node's module before.
  const webCrypto = typeof crypto !== 'undefined' ? crypto : require('crypto').webcrypto;

  // The imports for a module whose memory `memory()` gives once it is instantiated. Lines the
  // module writes to stderr are kept (the last one explains an exit) and passed to `log`.
  function wasiImports(memory, log) {
    const decoder = new TextDecoder();
    let line = '';
    const state = { lastLine: '' };
    const bytes = (pointer, length) => new Uint8Array(memory().buffer, pointer, length);
    const view = () => new DataView(memory().buffer);
    const imports = {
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
      fd_fdstat_get: () => BAD_FILE,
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
      clock_time_get(id, precision, out) {
        const milliseconds = id === 0 ? performance.timeOrigin + performance.now() : performance.now();
        view().setBigUint64(out, BigInt(Math.round(milliseconds * 1e6)), true);
        return SUCCESS;
      },
    };
    // Anything else the C library might name answers "not supported".
    return new Proxy(imports, {
      get: (target, name) => (name in target ? target[name] : () => NOT_SUPPORTED),
    });
  }

  // The exports in the driver's terms.
  class KelvornGame {
    constructor(instance) {
      this.exports = instance.exports;
      this.encoder = new TextEncoder();
      this.exports._initialize();
    }

    buffer(pointer, capacity) {
      return new Uint8Array(this.exports.memory.buffer, pointer, capacity);
    }

    // Tests only: the same seed gives the same dungeons.
    seed(seed) {
      this.exports.kelvorn_seed(BigInt.asUintN(64, BigInt(seed)));
    }

    // A new game with a new dungeon. The name is cut to whole characters that fit the module's
    // buffer; the module cleans it as the terminal edition cleans an account's name.
    start(name, now) {
      const buffer = this.buffer(this.exports.kelvorn_name_buffer(), this.exports.kelvorn_name_capacity());
      const { written } = this.encoder.encodeInto(name == null ? '' : String(name), buffer);
      this.exports.kelvorn_start(written, now);
    }

    resize(columns, rows) {
      this.exports.kelvorn_resize(columns, rows);
    }

    // Text the terminal sent (a string, as the emulator hands it over) or bytes.
    feed(data, now) {
      let bytes = typeof data === 'string' ? this.encoder.encode(data) : data;
      const capacity = this.exports.kelvorn_input_capacity();
      const buffer = this.buffer(this.exports.kelvorn_input_buffer(), capacity);
      while (bytes.length > 0) {
        const part = bytes.subarray(0, capacity);
        buffer.set(part);
        this.exports.kelvorn_feed(part.length, now);
        bytes = bytes.subarray(part.length);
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

    // The bytes that show the screen of the moment (a copy), or null for an unchanged frame.
    render() {
      const length = this.exports.kelvorn_render();
      if (length === 0) return null;
      return this.buffer(this.exports.kelvorn_output(), length).slice();
    }
  }

  // Instantiates the module from a fetch() response (streamed where the browser can) or from its
  // bytes.
  async function load(source, log = () => {}) {
    let memory = null;
    const imports = { wasi_snapshot_preview1: wasiImports(() => memory, log) };
    let result;
    if (typeof Response !== 'undefined' && source instanceof Response) {
      if (!source.ok) throw new Error(`${source.url || 'the module'}: ${source.status} ${source.statusText}`);
      if (WebAssembly.instantiateStreaming && source.headers.get('Content-Type') === 'application/wasm') {
        result = await WebAssembly.instantiateStreaming(source, imports);
      } else {
        result = await WebAssembly.instantiate(await source.arrayBuffer(), imports);
      }
    } else {
      result = await WebAssembly.instantiate(source, imports);
    }
    memory = result.instance.exports.memory;
    return new KelvornGame(result.instance);
  }

  const api = { load, KelvornExit };
  if (typeof module === 'object' && module.exports) {
    module.exports = api;
  } else {
    root.KelvornModule = api;
  }
})(globalThis);
