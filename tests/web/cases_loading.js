// The browser harness's cases of loading: the page as one file, "Loading…", a module that does
// not load and the way back, a browser without WebAssembly, and the picture without WebGL (see
// cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');
const { CACHE_CONTROL } = require('../../tools/site/site.js');
const { brokenModules, ENGINE_WORDS, holdModule, withoutWebgl } = require('./playing.js');
const {
  DESKTOP, waitForText, box, clickOn, clock, layout, recordOpeningLayout, recordMeasuredFontSizes, assertWholePlayScreen,
  versionLine, assertNoErrors,
} = require('./checks.js');

const THE_MODULE = /\.wasm$/;

// The site's module, as `make web` built it.
const siteModule = (webBuild) => {
  const site = path.join(webBuild, 'site');
  return fs.readFileSync(path.join(site, fs.readdirSync(site).find((name) => /^kelvorn\.[0-9a-f]+\.wasm$/.test(name))));
};

// Run in the page before its scripts: the page's own code fails as the module loads, as a bug of
// the page's would.
function faultInThePage() {
  window.moduleLoadHooks.push(async () => {
    throw new TypeError('planted: game.frobnicate is not a function');
  });
}

// A pattern of the files a visit's replies stand in for (site_server.js) that matches only until
// `mend()`: from then on the site's own files are served. `asked` counts the requests for them
// that reached the server.
class Until extends RegExp {
  constructor(pattern) {
    super(pattern);
    this.mended = false;
    this.asked = 0;
  }

  mend() { this.mended = true; }

  test(text) {
    const matches = super.test(text);
    if (matches) this.asked += 1;
    return !this.mended && matches;
  }
}

// The sentence the page shows in place of the game, once it shows one.
const message = (page) => page.waitFor(() => {
  const element = document.getElementById('message');
  return !element.hidden && element.textContent;
});

// How many of the DOM renderer's row layers the terminal has (none where WebGL draws).
const domRows = (page) => page.evaluate(() => document.querySelectorAll('.xterm-rows').length);

