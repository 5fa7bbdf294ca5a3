// The three browser engines the page is tested and measured in, each through its own driver and
// all through the same few verbs:
//   const engine = await launch(name, webBuild, { pixelRatio, webgl });
//       one browser for every page of a run, on a display of `pixelRatio` device pixels to a CSS
//       pixel (1 unless given; Firefox and WebKit take whole numbers only), with WebGL unless
//       `webgl` is false
//   const page = await engine.open(url, { viewport, touch, setup });
//       a fresh context with its own storage and cache (WebKit: a fresh session, whose browser
//       keeps nothing, and only one at a time: a case closes a page before it opens the next);
//       `touch`: on a touch screen, as phones and tablets are; `setup(page.native)` runs before
//       the page is loaded
//   engine.lacks                   what the engine cannot express, each with the reason:
//       { touch, softKeyboard, pixelRatioChange, anyPixelRatio, layoutCount }
//       (see LACKS)
//   page.press('Control+v')        a key, with modifiers joined by '+', as a player presses it
//   page.insertText(text)          text that comes in without a key
//   page.softKeyboard(text)        text as a soft keyboard types it: a key without a name (229), then the text
//   page.click(x, y)               the mouse at a point of the viewport
//   page.tap(x, y)                 a finger's tap there (on a touch screen)
//   page.doubleClick(x, y)         a double click there
//   page.mouseDown(x, y), page.mouseUp()   the mouse's button held at a point, and let go
//   page.setPixelRatio(ratio)      the page's display's pixel ratio changed, as when its window moves
//   page.layoutCount()             how often the browser has laid the page out so far
//   page.evaluate(fn, ...values)   fn run in the page (values and result as JSON), awaited
//   page.waitFor(fn, ...values)    the first truthy result of fn, asked again until `page.timeout`
//   page.setViewport({ width, height }), page.screenshot() (PNG bytes), page.close() (once or more)
//   page.native                    the driver's own objects, for what only one engine can express
//   engine.close()
// Chromium: Debian's chromium, headless, through playwright-core. Firefox: Debian's firefox-esr
// in an X virtual framebuffer, through WebDriver BiDi with puppeteer-core. WebKit: Debian's
// WebKitGTK, its WebDriver and MiniBrowser in an X virtual framebuffer, through plain W3C
// WebDriver calls. No browser is ever downloaded.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { freePort } = require('../../tools/site/nginx.js');
const { CHROMIUM, launch: launchChromiumBrowser } = require('./playing.js');

const FIREFOX = '/usr/bin/firefox-esr';
const WEBKIT_DRIVER = '/usr/bin/WebKitWebDriver';
const XVFB = '/usr/bin/Xvfb';
const POLL_MS = 20;
const COMMAND_TIMEOUT_MS = 60000;
// Eleven days, yet within the 2^31 - 1 ms a timer can wait.
const SCRIPT_TIMEOUT_MS = 1e9;

// What each engine cannot express, and why: a case that needs it is skipped there with the reason.
const WHOLE_RATIOS = 'it draws at whole pixel ratios only (GTK\'s GDK_SCALE)';
const NO_UNNAMED_KEY = 'WebDriver\'s key actions type only keys with a name or a character: a key without one ' +
  '(keyCode 229, "Unidentified"), which a soft keyboard sends before its text, cannot be expressed';
const NO_LAYOUT_COUNT = 'its driver cannot tell how often the page was laid out (Chromium\'s DevTools protocol can)';
const LACKS = {
  chromium: {
    pixelRatioChange: 'playwright can change a shown page\'s pixel ratio only without telling the page ' +
      '(no media query changes)',
  },
  firefox: {
    layoutCount: NO_LAYOUT_COUNT,
    softKeyboard: NO_UNNAMED_KEY,
    anyPixelRatio: WHOLE_RATIOS,
  },
  webkit: {
    layoutCount: NO_LAYOUT_COUNT,
    touch: 'MiniBrowser reports no touch screen (navigator.maxTouchPoints 0, no coarse pointer), so the page ' +
      'shows no touch buttons, and WebKitGTK\'s WebDriver delivers pointer actions of type "touch" as a mouse\'s',
    softKeyboard: NO_UNNAMED_KEY,
    pixelRatioChange: 'WebDriver has no command that changes a shown page\'s pixel ratio',
    anyPixelRatio: WHOLE_RATIOS,
  },
};
const ENGINES = Object.keys(LACKS);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// `fn` applied to `values`, as an expression every driver evaluates (and awaits).
const call = (fn, values) => `(${fn}).apply(null, ${JSON.stringify(values)})`;

