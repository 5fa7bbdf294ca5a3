// The browser harness: the page played as players of every kind play it, in each engine of
// engines.js, one set of cases (cases_play.js, cases_screen.js, cases_touch.js, cases_reader.js,
// cases_loading.js, cases_storm.js).
//   node browser_test.js WEB_BUILD ENGINE[@RATIO] [CASE...]    (WEB_BUILD: the folder `make web` built)
//       one browser plays every case (or those named), each in fresh contexts; with @RATIO on a
//       display of RATIO device pixels to a CSS pixel, only the cases where the ratio counts.
//       Each case's result (passed, failed with the message, or skipped with the reason where the
//       engine cannot express it) is printed as web.ENGINE.CASE (web.ENGINE.RATIOx.CASE) and kept
//       in web.ENGINE[.RATIOx].json here; a failed case leaves its screenshot beside, as
//       web.ENGINE.CASE.png. Exits 0 once every case has a result, 77 where the site could not
//       be built for want of the npm registry (every case skipped with that reason).
//   node browser_test.js --list
//       the runs and their cases, a line each: ENGINE[@RATIO] RUN_TEST CASE (for CMake), where
//       RUN_TEST is web.ENGINE[.RATIOx]
//   node browser_test.js --result ENGINE[@RATIO] CASE
//       one case's kept result, printed; exits 0 passed, 1 failed or missing, 77 skipped (ctest)
'use strict';
const fs = require('fs');
const path = require('path');
const { serveSite } = require('./site_server.js');
const { ENGINES, launch } = require('./engines.js');
const {
  clockPrelude, gameFacts, hookModuleLoad, logModuleCalls, siteOrSkip, watchPicture,
} = require('./playing.js');
const { DESKTOP } = require('./checks.js');

const CASES = [
  ...require('./cases_play.js'),
  ...require('./cases_screen.js'),
  ...require('./cases_touch.js'),
  ...require('./cases_reader.js'),
  ...require('./cases_loading.js'),
  ...require('./cases_storm.js'),
];
// The other pixel ratio each engine plays the cases where the ratio counts at (ratios: true).
const OTHER_RATIO = 2;
const SKIPPED = 77;

// The runs: each engine at 1 with every case, and at OTHER_RATIO with those where the ratio counts.
function runs() {
  return ENGINES.flatMap((engine) => [
    { spec: engine, cases: CASES },
    { spec: `${engine}@${OTHER_RATIO}`, cases: CASES.filter((c) => /** @type {{ ratios?: boolean }} */ (c).ratios) },
  ]);
}

// A run's name, ENGINE[@RATIO] -> web.ENGINE or web.ENGINE.RATIOx.
function runName(spec) {
  const [engine, ratio] = spec.split('@');
  return ratio ? `web.${engine}.${ratio}x` : `web.${engine}`;
}
const resultsFile = (spec) => `${runName(spec)}.json`;

// ---- In the page --------------------------------------------------------------------------------

// Put first in every page: what goes wrong in it is kept in window.pageErrors.
function collectErrors() {
  window.pageErrors = [];
  const keep = (text) => window.pageErrors.push(text);
  window.addEventListener('error', (event) => {
    const target = /** @type {any} */ (event.target);
    keep(target === window ? event.message : `could not load ${target.src || target.href}`);
  }, true);
  window.addEventListener('unhandledrejection', (event) => keep(`unhandled rejection: ${event.reason}`));
  const consoleError = console.error;
  console.error = (...values) => {
    keep(values.join(' '));
    consoleError.apply(console, values);
  };
}

// ---- One run -----------------------------------------------------------------------------------

// The results of a run, kept in its file after each case: { CASE: { status, message, seconds } }.
function keeper(spec) {
  const results = {};
  const file = resultsFile(spec);
  fs.rmSync(file, { force: true });
  return {
    results,
    keep(name, result) {
      results[name] = result;
      fs.writeFileSync(`${file}.new`, JSON.stringify(results, null, 2));
      fs.renameSync(`${file}.new`, file);
    },
  };
}

