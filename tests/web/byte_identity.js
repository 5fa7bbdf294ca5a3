// One game on two platforms: plays scripted_run.txt through the WebAssembly module under node (the
// page's own loader and WASI imports) and compares every byte with the native program's run of the
// same script. The script's language is scripted_run.cpp's.
//   node byte_identity.js NATIVE_PROGRAM MODULE.wasm SCRIPT
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const [nativeProgram, modulePath, scriptPath] = process.argv.slice(2);
if (!fs.existsSync(modulePath)) {
  console.error(`no module at ${modulePath}: \`make web\` builds it (\`make test\` does so first)`);
  process.exit(1);
}
const { load } = require(path.join(__dirname, '../../src/web/kelvorn_module.js'));

function unescape(text) {
  const bytes = [];
  for (let i = 0; i < text.length; i += 1) {
    if (text[i] !== '\\' || i + 1 === text.length) {
      bytes.push(...Buffer.from(text[i], 'utf8'));
    } else if (text[i + 1] === 'e') {
      bytes.push(0x1b);
      i += 1;
    } else if (text[i + 1] === 'x' && i + 3 < text.length) {
      bytes.push(parseInt(text.slice(i + 2, i + 4), 16));
      i += 3;
    } else {
      bytes.push(...Buffer.from(text[i + 1], 'utf8'));
      i += 1;
    }
  }
  return Uint8Array.from(bytes);
}

async function playInWebAssembly(script) {
  const game = await load(fs.readFileSync(modulePath), (line) => process.stderr.write(`${line}\n`));
  const frames = [];
  let name = '';
  const draw = () => {
    const bytes = game.render();
    if (bytes) frames.push(Buffer.from(bytes));
  };
  const step = (ms) => {
    if (game.step(ms)) draw();
  };
  for (const line of script.split('\n')) {
    const words = line.trim().split(/\s+/);
    const command = words[0];
    if (!command || command.startsWith('#')) continue;
    const number = (i) => Number(words[i]);
    switch (command) {
      case 'seed':
        game.seed(BigInt(words[1]));
        break;
      case 'name':
        name = new TextDecoder().decode(unescape(line.trim().slice('name'.length).trim()));
        break;
      case 'size':
        game.resize(number(1), number(2));
        break;
      case 'start':
        game.start(name, number(1));
        step(number(1));
        break;
      case 'key':
        game.feed(unescape(words[2]), number(1));
        step(number(1));
        break;
      case 'resize':
        game.resize(number(2), number(3));
        step(number(1));
        break;
      case 'run': {
        let now = number(1);
        while (!game.over()) {
          now = Math.max(now, Math.ceil(game.deadline()));
          if (now > number(2)) break;
          if (!game.step(now)) {
            now += 1;
            continue;
          }
          draw();
        }
        break;
      }
      default:
        throw new Error(`unknown command: ${line}`);
    }
  }
  if (!game.over()) throw new Error('the WebAssembly run did not end with the last q');
  return Buffer.concat(frames);
}

function shown(bytes) {
  return JSON.stringify(bytes.toString('utf8'));
}

(async () => {
  const script = fs.readFileSync(scriptPath, 'utf8');
  const native = execFileSync(nativeProgram, [scriptPath], { maxBuffer: 1 << 28 });
  const wasm = await playInWebAssembly(script);
  // The run must have shown what it claims to cover.
  for (const text of ['Health', 'Game ended', 'Terminal needs to be at leas 120x43!']) {
    if (!native.includes(text)) throw new Error(`the native run never shows "${text}"`);
  }
  if (Buffer.compare(native, wasm) !== 0) {
    let at = 0;
    while (at < native.length && at < wasm.length && native[at] === wasm[at]) at += 1;
    console.error(`the runs differ at byte ${at} (native ${native.length} bytes, WebAssembly ${wasm.length})`);
    console.error(`native:      ${shown(native.subarray(Math.max(0, at - 40), at + 40))}`);
    console.error(`WebAssembly: ${shown(wasm.subarray(Math.max(0, at - 40), at + 40))}`);
    process.exit(1);
  }
  console.log(`identical: ${native.length} bytes`);
})().catch((error) => {
  console.error(error.stack || String(error));
  process.exit(1);
});
