// The page's palette (src/web/palette.json), the one home of its colours:
//   - `terminal`, the terminal's theme (xterm.js's keys), which the page's script draws with;
//     the page around the terminal is of a piece with it, on its background, in its foreground;
//   - `page`, the colours of the page's own parts: hints, emphasis, borders, buttons, the focus.
// The build writes them into the staged stylesheet (stylesheet.js, with the palette's custom
// properties it uses in front of it: --terminal-background, --page-hint, ...) and manifest, and
// the icon draws with them:
//   node palette.js SOURCE STAGED
// writes the web app manifest STAGED from SOURCE, with its background and theme colour the
// terminal's background.
'use strict';
const fs = require('fs');
const path = require('path');

const PALETTE = path.join(__dirname, '../../src/web/palette.json');

/** @typedef {{ terminal: Record<string, string>, page: Record<string, string> }} Palette */

/**
 * The palette, each colour checked to be #rrggbb.
 * @param {string} [file]
 * @returns {Palette}
 */
function readPalette(file = PALETTE) {
  const palette = JSON.parse(fs.readFileSync(file, 'utf8'));
  for (const group of ['terminal', 'page']) {
    if (typeof palette[group] !== 'object' || palette[group] === null) {
      throw new Error(`${file}: no "${group}" colours`);
    }
    for (const [name, colour] of Object.entries(palette[group])) {
      if (typeof colour !== 'string' || !/^#[0-9a-f]{6}$/.test(colour)) {
        throw new Error(`${file}: ${group}.${name} is ${JSON.stringify(colour)}, not #rrggbb`);
      }
    }
  }
  return palette;
}

/**
 * The palette as CSS custom properties: `terminal.brightRed` as --terminal-bright-red.
 * @param {Palette} palette
 * @returns {Record<string, string>}
 */
function customProperties(palette) {
  /** @param {string} name */
  const kebab = (name) => name.replace(/[A-Z]/g, (capital) => `-${capital.toLowerCase()}`);
  return Object.fromEntries(Object.entries(palette).flatMap(([group, colours]) =>
    Object.entries(colours).map(([name, colour]) => [`--${group}-${kebab(name)}`, colour])));
}

/**
 * The stylesheet with the palette's colours it uses (var(--terminal-...), var(--page-...)) set on
 * :root in front of it; a name the palette does not give is an error.
 * @param {string} css
 * @param {Palette} palette
 * @returns {string}
 */
function paintedStylesheet(css, palette) {
  const properties = customProperties(palette);
  const used = [...new Set([...css.matchAll(/var\((--(?:terminal|page)-[a-z-]+)/g)]
    .map((match) => match[1]))];
  const unknown = used.filter((name) => !(name in properties));
  if (unknown.length > 0) throw new Error(`the palette has no ${unknown.join(', ')}`);
  const lines = used.map((name) => `  ${name}: ${properties[name]};`);
  return `:root {\n${lines.join('\n')}\n}\n\n${css}`;
}

/**
 * The web app manifest with the palette's colours: the terminal's background, behind the page as
 * it opens and around it as an app.
 * @param {string} manifestText
 * @param {Palette} palette
 * @returns {string}
 */
function paintedManifest(manifestText, palette) {
  const manifest = JSON.parse(manifestText);
  for (const key of ['background_color', 'theme_color']) {
    if (key in manifest) throw new Error(`the manifest gives its own ${key}: the palette's is the one`);
  }
  const colour = palette.terminal.background;
  return `${JSON.stringify({ ...manifest, background_color: colour, theme_color: colour }, null, 2)}\n`;
}

module.exports = { PALETTE, readPalette, customProperties, paintedStylesheet, paintedManifest };

if (require.main === module) {
  const [source, staged] = process.argv.slice(2);
  if (!staged || path.extname(staged) !== '.webmanifest') {
    console.error('usage: node palette.js SOURCE STAGED, STAGED a web app manifest (.webmanifest)');
    process.exit(2);
  }
  fs.writeFileSync(staged, paintedManifest(fs.readFileSync(source, 'utf8'), readPalette()));
}
