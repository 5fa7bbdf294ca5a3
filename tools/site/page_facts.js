// The module's facts that the page needs before the module arrives: the screen the game is drawn
// for and the fonts the terminal draws in. The build asks the module and writes its answers into
// the page, on the screen's element, so that the page can make its terminal while the module is
// still on its way; once it is there, the page checks that it says the same.
//   node page_facts.js PAGE MODULE STAGED
// writes STAGED from PAGE (index.html), with MODULE's facts on its `<div id="screen">`.
'use strict';
const fs = require('fs');
const { load } = require('../../src/web/kelvorn_module.js');

const SCREEN_ELEMENT = '<div id="screen">';

/** @param {string} text */
const attribute = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/**
 * The page with the facts on its screen's element, which it must have exactly once.
 * @param {string} page
 * @param {{ screen: { columns: number, rows: number }, fontFamilies: string }} facts
 */
function withFacts(page, { screen, fontFamilies }) {
  const parts = page.split(SCREEN_ELEMENT);
  if (parts.length !== 2) throw new Error(`the page has ${parts.length - 1} ${SCREEN_ELEMENT}, not one`);
  return parts.join(`<div id="screen" data-columns="${screen.columns}" data-rows="${screen.rows}"` +
    ` data-fonts="${attribute(fontFamilies)}">`);
}

if (require.main === module) {
  const [pageFile, moduleFile, staged] = process.argv.slice(2);
  load(fs.readFileSync(moduleFile)).then((game) => {
    fs.writeFileSync(staged, withFacts(fs.readFileSync(pageFile, 'utf8'), game));
  }).catch((error) => {
    console.error(`page_facts.js: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  });
}

module.exports = { withFacts };
