// The loader gives a module exactly the imports it knows: a module that names any other fails to
// load, with the import's name, before any of its code runs. Tiny modules written here byte by
// byte name the imports; the site's own module must load, without the exports only tests call.
//   node module_imports.js SITE_MODULE.wasm   (the module the site ships, before its name is hashed)
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');

const { load } = require(path.join(__dirname, '../../src/web/kelvorn_module.js'));
const [siteModule] = process.argv.slice(2);

// WebAssembly's unsigned LEB128, its names and its sections.
function unsigned(value) {
  const bytes = [];
  do {
    const low = value & 0x7f;
    value >>>= 7;
    bytes.push(value === 0 ? low : low | 0x80);
  } while (value !== 0);
  return bytes;
}
const vector = (items) => [...unsigned(items.length), ...items.flat()];
const name = (text) => vector([...Buffer.from(text, 'utf8')]);
const section = (id, content) => [id, ...unsigned(content.length), ...content];

const FUNCTION = 0x00;
const MEMORY = 0x02;

// A module importing the functions named "module.name", each of type () -> (), with a memory and
// an empty _initialize, as a reactor has.
function moduleImporting(imports) {
  const noneToNone = [0x60, 0x00, 0x00];
  const imported = imports.map((full) => {
    const [from, field] = full.split('.');
    return [...name(from), ...name(field), FUNCTION, 0x00];
  });
  const emptyBody = vector([0x00, 0x0b]); // no locals, end
  return Uint8Array.from([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
    ...section(1, vector([noneToNone])),
    ...section(2, vector(imported)),
    ...section(3, vector([[0x00]])),
    ...section(5, vector([[0x00, 0x01]])),
    ...section(7, vector([[...name('_initialize'), FUNCTION, ...unsigned(imports.length)],
      [...name('memory'), MEMORY, 0x00]])),
    ...section(10, vector([emptyBody])),
  ]);
}

const missing = [
  { imports: ['wasi_snapshot_preview1.fd_read'], named: 'wasi_snapshot_preview1.fd_read' },
  { imports: ['wasi_snapshot_preview1.fd_write', 'wasi_snapshot_preview1.clock_time_get'],
    named: 'wasi_snapshot_preview1.clock_time_get' },
  { imports: ['env.now'], named: 'env.now' },
  // A name every object answers to is no import the loader gives.
  { imports: ['wasi_snapshot_preview1.toString'], named: 'wasi_snapshot_preview1.toString' },
];

(async () => {
  for (const { imports, named } of missing) {
    const bytes = moduleImporting(imports);
    assert.ok(WebAssembly.validate(bytes), `a valid module importing ${imports}`);
    await assert.rejects(load(bytes), {
      name: 'LinkError',
      message: `the module needs ${named}, which this page does not provide`,
    }, `a module importing ${imports}`);
  }
  const game = await load(fs.readFileSync(siteModule));
  assert.equal(typeof game.step, 'function');
  assert.equal(game.exports.kelvorn_seed, undefined, 'the site ships a test export');
  // What the page asks the loaded module instead of writing it down: a key's bytes, a paste's
  // opener.
  const keys = [['ArrowUp', '\x1b[A'], ['ArrowLeft', '\x1b[D'], ['p', 'p'], ['q', 'q'], ['P', ''],
    ['Enter', ''], ['Shift', ''], ['', '']];
  for (const [key, bytes] of keys) assert.equal(game.keyBytes(key), bytes, `the bytes of ${JSON.stringify(key)}`);
  assert.equal(game.pasteStart, '\x1b[200~');
  console.log(`module_imports: passed (${missing.length} missing imports refused, the site's module loads ` +
    'and gives its keys\' bytes)');
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
