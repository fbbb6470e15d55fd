'use strict';
// Memory a call needs goes back when it ends: after the references and the parsed value of a
// 15 MB element file are dropped, the process holds about what it held before, on the main
// thread and in workers that did the same and now idle.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { useTree, projectProfile, moduleProfile } = require('./helpers/fixture');

const CHILD = path.join(__dirname, 'helpers', 'memory_road.js');
// The sanitizer build's allocator keeps freed memory in quarantine, so its figures say
// nothing about the module's (scripts/test.js sets this for that pass).
const SANITIZED = process.env.QUORVEL_TEST_SANITIZED === '1';
// Under wine the engine's own freed memory stays resident (node reading and parsing the same
// file alone keeps tens of MiB there, the add-on's own buffers go back): the figures there
// are allowed what that JavaScript-only road keeps, measured alike.
const WINE = process.env.QUORVEL_TEST_EMULATOR === 'wine';

// An element file of about `bytes` bytes: string entries, with text beyond ASCII.
function elementFile(bytes) {
  const entries = [];
  let size = 0;
  for (let i = 0; size < bytes; i += 1) {
    const entry = `{"name":"entry_${i}","value":"Wert ${i} — ü文"}`;
    entries.push(entry);
    size += entry.length + 2;
  }
  return `{"string":[\n${entries.join(',\n')}\n]}\n`;
}

function workspace(t) {
  return useTree(t, {
    'app/build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'app/entry/build-profile.json5': moduleProfile(),
    'app/entry/src/main/resources/base/element/small.json': elementFile(2_000),
    'app/entry/src/main/resources/base/element/big.json': elementFile(15_000_000),
  });
}

function child(args, nodeFlags = []) {
  const r = spawnSync(process.execPath, ['--expose-gc', ...nodeFlags, CHILD, ...args], {
    encoding: 'utf8', timeout: 120_000, killSignal: 'SIGKILL',
  });
  assert.equal(r.status, 0, `${args.join(' ')}: ${r.signal ?? ''} ${r.stderr}`);
  return JSON.parse(r.stdout.trim().split('\n').pop());
}

test('memory', { skip: SANITIZED && 'the sanitizer allocator keeps freed memory' }, async (t) => {
  const tree = workspace(t);

  await t.test('the main thread gives back what a big file took', () => {
    const { before, after } = child(['main', tree.root], ['--max-semi-space-size=1']);
    const engine = WINE ? child(['main', tree.root, 'js'], ['--max-semi-space-size=1']) : null;
    const kept = engine ? Math.max(0, engine.after - engine.before) : 0;
    assert.ok(after <= before * 1.1 + 8 + kept,
      `${after.toFixed(1)} MiB after, ${before.toFixed(1)} MiB before, ${kept.toFixed(1)} MiB kept by the engine alone`);
  });

  await t.test('idle workers that took the road hold about what workers that only loaded it hold', () => {
    const loaded = child(['workers', tree.root, 'load']).resident;
    const worked = child(['workers', tree.root, 'work']).resident;
    const kept = WINE ? Math.max(0, child(['workers', tree.root, 'js']).resident - loaded) : 0;
    assert.ok(worked <= loaded + 4 * 8 + kept,
      `four workers: ${worked.toFixed(1)} MiB after the road, ${loaded.toFixed(1)} MiB loaded only, ${kept.toFixed(1)} MiB kept by the engine alone`);
  });
});
