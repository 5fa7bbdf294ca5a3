// Makes the page into one file that plays opened from disk, with no server and no network: the
// staged page (STAGE, as tools/site/publish.js takes it) with its stylesheets, its scripts, its
// icon and the module inside it.
//   node one_file.js STAGE OUT.html
// The scripts, deferred in the page, run in the same order at the end of the body instead; the
// module comes as base64 in the element the page's script looks for (src/web/page/boot.js). The
// page carries its own Content-Security-Policy, in a <meta> element before anything it governs:
// the site's policy for a page from disk (tools/site/site.js), which takes the scripts by the
// SHA-256 of their text.
'use strict';
const fs = require('fs');
const path = require('path');
const site = require('./site.js');

const MODULE_TYPE = site.TYPES.wasm.type;
const MODULE_ELEMENT = `<script id="${site.MODULE_ELEMENT_ID}" type="${MODULE_TYPE};base64">`;
// What only a page from a host uses: the manifest, and the script that registers the service
// worker for offline play.
const HOSTED_ONLY = new Set(site.HOSTED_ONLY);

/**
 * @param {string} tag
 * @returns {Record<string, string>}
 */
function attributes(tag) {
  return Object.fromEntries([...tag.matchAll(/([a-z-]+)="([^"]*)"/g)].map((match) => match.slice(1)));
}

// Text made safe to stand inside a <script> element: nothing in it closes the element or opens
// a comment the HTML parser would honour. Both forms mean the same inside a script's strings,
// regular expressions and comments, the only places they can stand. The source map is not there.
/**
 * @param {string} text
 * @returns {string}
 */
function scriptText(text) {
  return text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--')
    .replace(/^\/\/# sourceMappingURL=.*$/m, '');
}

/**
 * @param {string} text
 * @param {string} name
 * @returns {string}
 */
function styleText(text, name) {
  if (/<\/style/i.test(text)) throw new Error(`${name} holds "</style"`);
  return text;
}

/**
 * The staged page in STAGE with everything it names inside it.
 * @param {string} stage
 * @returns {string}
 */
function oneFile(stage) {
  /** @param {string} name */
  const read = (name) => fs.readFileSync(path.join(stage, name));
  /** @type {{ text: string, element: string }[]} */
  const scripts = [];
  let html = read(site.PAGE).toString('utf8');
  html = html.replace(/<link\b[^>]*>\n?/g, (tag) => {
    const { rel, href, type } = attributes(tag);
    if (HOSTED_ONLY.has(href)) return '';
    if (rel === 'stylesheet') return `<style>\n${styleText(read(href).toString('utf8'), href)}</style>\n`;
    if (rel === 'preload' && type === MODULE_TYPE) {
      return `${MODULE_ELEMENT}\n${read(href).toString('base64')}\n</script>\n`;
    }
    if (rel === 'icon') return tag.replace(`"${href}"`, () => `"data:${type};base64,${read(href).toString('base64')}"`);
    throw new Error(`no way to put this inside the page: ${tag.trim()}`);
  });
  html = html.replace(/<script\b[^>]*\bsrc="([^"]*)"[^>]*><\/script>\n?/g, (tag, src) => {
    if (!HOSTED_ONLY.has(src)) {
      const text = `\n${scriptText(read(src).toString('utf8'))}`;
      scripts.push({ text, element: `<script>${text}</script>\n` });
    }
    return '';
  });
  const left = /\b(?:src|href)="(?!data:)[^"]*"/.exec(html);
  if (left) throw new Error(`the page still names a file: ${left[0]}`);
  const policy = { ...site.ONE_FILE_POLICY };
  policy['script-src'] = [...policy['script-src'], ...scripts.map((script) => site.scriptHashSource(script.text))];
  const meta = `<meta http-equiv="Content-Security-Policy" content="${site.policyText(policy)}">\n`;
  const charset = /<meta charset="[^"]*">\n/.exec(html);
  if (!charset || /<(?:script|style|link)\b/.test(html.slice(0, charset.index))) {
    throw new Error('the page has no <meta charset> before its scripts and styles for the policy to follow');
  }
  const at = charset.index + charset[0].length;
  // (Functions, so that nothing in the scripts is taken for a replacement pattern like $&.)
  return `${html.slice(0, at)}${meta}${html.slice(at)}`
    .replace('</body>', () => `${scripts.map((script) => script.element).join('')}</body>`);
}

const [stage, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node one_file.js STAGE OUT.html');
  process.exit(2);
}
fs.writeFileSync(out, oneFile(stage));
