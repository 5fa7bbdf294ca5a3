// The browser harness's cases of loading: the page as one file, "Loading…", a module that does
// not load and the way back, a browser without WebAssembly, and the picture without WebGL (see
// cases_play.js for a case's shape).
'use strict';
const assert = require('assert/strict');
const path = require('path');
const { pathToFileURL } = require('url');
const { BROKEN_MODULES, ENGINE_WORDS, holdModule } = require('./playing.js');
const { DESKTOP, waitForText, box, clickOn, clock, assertWholePlayScreen, versionLine, assertNoErrors } = require('./checks.js');

const THE_MODULE = /\.wasm$/;

// A pattern of the files a visit's replies stand in for (site_server.js) that matches only until
// `mend()`: from then on the site's own files are served.
class Until extends RegExp {
  constructor(pattern) {
    super(pattern);
    this.mended = false;
  }

  mend() { this.mended = true; }

  test(text) { return !this.mended && super.test(text); }
}

// Run in the page before its scripts: a browser without WebGL.
function withoutWebgl() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...options) {
    return kind.startsWith('webgl') ? null : getContext.call(this, kind, ...options);
  };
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
  // the player's words, none of the engine's, with a way to try again that plays; a browser
  // without WebAssembly is told so.
  {
    name: 'loading_and_a_module_that_does_not_load',
    async run({ open }) {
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

      for (const { what, status, body, words } of BROKEN_MODULES) {
        const file = new Until(THE_MODULE);
        const page = await open({ replace: [{ file, status, type: 'application/wasm', body }] });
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

      const none = await open({ prelude: [[() => { delete window.WebAssembly; }]] });
      assert.match(await message(none), /needs WebAssembly/);
    },
  },

  // Without WebGL, or once its context is lost, the terminal's DOM renderer draws, and the game
  // plays on.
  {
    name: 'draws_without_webgl',
    async run({ open, facts, onWebglPages }) {
      const page = await open({ prelude: [[withoutWebgl]] });
      await waitForText(page, 'Health');
      assert.equal(await domRows(page), 1, 'the DOM renderer draws');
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