function needFile(file, what) {
  if (!fs.existsSync(file)) {
    throw new Error(`${file} is missing (${what}); scripts/install-test-deps installs it`);
  }
}

// What every engine's page shares; each driver gives the rest.
class Page {
  constructor(native) {
    this.native = native;
    this.timeout = 10000;
    this.closed = false;
  }

  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.release();
  }

  // Each driver's page gives back what it holds, and runs functions in the page.
  /** @returns {Promise<unknown>} */
  release() {
    throw new Error('a driver\'s page releases itself');
  }

  /** @param {Function} fn @param {...any} values @returns {Promise<any>} */
  // eslint-disable-next-line no-unused-vars -- the drivers' pages take these
  evaluate(fn, ...values) {
    throw new Error('a driver\'s page evaluates in itself');
  }

  async waitFor(fn, ...values) {
    const until = Date.now() + this.timeout;
    for (;;) {
      const result = await this.evaluate(fn, ...values);
      if (result) return result;
      if (Date.now() > until) {
        throw new Error(`waited ${this.timeout} ms in vain for ${fn.name || String(fn)}`);
      }
      await sleep(POLL_MS);
    }
  }

  // What the engine cannot do: a case that asks for it anyway is wrong.
  cannot(what) {
    throw new Error(`this engine cannot ${what}`);
  }

  softKeyboard(text) { return this.cannot(`type "${text}" as a soft keyboard types`); }
  setPixelRatio(ratio) { return this.cannot(`change a shown page's pixel ratio to ${ratio}`); }
  async layoutCount() {
    this.cannot('count the page\'s layouts');
    return 0;
  }
}

// What Playwright's and Puppeteer's pages alike do for the verbs.
class DriverPage extends Page {
  click(x, y) { return this.native.page.mouse.click(x, y); }
  tap(x, y) { return this.native.page.touchscreen.tap(x, y); }
  async mouseDown(x, y) {
    await this.native.page.mouse.move(x, y);
    await this.native.page.mouse.down();
  }
  mouseUp() { return this.native.page.mouse.up(); }
  evaluate(fn, ...values) { return this.native.page.evaluate(call(fn, values)); }
  screenshot() { return this.native.page.screenshot(); }
  release() { return this.native.context.close(); }
}

// ---- Chromium ----------------------------------------------------------------------------------

class ChromiumPage extends DriverPage {
  doubleClick(x, y) { return this.native.page.mouse.dblclick(x, y); }
  press(key) { return this.native.page.keyboard.press(key); }
  insertText(text) { return this.native.page.keyboard.insertText(text); }
  setViewport(size) { return this.native.page.setViewportSize(size); }

  // How often the page has been laid out since it was first asked, by the browser's own count
  // (which starts when the protocol's session asks for it, and ends with the session).
  async layoutCount() {
    if (!this.metrics) {
      this.metrics = await this.native.context.newCDPSession(this.native.page);
      await this.metrics.send('Performance.enable');
    }
    const { metrics } = await this.metrics.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'LayoutCount').value;
  }

  async softKeyboard(text) {
    const session = await this.native.context.newCDPSession(this.native.page);
    const unnamed = { key: 'Unidentified', windowsVirtualKeyCode: 229 };
    try {
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', ...unnamed });
      await session.send('Input.insertText', { text });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...unnamed });
    } finally {
      await session.detach();
    }
  }
}

async function launchChromium(webBuild, { pixelRatio, webgl }) {
  needFile(CHROMIUM, 'Debian\'s chromium');
  const browser = await launchChromiumBrowser(webBuild, { pixelRatio, webgl });
  return {
    /** @param {string} url @param {{ viewport?: { width: number, height: number }, touch?: boolean, setup?: Function }} [options] */
    async open(url, { viewport, touch = false, setup } = {}) {
      const context = await browser.newContext({ viewport, deviceScaleFactor: pixelRatio, hasTouch: touch, isMobile: touch });
      const page = new ChromiumPage({ context, page: await context.newPage() });
      if (setup) await setup(page.native);
      await page.native.page.goto(url);
      return page;
    },
    close: () => browser.close(),
  };
}

