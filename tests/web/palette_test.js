// The page's colours come from its palette (src/web/palette.json) alone: the stylesheet names only
// custom properties the palette gives and writes no colour of its own, the manifest gets its
// colours from it, and a palette with a colour that is not #rrggbb is refused.
//   node palette_test.js
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { readPalette, customProperties, paintedStylesheet, paintedManifest } = require('../../tools/site/palette.js');

const WEB = path.join(__dirname, '../../src/web');
const read = (/** @type {string} */ name) => fs.readFileSync(path.join(WEB, name), 'utf8');
const palette = readPalette();

/**
 * The custom properties a stylesheet defines, as { name: value }.
 * @param {string} css
 * @returns {Record<string, string>}
 */
function defined(css) {
  return Object.fromEntries([...css.matchAll(/(--[a-z-]+)\s*:\s*([^;]+);/g)]
    .map((match) => [match[1], match[2].trim()]));
}

/** @type {Record<string, () => void>} */
const cases = {
  // Each var() of the stylesheet is a property the palette gives (but --fonts, the module's:
  // stylesheet_test.js), and the staged stylesheet defines each of them, and no other, as the
  // palette says.
  stylesheet_names_the_palette() {
    const css = read('kelvorn.css');
    const properties = customProperties(palette);
    const used = [...css.matchAll(/var\((--[a-z-]+)/g)].map((match) => match[1])
      .filter((name) => name !== '--fonts');
    assert.ok(used.length >= 5, `the colours the stylesheet takes from the palette: ${used}`);
    for (const name of used) {
      assert.ok(name in properties, `kelvorn.css uses ${name}, which the palette does not give`);
    }
    const painted = paintedStylesheet(css, palette);
    assert.ok(painted.endsWith(css), 'the stylesheet as it is, after the palette');
    assert.deepEqual(defined(painted),
      Object.fromEntries(used.map((name) => [name, properties[name]])));
    assert.throws(() => paintedStylesheet('p { color: var(--page-hnt); }', palette), /--page-hnt/);
  },

  // The stylesheet and the manifest write no colour of their own.
  no_colour_elsewhere() {
    const css = read('kelvorn.css').replace(/\/\*[\s\S]*?\*\//g, '');
    assert.deepEqual(css.match(/#[0-9a-fA-F]{3,8}\b|\brgba?\(|\bhsla?\(/g), null, 'colours in kelvorn.css');
    const manifest = JSON.parse(read('manifest.webmanifest'));
    assert.ok(!('background_color' in manifest) && !('theme_color' in manifest), 'colours in the manifest');
  },

  // Each colour of the palette, by the property name the stylesheet knows it by.
  properties_by_name() {
    const properties = customProperties(palette);
    const expected = [
      ['--terminal-background', palette.terminal.background],
      ['--terminal-foreground', palette.terminal.foreground],
      ['--terminal-bright-red', palette.terminal.brightRed],
      ['--page-button-pressed', palette.page.buttonPressed],
      ['--page-focus', palette.page.focus],
    ];
    for (const [name, colour] of expected) assert.equal(properties[name], colour, name);
    const count = Object.keys(palette.terminal).length + Object.keys(palette.page).length;
    assert.equal(Object.keys(properties).length, count, 'one property a colour');
  },

  manifest_takes_the_background() {
    const painted = JSON.parse(paintedManifest(read('manifest.webmanifest'), palette));
    assert.equal(painted.background_color, palette.terminal.background);
    assert.equal(painted.theme_color, palette.terminal.background);
    assert.deepEqual({ ...painted, background_color: undefined, theme_color: undefined },
      { ...JSON.parse(read('manifest.webmanifest')), background_color: undefined, theme_color: undefined });
    assert.throws(() => paintedManifest('{ "theme_color": "#ffffff" }', palette), /theme_color/);
  },

  // The terminal's theme keeps every colour xterm.js takes.
  terminal_theme_whole() {
    const keys = ['background', 'foreground', 'black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan',
      'white'];
    const bright = keys.slice(2).map((key) => `bright${key[0].toUpperCase()}${key.slice(1)}`);
    assert.deepEqual(Object.keys(palette.terminal).sort(), [...keys, ...bright].sort());
  },

  // Palettes that are not one: each is refused, saying what is wrong.
  bad_palettes_refused() {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvorn-palette-'));
    try {
      const bad = [
        [{ ...palette, page: { ...palette.page, hint: '#b0b0b' } }, /page\.hint/],
        [{ ...palette, page: { ...palette.page, focus: '#5af' } }, /page\.focus/],
        [{ ...palette, terminal: { ...palette.terminal, brightRed: 'red' } }, /terminal\.brightRed/],
        [{ terminal: palette.terminal }, /"page"/],
      ];
      for (const [index, [content, error]] of bad.entries()) {
        const file = path.join(folder, `${index}.json`);
        fs.writeFileSync(file, JSON.stringify(content));
        assert.throws(() => readPalette(file), error);
      }
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },
};

let failed = 0;
for (const [name, run] of Object.entries(cases)) {
  try {
    run();
    console.log(`palette.${name}: passed`);
  } catch (error) {
    failed += 1;
    console.error(`palette.${name}: failed\n${error instanceof Error ? error.stack : String(error)}`);
  }
}
if (failed > 0) process.exit(1);
