// Checks that read the project's JavaScript before it runs, with the npm packages the web build
// installed (WEB_BUILD/npm):
//   node lint.js WEB_BUILD types     TypeScript's type check (tsc --noEmit, checkJs: tsconfig.json)
//   node lint.js WEB_BUILD style     ESLint's recommended rules (eslint.config.js)
//   node lint.js WEB_BUILD planted   the type check rejects a file planted with a type error
// Where the npm registry could not be reached, the check is skipped (77) with the reason.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const ROOT = path.resolve(__dirname, '../..');
const LINTED = ['src/web', 'tools/site', 'tests/web', 'bench/web'];
const PLANTED = path.join(ROOT, 'tests/lint/planted/number_given_a_string.js');

const [webBuild, check] = process.argv.slice(2);
if (!check) {
  console.error('usage: node lint.js WEB_BUILD types|style|planted');
  process.exit(2);
}
const modules = path.resolve(webBuild, 'npm/node_modules');
if (!fs.existsSync(path.join(modules, 'typescript'))) {
  const unreachable = path.join(webBuild, 'npm-unreachable.txt');
  if (fs.existsSync(unreachable)) {
    console.log(`skipped: ${fs.readFileSync(unreachable, 'utf8').trim()}`);
    process.exit(77);
  }
  console.error(`no npm packages in ${modules}: \`make web\` installs them (\`make test\` does so first)`);
  process.exit(1);
}

/** Runs a tool of the packages; its output goes to ours. @param {string} tool @param {string[]} args */
function run(tool, args, env = {}) {
  const result = spawnSync(process.execPath, [path.join(modules, tool), ...args],
    { cwd: ROOT, encoding: 'utf8', env: { ...process.env, ...env } });
  process.stdout.write(result.stdout);
  process.stderr.write(result.stderr);
  return { status: result.status, output: result.stdout + result.stderr };
}

// The project's tsconfig.json, with the packages' types found where the build installed them.
/** @param {object} chosen what to check, as tsconfig's "include" or "files" */
function typeCheck(chosen) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kelvorn-types-'));
  const config = path.join(folder, 'tsconfig.json');
  fs.writeFileSync(config, JSON.stringify({
    extends: path.join(ROOT, 'tsconfig.json'),
    compilerOptions: {
      paths: {
        // (Its package names its types, which a path to its folder does not find.)
        '@xterm/addon-webgl': [path.join(modules, '@xterm/addon-webgl/typings/addon-webgl.d.ts')],
        '*': [path.join(modules, '*'), path.join(modules, '@types/*')],
      },
      typeRoots: [path.join(modules, '@types')],
    },
    ...chosen,
  }));
  try {
    return run('typescript/bin/tsc', ['-p', config, '--pretty', 'false']);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

if (check === 'types') {
  process.exit(typeCheck({ include: LINTED.map((folder) => path.join(ROOT, folder)) }).status === 0 ? 0 : 1);
} else if (check === 'style') {
  const { status } = run('eslint/bin/eslint.js', [...LINTED, 'eslint.config.js'], { NODE_PATH: modules });
  process.exit(status === 0 ? 0 : 1);
} else if (check === 'planted') {
  const { status, output } = typeCheck({ files: [PLANTED], include: [] });
  const rejected = status !== 0 && output.includes("Type 'string' is not assignable to type 'number'");
  console.log(rejected ? 'the planted type error was found' : 'the type check let the planted type error through');
  process.exit(rejected ? 0 : 1);
} else {
  console.error(`no check named ${check}`);
  process.exit(2);
}