// ---- Firefox -----------------------------------------------------------------------------------

class FirefoxPage extends DriverPage {
  constructor(native, viewport) {
    super(native);
    this.viewport = viewport;
  }

  async press(key) {
    const keys = key.split('+');
    for (const part of keys) await this.native.page.keyboard.down(part);
    for (const part of keys.reverse()) await this.native.page.keyboard.up(part);
  }

  insertText(text) { return this.evaluate(insertText, text); }

  doubleClick(x, y) { return this.native.page.mouse.click(x, y, { count: 2 }); }

  setViewport(size) {
    this.viewport = { ...this.viewport, ...size };
    return this.native.page.setViewport(this.viewport);
  }

  setPixelRatio(ratio) { return this.setViewport({ deviceScaleFactor: ratio }); }
}

// Firefox on a touch screen: its driver cannot say so to a page (WebDriver BiDi's
// emulation.setTouchOverride is not in firefox-esr), its preferences can, for a whole browser.
const TOUCH_SCREEN_PREFERENCES = {
  'dom.maxtouchpoints.testing.value': 5,
  'ui.primaryPointerCapabilities': 1, // coarse, no hover
  'ui.allPointerCapabilities': 1,
};

async function launchFirefox(webBuild, { pixelRatio, webgl }) {
  needFile(FIREFOX, 'Debian\'s firefox-esr');
  const puppeteer = require(path.join(webBuild, 'npm/node_modules/puppeteer-core'));
  // In a window of a virtual X display rather than headless: headless Firefox has no WebGL, and
  // players' Firefox draws the terminal with it. Each browser has a display of its own: a window
  // under another browser's is hidden, and its page a suspended game.
  const start = async (preferences) => {
    const extraPrefsFirefox = { ...preferences, ...(webgl ? {} : { 'webgl.disabled': true }) };
    const xvfb = await startXvfb(pixelRatio);
    try {
      const browser = await puppeteer.launch({
        browser: 'firefox', protocol: 'webDriverBiDi', executablePath: FIREFOX, headless: false, extraPrefsFirefox,
        env: { ...process.env, DISPLAY: xvfb.display, GDK_SCALE: String(pixelRatio) },
      });
      return {
        createBrowserContext: () => browser.createBrowserContext(),
        async close() {
          await browser.close();
          xvfb.stop();
        },
      };
    } catch (error) {
      xvfb.stop();
      throw error;
    }
  };
  const mouseBrowser = await start({});
  let touchBrowser = null;
  return {
    /** @param {string} url @param {{ viewport?: { width: number, height: number }, touch?: boolean, setup?: Function }} [options] */
    async open(url, { viewport, touch = false, setup } = {}) {
      // The touch screen's browser starts when a case first asks for it.
      if (touch && !touchBrowser) touchBrowser = start(TOUCH_SCREEN_PREFERENCES);
      const context = await (touch ? await touchBrowser : mouseBrowser).createBrowserContext();
      const page = new FirefoxPage({ context, page: await context.newPage() }, viewport);
      try {
        if (viewport) await page.setViewport(viewport);
        if (setup) await setup(page.native);
        await page.native.page.goto(url);
      } catch (error) {
        await page.close();
        throw error;
      }
      return page;
    },
    async close() {
      await mouseBrowser.close();
      if (touchBrowser) await (await touchBrowser.catch(() => null))?.close();
    },
  };
}

// Text put into the focused element as an input method puts it, with no key.
function insertText(text) {
  document.execCommand('insertText', false, text);
}

// ---- WebKit ------------------------------------------------------------------------------------

// The W3C WebDriver names of the keys that are not characters.
const WEBDRIVER_KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', End: '\uE010', Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Meta: '\uE03D',
};
for (let number = 1; number <= 12; number += 1) {
  WEBDRIVER_KEYS[`F${number}`] = String.fromCharCode(0xE031 + number - 1);
}

