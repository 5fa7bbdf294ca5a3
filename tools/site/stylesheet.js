// The page's stylesheet as the build stages it: src/web/kelvorn.css with, set on :root in front
// of it, the custom properties it takes from elsewhere: the palette's colours (palette.js) and
// --fonts, the fonts the game's module draws its terminal in. The page is in those fonts from its
// first layout on, before the module has arrived (each font the browser lays text out in is one
// more font for it to load), and it never sets them again: setting a custom property on the root
// restyles the whole page.
//   node stylesheet.js SOURCE MODULE STAGED
'use strict';
const fs = require('fs');
const { paintedStylesheet, readPalette } = require('./palette.js');
const { load } = require('../../src/web/kelvorn_module.js');

// A font family: a name in single quotes, or words of letters, digits, - and _ (a generic family
// among them); a list of them, apart by commas.
const FAMILY = String.raw`(?:'[\w -]+'|[\w-]+(?: [\w-]+)*)`;
const FONT_LIST = new RegExp(`^${FAMILY}(?:, *${FAMILY})*$`);

/**
 * The stylesheet `css` with the palette's colours and the module's `fontFamilies` in front; a
 * font list that is more than family names apart by commas is refused, since it would end the
 * declaration it stands in.
 * @param {string} css @param {import('./palette.js').Palette} palette @param {string} fontFamilies
 * @returns {string}
 */
function stagedStylesheet(css, palette, fontFamilies) {
  if (!FONT_LIST.test(fontFamilies)) {
    throw new Error(`the module's fonts are not a list of font families: ${JSON.stringify(fontFamilies)}`);
  }
  if (!css.includes('var(--fonts')) throw new Error('the stylesheet does not use --fonts');
  return paintedStylesheet(`:root {\n  --fonts: ${fontFamilies};\n}\n\n${css}`, palette);
}

module.exports = { stagedStylesheet };

if (require.main === module) {
  const [source, module, staged] = process.argv.slice(2);
  if (!staged) {
    console.error('usage: node stylesheet.js SOURCE MODULE STAGED');
    process.exit(2);
  }
  load(fs.readFileSync(module)).then((game) => {
    fs.writeFileSync(staged, stagedStylesheet(fs.readFileSync(source, 'utf8'), readPalette(), game.fontFamilies));
  }).catch((error) => {
    console.error(`stylesheet.js: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  });
}
