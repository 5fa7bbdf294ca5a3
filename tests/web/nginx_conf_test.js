// The nginx configuration hosts copy (src/web/nginx/kelvorn.conf) says in nginx's words what
// tools/site/site.js says: the site's MIME types and charset, its page, the ending of a hashed
// name, how long browsers keep each file, and the headers every file goes out with, all added at
// the level of the host's server block, none inside a location (nginx would drop the host's own). Then the same checks on copies of the configuration
// with one thing changed, each of which they must refuse.
//   node nginx_conf_test.js
'use strict';
const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const site = require('../../tools/site/site.js');

const CONF = path.join(__dirname, '../../src/web/nginx/kelvorn.conf');

/** @typedef {{ name: string, args: string[], block: Directive[] | null }} Directive */

/**
 * A configuration as nginx reads it: its directives, each with its arguments (quotes taken off)
 * and the directives of its block, if it has one; comments left out.
 * @param {string} text
 * @returns {Directive[]}
 */
function parse(text) {
  const tokens = [...text.matchAll(/"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|#[^\n]*|([{};])|([^\s{};"'#]+)/g)]
    .filter((match) => !match[0].startsWith('#'))
    .map((match) => (match[3] ? { punctuation: match[3] }
      : { word: (match[1] ?? match[2] ?? match[4]).replace(/\\(["'\\])/g, '$1') }));
  let at = 0;
  /** @returns {Directive[]} */
  function directives() {
    /** @type {Directive[]} */
    const list = [];
    /** @type {string[]} */
    let words = [];
    while (at < tokens.length) {
      const token = tokens[at];
      at += 1;
      if (token.word !== undefined) {
        words.push(token.word);
      } else if (token.punctuation === ';') {
        list.push({ name: words[0], args: words.slice(1), block: null });
        words = [];
      } else if (token.punctuation === '{') {
        list.push({ name: words[0], args: words.slice(1), block: directives() });
        words = [];
      } else {
        assert.deepEqual(words, [], 'a directive without its ";"');
        return list;
      }
    }
    assert.deepEqual(words, [], 'a directive without its ";"');
    return list;
  }
  return directives();
}

/**
 * The one directive of this name among `list`.
 * @param {Directive[]} list
 * @param {string} name
 * @returns {Directive}
 */
function only(list, name) {
  const found = list.filter((directive) => directive.name === name);
  assert.equal(found.length, 1, `directives named ${name}`);
  return found[0];
}

/**
 * The headers the configuration adds, at its own level (the host's server block), by name in
 * lower case: the variable that gives each its value, and whether it goes with every status.
 * @param {Directive[]} conf
 * @returns {Map<string, { variable: string, always: boolean }>}
 */
function addedHeaders(conf) {
  const added = new Map();
  for (const directive of conf.filter((entry) => entry.name === 'add_header')) {
    const [name, value, ...rest] = directive.args;
    assert.ok(!added.has(name.toLowerCase()), `${name} added twice`);
    assert.match(value, /^\$\w+$/, `${name} is not a variable`);
    added.set(name.toLowerCase(), { variable: value.slice(1), always: rest.join(' ') === 'always' });
  }
  return added;
}

/**
 * The value a location sets a variable to.
 * @param {Directive} location
 * @param {string} variable
 * @returns {string}
 */
function setTo(location, variable) {
  const sets = (location.block || []).filter((directive) => directive.name === 'set' &&
    directive.args[0] === `$${variable}`);
  assert.equal(sets.length, 1, `$${variable} set in location ${location.args.join(' ')}`);
  return sets[0].args[1];
}

/**
 * The Cache-Control header a location has sent.
 * @param {Directive[]} conf
 * @param {Directive} location
 * @returns {string}
 */
function cacheControl(conf, location) {
  const header = addedHeaders(conf).get('cache-control');
  assert.ok(header, 'no Cache-Control header');
  return setTo(location, header.variable);
}

/**
 * Every directive inside this one's block, and inside their blocks in turn.
 * @param {Directive} directive
 * @returns {Directive[]}
 */
function inside(directive) {
  return (directive.block || []).flatMap((entry) => [entry, ...inside(entry)]);
}

// Names as the site has them, hashed or not.
const HASHED_NAMES = ['kelvorn.js', 'kelvorn.wasm', 'xterm.css', 'icon.svg', 'icon-192.png']
  .map((name) => site.hashedName(name, name));
const UNHASHED_NAMES = [...site.FIXED, 'kelvorn.js', 'kelvorn.wasm', 'kelvorn.0123456789.js.gz',
  'kelvorn.012345678.js', 'kelvorn.0123456789ab.js'];

/** @type {Record<string, (conf: Directive[]) => void>} */
const checks = {
  // Each extension's type, and nothing else: a types block replaces the host's.
  types(conf) {
    /** @type {Record<string, string>} */
    const types = {};
    for (const entry of only(conf, 'types').block || []) {
      for (const extension of entry.args) {
        assert.ok(!(extension in types), `.${extension} given twice`);
        types[extension] = entry.name;
      }
    }
    assert.deepEqual(types, Object.fromEntries(Object.entries(site.TYPES)
      .map(([extension, { type }]) => [extension, type])));
    assert.deepEqual(only(conf, 'default_type').args, [site.DEFAULT_TYPE]);
  },

  // Text in the site's charset: nginx adds it to text/html and to the types charset_types names.
  charset(conf) {
    assert.deepEqual(only(conf, 'charset').args, [site.CHARSET]);
    const text = Object.values(site.TYPES).filter((known) => known.text).map((known) => known.type);
    assert.deepEqual(new Set(['text/html', ...only(conf, 'charset_types').args]), new Set(text));
  },

  page(conf) {
    assert.deepEqual(only(conf, 'index').args, [site.PAGE]);
  },

  // The location of hashed files takes every hashed name and no other, and keeps them for good;
  // every other file is asked for again.
  locations(conf) {
    const locations = conf.filter((directive) => directive.name === 'location');
    const hashed = locations.filter((location) => location.args[0] === '~');
    assert.equal(hashed.length, 1, 'locations by regular expression');
    assert.equal(hashed[0].args[1], site.HASHED_ENDING, 'the hashed names\' location');
    const pattern = new RegExp(hashed[0].args[1]);
    for (const name of HASHED_NAMES) {
      assert.ok(pattern.test(name), `${name} is not taken as hashed`);
      assert.ok(site.HASHED_NAME.test(name), `${name} is not a hashed name`);
    }
    for (const name of UNHASHED_NAMES) {
      assert.ok(!pattern.test(name), `${name} is taken as hashed`);
      assert.ok(!site.HASHED_NAME.test(name), `${name} is a hashed name`);
    }
    assert.equal(cacheControl(conf, hashed[0]), site.CACHE_CONTROL.hashed);
    const rest = locations.filter((location) => location.args.length === 1 && location.args[0] === '/');
    assert.equal(rest.length, 1, 'location /');
    assert.equal(cacheControl(conf, rest[0]), site.CACHE_CONTROL.fixed);
  },

  // The site's headers, each from a variable that every location sets to the site's value, with
  // every status; Cache-Control only with the files that are there; no other header.
  headers(conf) {
    const added = addedHeaders(conf);
    const names = Object.keys(site.HEADERS).map((name) => name.toLowerCase());
    assert.deepEqual([...added.keys()].sort(), [...names, 'cache-control'].sort(), 'the headers added');
    assert.equal(added.get('cache-control')?.always, false, 'Cache-Control with every status');
    const locations = conf.filter((directive) => directive.name === 'location');
    assert.ok(locations.length > 0, 'no location');
    for (const [name, value] of Object.entries(site.HEADERS)) {
      const header = added.get(name.toLowerCase());
      assert.ok(header?.always, `${name} not with every status`);
      for (const location of locations) {
        assert.equal(setTo(location, header.variable), value, `${name} in location ${location.args.join(' ')}`);
      }
    }
  },

  // No add_header inside a block: nginx would drop every add_header of the host's server block,
  // and of this file, from the files that block serves.
  headers_at_server_level(conf) {
    for (const directive of conf) {
      const within = inside(directive).filter((entry) => entry.name === 'add_header');
      assert.deepEqual(within.map((entry) => entry.args[0]), [],
        `add_header inside ${directive.name} ${directive.args.join(' ')}`);
    }
  },
};

// Copies of the configuration that disagree with the site's facts: [what, text, changed text].
const DISAGREEING = [
  ['another type for the module', 'application/wasm          wasm;', 'application/octet-stream  wasm;'],
  ['a type missing', '    image/png                 png;\n', ''],
  ['a type more', '    image/png                 png;', '    image/png                 png;\n    image/gif gif;'],
  ['a text type without its charset', ' application/manifest+json image/svg+xml;', ' application/manifest+json;'],
  ['another charset', 'charset utf-8;', 'charset iso-8859-1;'],
  ['another page', 'index index.html;', 'index kelvorn.html;'],
  ['a longer hash', '{10}', '{12}'],
  ['hashed names kept for a day', 'max-age=31536000', 'max-age=86400'],
  ['the page kept', '"no-cache"', '"max-age=60"'],
  ['a header in a location', '    set $kelvorn_cache_control "no-cache";\n',
    '    set $kelvorn_cache_control "no-cache";\n    add_header X-Frame-Options DENY;\n'],
  ['a header in a nested block', '    set $kelvorn_cache_control "no-cache";\n',
    '    set $kelvorn_cache_control "no-cache";\n    if ($arg_frame) { add_header X-Frame-Options DENY; }\n'],
  ['the page without its policy', '"no-cache";\n    set $kelvorn_content_security_policy',
    '"no-cache";\n    set $kelvorn_policy'],
  ['a policy that lets scripts be made from text', "'wasm-unsafe-eval'", "'unsafe-eval'"],
  ['a policy that lets other sites frame the game', "frame-ancestors 'none'", "frame-ancestors *"],
  ['the policy only with success', '$kelvorn_content_security_policy always;', '$kelvorn_content_security_policy;'],
  ['a 404 kept for a year', '$kelvorn_cache_control;', '$kelvorn_cache_control always;'],
  ['type guessing', '"nosniff"', '""'],
  ['a Referer sent', '"no-referrer"', '"strict-origin-when-cross-origin"'],
  ['the camera allowed', 'camera=()', 'camera=(self)'],
  ['a header without its variable', 'add_header Referrer-Policy $kelvorn_referrer_policy always;',
    'add_header Referrer-Policy no-referrer always;'],
];

/**
 * The names of the checks that fail on this configuration, with their messages.
 * @param {string} text
 * @returns {string[]}
 */
function failures(text) {
  const conf = parse(text);
  return Object.entries(checks).flatMap(([name, check]) => {
    try {
      check(conf);
      return [];
    } catch (error) {
      return [`${name}: ${error instanceof Error ? error.message : String(error)}`];
    }
  });
}

const text = fs.readFileSync(CONF, 'utf8');
const found = failures(text);
for (const failure of found) console.error(`kelvorn.conf disagrees with tools/site/site.js: ${failure}`);
let failed = found.length > 0;
for (const [what, before, after] of DISAGREEING) {
  if (!text.includes(before)) {
    console.error(`cannot make "${what}": kelvorn.conf has no ${JSON.stringify(before)}`);
    failed = true;
  } else if (failures(text.split(before).join(after)).length === 0) {
    console.error(`a configuration with ${what} passes the checks`);
    failed = true;
  }
}
if (failed) process.exit(1);
console.log(`kelvorn.conf agrees with tools/site/site.js (${Object.keys(checks).join(', ')}); ` +
  `${DISAGREEING.length} disagreeing copies refused`);
