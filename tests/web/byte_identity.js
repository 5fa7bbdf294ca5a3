// One game on two platforms: the native program plays scripted_run.txt and writes out every call
// it made with its result (scripted_run.cpp says how); this replays those calls through the tests'
// variant of the WebAssembly module under node (the page's own loader and WASI imports) and
// compares every result, each frame's bytes among them.
//   node byte_identity.js NATIVE_PROGRAM MODULE.wasm SCRIPT
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [nativeProgram, modulePath, scriptPath] = process.argv.slice(2);
if (!fs.existsSync(modulePath)) {
  console.error(`no module at ${modulePath}: \`make web-module\` builds it (\`make test\` does so first)`);
  process.exit(1);
}
const { load } = require(path.join(__dirname, '../../src/web/kelvorn_module.js'));

const bytes = (hex) => Buffer.from(hex, 'hex');

// Each call in the module's terms, returning what the native list records as its result.
function callsOf(game) {
  return {
    seed: ({ seed }) => game.seed(BigInt(seed)),
    start: ({ name, now }) => game.start(bytes(name), now),
    resize: ({ columns, rows }) => game.resize(columns, rows),
    feed: ({ bytes: typed, now }) => game.feed(bytes(typed), now),
    step: ({ now }) => game.step(now),
    render: () => Buffer.from(game.render() || []).toString('hex'),
    over: () => game.over(),
  };
}

function shown(frame, at) {
  return JSON.stringify(frame.subarray(Math.max(0, at - 40), at + 40).toString('utf8'));
}

// Where two results first differ, told in the terms of the call.
function difference(call, native, wasm) {
  if (call.call !== 'render') return `native ${native}, WebAssembly ${wasm}`;
  const [a, b] = [bytes(native), bytes(wasm)];
  let at = 0;
  while (at < a.length && at < b.length && a[at] === b[at]) at += 1;
  return `the frames differ at byte ${at} (native ${a.length} bytes, WebAssembly ${b.length})\n` +
    `  native:      ${shown(a, at)}\n  WebAssembly: ${shown(b, at)}`;
}

(async () => {
  const list = execFileSync(nativeProgram, [scriptPath], { maxBuffer: 1 << 28 }).toString('utf8');
  const calls = list.split('\n').filter((line) => line !== '').map((line) => JSON.parse(line));
  // The run must have shown what it claims to cover.
  const frames = Buffer.concat(calls.filter((c) => c.call === 'render').map((c) => bytes(c.result)));
  for (const text of ['Health', 'Game ended', 'Terminal needs to be at leas 120x43!']) {
    if (!frames.includes(text)) throw new Error(`the native run never shows "${text}"`);
  }

  const game = await load(fs.readFileSync(modulePath), (line) => process.stderr.write(`${line}\n`));
  const play = callsOf(game);
  calls.forEach((call, index) => {
    if (!play[call.call]) throw new Error(`no such call: ${JSON.stringify(call)}`);
    const result = play[call.call](call);
    if ('result' in call && result !== call.result) {
      throw new Error(`call ${index + 1} of ${calls.length}, ${JSON.stringify({ ...call, result: undefined })}: ` +
        difference(call, call.result, result));
    }
  });
  console.log(`identical: ${calls.length} calls, ${frames.length} bytes of frames`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