// What a case is given (`t`), for one case of a run:
//   open({ device, query, prelude, replace, setup, address, clock, engine }) -> a page of the site
//       in a fresh context: `device` (checks.js, DESKTOP unless given) its viewport and whether it
//       has a touch screen; `query` added to the address; `prelude` more functions run before the
//       page's scripts and `replace` replies in place of files (site_server.js); `setup` given the
//       driver's own page before it loads; `address` a page to open in place of the site;
//       `clock` the page's timers and time on a fake clock (checks.js's clock); `engine` another
//       browser than the run's (launch). Every page it opens is closed when the case ends.
//   onWebglPages(where, check) -> check(open) on pages of its own, tried again (three tries at
//       most) only where a page lost its WebGL context: a loaded machine can take it away, and the
//       page then draws without WebGL, as it should. Any other failure fails at once.
//   launch(ratio) -> the run's engine in another browser, on a display of that pixel ratio
//   facts (playing.js's gameFacts), engine, pixelRatio, webBuild
function caseContext({ engine, server, webBuild, facts, clock, pages }) {
  const lost = new WeakMap();
  /**
   * @param {{ device?: typeof DESKTOP, query?: string, prelude?: any[], replace?: any[], setup?: Function,
   *   address?: string, clock?: boolean, engine?: any }} [options]
   */
  const open = async ({ device = DESKTOP, query = '', prelude = [], replace, setup, address, clock: onClock, engine: other } = {}) => {
    const preludes = [[collectErrors], ...(onClock ? [[clock]] : []), [hookModuleLoad], [logModuleCalls], [watchPicture], ...prelude];
    const url = address || server.visit({ prelude: preludes, replace }) + query;
    const page = await (other || engine).open(url, { viewport: device.viewport, touch: Boolean(device.touch), setup });
    pages.push(page);
    // The WebGL contexts a page lost, read before it closes.
    const close = page.close.bind(page);
    page.close = async () => {
      if (!page.closed) lost.set(page, await page.evaluate(() => window.webglContextsLost).catch(() => 0));
      await close();
    };
    return page;
  };
  const lostContexts = async (page) => (page.closed ? lost.get(page) || 0
    : await page.evaluate(() => window.webglContextsLost).catch(() => 0));
  const onWebglPages = async (where, check) => {
    for (let tries = 1; ; tries += 1) {
      const opened = [];
      let failed = false;
      try {
        return await check(async (options) => {
          const page = await open(options);
          opened.push(page);
          return page;
        });
      } catch (error) {
        let anyLost = false;
        for (const page of opened) anyLost = anyLost || (await lostContexts(page)) > 0;
        // Its pages stay open for the case's screenshot, and close when the case ends.
        failed = tries === 3 || !anyLost;
        if (failed) throw error;
        console.log(`  ${where}: try ${tries} of 3 failed where a page lost its WebGL context: ${error.message}`);
      } finally {
        if (!failed) for (const page of opened) await page.close();
      }
    }
  };
  const others = [];
  const launchAt = async (ratio) => {
    const other = await launch(engine.name, webBuild, { pixelRatio: ratio });
    others.push(other);
    return other;
  };
  return {
    t: { open, onWebglPages, launch: launchAt, facts, engine, pixelRatio: engine.pixelRatio, webBuild },
    // Closes every page the case opened, and every browser it launched.
    async end() {
      for (const page of pages) await page.close().catch(() => {});
      for (const other of others) await other.close().catch(() => {});
    },
  };
}

// Plays one case; its result.
async function playCase(setting, { name, needs = [], run }) {
  const lacking = needs.find((need) => setting.engine.lacks[need]);
  if (lacking) return { status: 'skipped', message: `${setting.engine.name} cannot: ${setting.engine.lacks[lacking]}` };
  const pages = [];
  const { t, end } = caseContext({ ...setting, pages });
  const picture = `${setting.run}.${name}.png`;
  fs.rmSync(picture, { force: true });
  try {
    await run(t);
    return { status: 'passed' };
  } catch (error) {
    const last = pages.filter((page) => !page.closed).pop();
    if (last) {
      await last.screenshot().then((png) => fs.writeFileSync(picture, png),
        (reason) => console.log(`(no screenshot: ${reason.message})`));
    }
    return { status: 'failed', message: String(error.stack || error) };
  } finally {
    await end();
  }
}

