// ESLint over the project's JavaScript: its recommended rules, so no unused variables and no
// undefined names, with the globals of where each file runs. The build's lint test runs it with
// the npm packages of the web build (tests/lint/).
'use strict';
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  js.configs.recommended,
  {
    // The tests' functions that run inside the page see the browser's globals too.
    files: ['tools/site/**/*.js', 'tests/web/**/*.js', 'bench/web/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['tests/web/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
  {
    // The page's modules, joined into its scripts by the build.
    files: ['src/web/page/**/*.js', 'src/web/xterm_*.js', 'bench/web/floor.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    files: ['src/web/offline.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    // The module's loader runs in the page and under node alike.
    files: ['src/web/kelvorn_module.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, module: 'readonly', require: 'readonly' } },
  },
  {
    files: ['src/web/service-worker.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
];
