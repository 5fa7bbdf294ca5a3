// The page holds the module's screen and fonts, which the build asks the module for: the page
// `make web` made says what its module says, fonts of any characters come through the page's
// attribute whole, and a page without exactly one screen element is refused.
//   node page_facts_test.js WEB_BUILD
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const test = require('node:test');
const { load } = require('../../src/web/kelvorn_module.js');
const { withFacts } = require('../../tools/site/page_facts.js');

const webBuild = path.resolve(process.argv[2] || 'build-web');
const PAGE = '<body>\n<div id="screen"></div>\n</body>';

// The screen element's attributes, as a browser reads them (the few entities the build writes).
/** @param {string} page */
function screenAttributes(page) {
  const element = /<div id="screen"([^>]*)>/.exec(page);
  assert.ok(element, 'no screen element');
  const decode = (/** @type {string} */ text) => text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&amp;/g, '&');
  return Object.fromEntries([...element[1].matchAll(/ data-([a-z]+)="([^"]*)"/g)].map((match) => [match[1], decode(match[2])]));
}

test('the page the build made holds what its module says', async () => {
  const game = await load(fs.readFileSync(path.join(webBuild, 'kelvorn.wasm')));
  const attributes = screenAttributes(fs.readFileSync(path.join(webBuild, 'site', 'index.html'), 'utf8'));
  assert.deepEqual(attributes, {
    columns: String(game.screen.columns), rows: String(game.screen.rows), fonts: game.fontFamilies,
  });
});

test('fonts of any characters come through whole', () => {
  for (const fontFamilies of ["'DejaVu Sans Mono', monospace", '"Fira Code" & <b>', 'A"><script>x</script>']) {
    const page = withFacts(PAGE, { screen: { columns: 120, rows: 43 }, fontFamilies });
    assert.deepEqual(screenAttributes(page), { columns: '120', rows: '43', fonts: fontFamilies }, page);
    assert.doesNotMatch(page, /<script>/, 'a font name made markup');
  }
});

test('a page without exactly one screen element is refused', () => {
  const facts = { screen: { columns: 120, rows: 43 }, fontFamilies: 'monospace' };
  assert.throws(() => withFacts('<body></body>', facts), /0 <div id="screen">/);
  assert.throws(() => withFacts(PAGE + PAGE, facts), /2 <div id="screen">/);
});