module.exports = [
  // The page as one file (kelvorn.html), opened from disk: no server and no network.
  {
    name: 'one_file_from_disk',
    async run({ open, facts, webBuild }) {
      const page = await open({ address: pathToFileURL(path.join(webBuild, 'kelvorn.html')).href });
      await waitForText(page, 'Health');
      await page.press('v');
      await waitForText(page, versionLine(facts));
    },
  },

  // "Loading…" from the first paint until the first frame; a module that does not load is told in
  // the player's words, none of the engine's, the network's or the host's failures apart from the
  // engine's refusal, with a way to try again that plays; a fault of the page itself is told as
  // one, in the error's own words; a browser without WebAssembly is told so.
  {
    name: 'loading_and_a_module_that_does_not_load',
    async run({ open, webBuild }) {
      const held = await open({ prelude: [[holdModule]] });
      const loading = await held.waitFor(() => {
        const element = document.getElementById('loading');
        return !element.hidden && element.textContent;
      });
      assert.equal(loading.trim(), 'Loading…');
      await held.evaluate(() => window.releaseModule());
      await waitForText(held, 'Health');
      // The page hides it once the first frame is in the terminal.
      await held.waitFor(() => document.getElementById('loading').hidden);
      await held.close();

      for (const { what, status, body, cut, words } of brokenModules(siteModule(webBuild))) {
        const file = new Until(THE_MODULE);
        const page = await open({ replace: [{ file, status, type: 'application/wasm', body, cut }] });
        const sentence = await message(page);
        assert.match(sentence, /^Kelvorn could not be loaded: /, `${what}: ${sentence}`);
        assert.match(sentence, words, `${what}: ${sentence}`);
        assert.doesNotMatch(sentence, ENGINE_WORDS, `${what}: the engine's words: ${sentence}`);
        assert.equal(await box(page, '#loading'), null, `${what}: still loading`);
        file.mend();
        await clickOn(page, 'button', 'Try again');
        await waitForText(page, 'Health');
        assert.equal(await box(page, '#message'), null, `${what}: the message stays`);
        await page.close();
      }

      const fault = await open({ prelude: [[faultInThePage]] });
      const told = await message(fault);
      assert.match(told, /^Kelvorn could not be loaded: a fault in the page itself\. Please report it with this text: /, told);
      assert.match(told, /TypeError: planted: game\.frobnicate is not a function$/, told);
      assert.doesNotMatch(told, /did not arrive|damaged|does not fit/, told);
      assert.ok(await box(fault, '#try-again'), 'a fault of the page: no way to try again');
      await fault.close();

      const none = await open({ prelude: [[() => { delete window.WebAssembly; }]] });
      assert.match(await message(none), /needs WebAssembly/);
    },
  },

  // A module that arrived damaged with a success, which the browser would keep for a year under its
  // hashed name as a host sends it, is fetched anew by "Try again" from the host, not taken from
  // the browser's cache, and the game plays.
  {
    name: 'try_again_fetches_anew',
    async run({ open, webBuild }) {
      const module = siteModule(webBuild);
      const file = new Until(THE_MODULE);
      const page = await open({ replace: [{
        file, status: 200, type: 'application/wasm', body: module.subarray(0, module.length >> 1),
        headers: { 'Cache-Control': CACHE_CONTROL.hashed },
      }] });
      assert.match(await message(page), /damaged/);
      const asked = file.asked;
      file.mend();
      await clickOn(page, 'button', 'Try again');
      await waitForText(page, 'Health');
      assert.equal(file.asked, asked + 1, 'the requests for the module that reached the host');
    },
  },

  // Without WebGL, or once its context is lost, the terminal's DOM renderer draws, and the game
  // plays on.
  {
    name: 'draws_without_webgl',
    async run({ open, facts, onWebglPages }) {
      const page = await open({ prelude: [[withoutWebgl], [recordOpeningLayout], [recordMeasuredFontSizes]] });
      await waitForText(page, 'Health');
      assert.equal(await domRows(page), 1, 'the DOM renderer draws');
      // The terminal learnt it as it opened, and took the DOM renderer's font there: nothing was
      // drawn at another, and no font was measured for the renderer that never drew (the fit
      // measures one size to work from, then the size it found and the next).
      const [opened, drawn] = [await page.evaluate(() => window.openingLayout), await layout(page)];
      assert.deepEqual(opened, drawn, `opened at ${opened}, drew its first frame at ${drawn} (size, spacing, line height)`);
      const measured = await page.evaluate(() => window.measuredFontSizes);
      const { FONT_STEP } = await import(pathToFileURL(path.join(__dirname, '../../src/web/page/fit.js')).href);
      const [fontSize] = drawn;
      assert.deepEqual(measured.filter((size) => Math.abs(size - fontSize) > FONT_STEP).length, 1,
        `one size measured to work from, the others at the size drawn (${fontSize} px) or a step from it: ${measured}`);
      await page.press('v');
      await waitForText(page, versionLine(facts));
      await assertNoErrors(page);
      await page.close();

      await onWebglPages('context lost', async (openPage) => {
        const lost = await openPage({ device: DESKTOP, clock: true });
        await waitForText(lost, 'Health');
        assert.equal(await domRows(lost), 0, 'the WebGL renderer draws');
        await lost.evaluate(() => {
          const canvas = /** @type {HTMLCanvasElement} */ (document.querySelector('.xterm-screen canvas:not(.xterm-link-layer)'));
          canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext();
        });
        // The terminal waits a while for the context to come back before it gives up on it.
        await clock.runFor(lost, 5000);
        assert.equal(await domRows(lost), 1, 'the DOM renderer took over');
        await lost.press('v');
        await waitForText(lost, versionLine(facts));
        await assertWholePlayScreen(lost, facts);
        await assertNoErrors(lost);
      });
    },
  },
];
