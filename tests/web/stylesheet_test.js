// The staged stylesheet is in the module's fonts from the start: --fonts on :root, as the module
// gives them, with the palette's colours; a font list that could end its declaration is refused.
//   node stylesheet_test.js WEB_BUILD
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { readPalette } = require('../../tools/site/palette.js');
const { stagedStylesheet } = require('../../tools/site/stylesheet.js');
const { load } = require('../../src/web/kelvorn_module.js');

const webBuild = path.resolve(process.argv[2] || 'build-web');
const source = fs.readFileSync(path.join(__dirname, '../../src/web/kelvorn.css'), 'utf8');
const palette = readPalette();

/** The custom properties set on :root blocks, as { name: value }. @param {string} css */
function rootProperties(css) {
  const blocks = [...css.matchAll(/^:root \{\n([^}]*)\}/gm)].map((match) => match[1]);
  return Object.fromEntries(blocks.flatMap((block) => [...block.matchAll(/(--[a-z-]+): ([^;]+);/g)])
    .map((match) => [match[1], match[2]]));
}

/** @type {Record<string, () => Promise<void> | void>} */
const cases = {
  // The build's stylesheet names the fonts the module it ships draws in, and keeps the palette's.
  async staged_in_the_modules_fonts() {
    const game = await load(fs.readFileSync(path.join(webBuild, 'kelvorn.wasm')));
    const staged = fs.readFileSync(path.join(webBuild, 'stage', 'kelvorn.css'), 'utf8');
    const properties = rootProperties(staged);
    assert.equal(properties['--fonts'], game.fontFamilies);
    assert.equal(properties['--terminal-background'], palette.terminal.background);
    assert.ok(staged.endsWith(source), 'the stylesheet as it is, after what the build puts in front');
  },

  // Family names, quoted or not, apart by commas pass; anything that could end the declaration,
  // the rule or the element it stands in does not.
  font_lists() {
    const good = ['monospace', "'DejaVu Sans Mono', Menlo, monospace", 'Courier New,monospace'];
    for (const fonts of good) assert.equal(rootProperties(stagedStylesheet(source, palette, fonts))['--fonts'], fonts);
    const bad = ['', 'monospace; } body { display: none', "x</style><script>alert(1)</script>", 'a, url(x)',
      'monospace\n}', 'a,,b', "'Unclosed, monospace", "a', b"];
    for (const fonts of bad) {
      assert.throws(() => stagedStylesheet(source, palette, fonts), /not a list of font families/, JSON.stringify(fonts));
    }
  },

  // A stylesheet that does not take the fonts would never show them.
  stylesheet_without_fonts_refused() {
    assert.throws(() => stagedStylesheet('body { color: var(--page-hint); }', palette, 'monospace'), /--fonts/);
  },
};

(async () => {
  let failed = 0;
  for (const [name, run] of Object.entries(cases)) {
    try {
      await run();
      console.log(`stylesheet.${name}: passed`);
    } catch (error) {
      failed += 1;
      console.error(`stylesheet.${name}: failed\n${error instanceof Error ? error.stack : String(error)}`);
    }
  }
  if (failed > 0) process.exit(1);
})();