// One W3C WebDriver command to the driver at `base`. None takes a minute: one that does has lost
// its browser (the driver waits for it for ever).
async function webDriver(base, method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(COMMAND_TIMEOUT_MS),
  });
  const answer = await response.json();
  if (!response.ok) {
    const { error, message } = answer.value || {};
    throw new Error(`WebDriver ${method} ${route}: ${error}: ${message}`);
  }
  return answer.value;
}

class WebKitPage extends Page {
  constructor(native, engine) {
    super(native);
    this.engine = engine;
  }

  command(method, route, body) {
    return webDriver(this.native.base, method, `/session/${this.native.session}${route}`, body);
  }

  actions(source) {
    return this.command('POST', '/actions', { actions: [source] });
  }

  press(key) {
    const keys = key.split('+').map((part) => WEBDRIVER_KEYS[part] || part);
    const actions = [
      ...keys.map((value) => ({ type: 'keyDown', value })),
      ...keys.reverse().map((value) => ({ type: 'keyUp', value })),
    ];
    return this.actions({ type: 'key', id: 'keyboard', actions });
  }

  insertText(text) { return this.evaluate(insertText, text); }

  // The mouse's actions; the driver keeps its button's state from one call to the next.
  mouse(...actions) {
    return this.actions({ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions });
  }