/** @param {string} test @param {{ status: string, message?: string, seconds: number }} result */
function printResult(test, { status, message, seconds }) {
  const took = seconds === undefined ? '' : ` (${seconds.toFixed(1)} s)`;
  const words = { passed: 'passed', failed: 'FAILED', skipped: 'skipped' }[status];
  console.log(`${test}: ${words}${took}${message ? `: ${message}` : ''}`);
}

async function playRun(webBuild, spec, chosen) {
  const [engineName, ratio = '1'] = spec.split('@');
  const run = runName(spec);
  const planned = runs().find((r) => r.spec === spec);
  if (!planned) throw new Error(`no run "${spec}"; the runs: ${runs().map((r) => r.spec).join(' ')}`);
  const cases = chosen.length ? chosen.map((name) => {
    const found = planned.cases.find((c) => c.name === name);
    if (!found) throw new Error(`no case "${name}" in ${run}; its cases: ${planned.cases.map((c) => c.name).join(' ')}`);
    return found;
  }) : planned.cases;
  const { keep, results } = keeper(spec);
  const { site, skipped } = siteOrSkip(webBuild);
  if (skipped) {
    for (const { name } of cases) keep(name, { status: 'skipped', message: skipped });
    console.log(`${run}: skipped: ${skipped}`);
    return SKIPPED;
  }
  const started = Date.now();
  const seconds = (since) => (Date.now() - since) / 1000;
  const facts = await gameFacts(webBuild);
  const server = await serveSite(site);
  let engine;
  try {
    engine = await launch(engineName, webBuild, { pixelRatio: Number(ratio) });
  } catch (error) {
    for (const { name } of cases) keep(name, { status: 'failed', message: `the browser did not start: ${error.stack}` });
    await server.close();
    throw error;
  }
  console.log(`${run}: the browser started in ${seconds(started).toFixed(1)} s`);
  const setting = { engine, server, webBuild, facts, clock: clockPrelude(webBuild), run };
  try {
    for (const c of cases) {
      const caseStarted = Date.now();
      /** @type {{ status: string, message?: string, seconds: number }} */
      const result = { ...(await playCase(setting, c)), seconds: seconds(caseStarted) };
      keep(c.name, result);
      printResult(`${run}.${c.name}`, result);
    }
  } finally {
    await engine.close();
    await server.close();
  }
  const count = (status) => Object.values(results).filter((result) => result.status === status).length;
  console.log(`${run}: ${count('passed')} passed, ${count('failed')} failed, ${count('skipped')} skipped` +
    ` in ${seconds(started).toFixed(1)} s`);
  return 0;
}

// One case's kept result, printed; the exit status that tells ctest.
function report(spec, name) {
  const test = `${runName(spec)}.${name}`;
  let results = {};
  try {
    results = JSON.parse(fs.readFileSync(resultsFile(spec), 'utf8'));
  } catch (error) {
    console.log(`${test}: FAILED: no results from ${runName(spec)} (${error.message}); its output says why`);
    return 1;
  }
  const result = results[name];
  if (!result) {
    console.log(`${test}: FAILED: ${runName(spec)} kept no result for it; its output says why`);
    return 1;
  }
  printResult(test, result);
  return { passed: 0, skipped: SKIPPED }[result.status] ?? 1;
}

(async () => {
  const [first, ...rest] = process.argv.slice(2);
  if (first === '--list') {
    for (const { spec, cases } of runs()) for (const { name } of cases) console.log(`${spec} ${runName(spec)} ${name}`);
  } else if (first === '--result') {
    process.exitCode = report(rest[0], rest[1]);
  } else {
    const [spec, ...chosen] = rest;
    process.exitCode = await playRun(path.resolve(first), spec, chosen);
  }
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