  mouseDown(x, y) {
    return this.mouse({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
      { type: 'pointerDown', button: 0 });
  }

  mouseUp() { return this.mouse({ type: 'pointerUp', button: 0 }); }

  async click(x, y) {
    await this.mouseDown(x, y);
    await this.mouseUp();
  }

  doubleClick(x, y) {
    const press = [{ type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }];
    return this.mouse({ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }, ...press, ...press);
  }

  tap(x, y) { return this.cannot(`tap at ${x}, ${y}: it has no touch screen`); }

  async evaluate(fn, ...values) {
    const script = `const done = arguments[0];
      Promise.resolve().then(() => ${call(fn, values)}).then((value) => done({ value }),
        (error) => done({ error: String((error && error.stack) || error) }));`;
    const { value, error } = await this.command('POST', '/execute/async', { script, args: [] });
    if (error !== undefined) throw new Error(`in the page: ${error}`);
    return value;
  }

  // A window's size is its viewport's and its frame's (MiniBrowser's toolbar): the frame is
  // learnt from the first window and added.
  async setViewport({ width, height }) {
    const frame = this.engine.frame || { width: 0, height: 0 };
    const before = await this.innerSize();
    await this.command('POST', '/window/rect', { width: width + frame.width, height: height + frame.height });
    const inner = await this.resized(before, [width, height]);
    if (inner[0] === width && inner[1] === height) return;
    if (this.engine.frame) throw new Error(`a ${width} x ${height} viewport came out ${inner.join(' x ')}`);
    this.engine.frame = { width: width - inner[0], height: height - inner[1] };
    await this.setViewport({ width, height });
  }

  innerSize() { return this.evaluate(() => [innerWidth, innerHeight]); }

  // The driver answers before the page has the window's new size: the size the page reports
  // once it is the one wanted, or once it has left `before` and held still for a few reads.
  async resized(before, wanted) {
    const until = Date.now() + this.timeout;
    let last = before;
    let still = 0;
    for (;;) {
      const inner = await this.innerSize();
      if (String(inner) === String(wanted)) return inner;
      still = String(inner) === String(last) ? still + 1 : 0;
      if ((String(inner) !== String(before) && still >= 5) || Date.now() > until) return inner;
      last = inner;
      await sleep(POLL_MS);
    }
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  release() { return this.command('DELETE', ''); }
}

// A run stopped by a signal (Ctrl+C, a time limit) still ends as a run does, stopping what it
// started.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => process.exit(128 + os.constants.signals[signal]));
}

// Starts `command` and kills it when this process ends.
function child(command, args, options) {
  const process_ = spawn(command, args, options);
  const stop = () => process_.kill();
  process.on('exit', stop);
  process_.on('exit', () => process.off('exit', stop));
  return process_;
}

// An X server of its own, on the first free display, large enough for the largest viewport at
// `pixelRatio` (GTK browsers draw at the ratio GDK_SCALE gives them). It stays up between browsers
// (-noreset): a server that resets when its last client leaves turns the next browser away while
// it does.
function startXvfb(pixelRatio) {
  needFile(XVFB, 'the X virtual framebuffer, xvfb');
  const screen = `${3200 * pixelRatio}x${2000 * pixelRatio}x24`;
  return new Promise((resolve, reject) => {
    const server = child(XVFB, ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
    let display = '';
    server.stdio[3].on('data', (data) => {
      display += data;
      if (display.endsWith('\n')) resolve({ display: `:${display.trim()}`, stop: () => server.kill() });
    });
    server.on('exit', (status) => reject(new Error(`Xvfb stopped (status ${status}) before it had a display`)));
  });
}

function miniBrowser() {
  const found = fs.readdirSync('/usr/lib')
    .map((folder) => path.join('/usr/lib', folder, 'webkit2gtk-4.1/MiniBrowser'))
    .find((file) => fs.existsSync(file));
  if (!found) throw new Error('no /usr/lib/*/webkit2gtk-4.1/MiniBrowser; scripts/install-test-deps installs it');
  return found;
}

async function launchWebKit(webBuild, { pixelRatio, webgl }) {
  needFile(WEBKIT_DRIVER, 'WebKitGTK\'s WebDriver, webkit2gtk-driver');
  // The driver times a script out with the page's own setTimeout, which a fake clock in the page
  // takes over (playing.js's clockPrelude): a case that moves that clock past the timeout would
  // fire it. The timeout is left to this side's (COMMAND_TIMEOUT_MS), the driver's beyond reach.
  const capabilities = {
    alwaysMatch: {
      'webkitgtk:browserOptions': { binary: miniBrowser(), args: ['--automation', `--enable-webgl=${webgl}`] },
      timeouts: { script: SCRIPT_TIMEOUT_MS },
    },
  };
  const xvfb = await startXvfb(pixelRatio);
  const port = await freePort();
  const driver = child(WEBKIT_DRIVER, [`--port=${port}`], {
    stdio: 'ignore',
    env: { ...process.env, DISPLAY: xvfb.display, NO_AT_BRIDGE: '1', GDK_SCALE: String(pixelRatio) },
  });
  const base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries += 1) {
    try {
      await webDriver(base, 'GET', '/status');
      break;
    } catch (error) {
      if (tries === 250 || driver.exitCode !== null) throw new Error(`WebKitWebDriver did not answer: ${error.message}`);
      await sleep(POLL_MS);
    }
  }
  const engine = {
    frame: null,
    /** @param {string} url @param {{ viewport?: { width: number, height: number }, touch?: boolean, setup?: Function }} [options] */
    async open(url, { viewport, touch = false, setup } = {}) {
      if (touch) throw new Error(`WebKit cannot open a page on a touch screen: ${LACKS.webkit.touch}`);
      const { sessionId } = await webDriver(base, 'POST', '/session', { capabilities });
      const page = new WebKitPage({ base, session: sessionId }, engine);
      try {
        if (viewport) await page.setViewport(viewport);
        if (setup) await setup(page.native);
        await page.command('POST', '/url', { url });
      } catch (error) {
        await page.close();
        throw error;
      }
      return page;
    },
    async close() {
      driver.kill();
      xvfb.stop();
    },
  };
  return engine;
}

/**
 * One engine's browser, the packages taken from the npm folder `make web` made, on a display of
 * `pixelRatio`, with WebGL or (`webgl: false`) without, as where a graphics driver is blocked.
 * @param {string} name one of ENGINES
 * @param {string} webBuild the folder `make web` built
 * @param {{ pixelRatio?: number, webgl?: boolean }} [options]
 */
async function launch(name, webBuild, { pixelRatio = 1, webgl = true } = {}) {
  const launchers = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };
  if (!launchers[name]) throw new Error(`no engine "${name}"; the engines: ${ENGINES.join(' ')}`);
  if (LACKS[name].anyPixelRatio && !Number.isInteger(pixelRatio)) {
    throw new Error(`${name} cannot draw at ${pixelRatio}: ${LACKS[name].anyPixelRatio}`);
  }
  const engine = await launchers[name](webBuild, { pixelRatio, webgl });
  return Object.assign(engine, { name, pixelRatio, lacks: LACKS[name] });
}

module.exports = { ENGINES, launch };
