'use strict';
// `npm run build` on a machine that lacks tools names each one with its Debian package, in
// one line, and stops before running anything; on this machine it finds nothing missing.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { REPO, tempDir, run } = require('./helpers/consumer');
const { missingTools } = require('../../scripts/build');

// A PATH folder with node and the named stand-ins, each a shell script with the given body.
function fakeBin(t, tools) {
  const bin = path.join(tempDir(t, 'quorvel-tools-'), 'bin');
  fs.mkdirSync(bin);
  fs.symlinkSync(process.execPath, path.join(bin, 'node'));
  for (const [name, body] of Object.entries(tools)) {
    fs.writeFileSync(path.join(bin, name), `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  }
  return bin;
}

test('each missing tool is one line naming its Debian package, and nothing is built', async (t) => {
  const ran = path.join(tempDir(t, 'quorvel-ran-'), 'cmake');
  const present = { cmake: `touch '${ran}'`, make: 'exit 0', cc: 'exit 0', 'c++': 'exit 0' };
  const cases = [
    { name: 'nothing but node', tools: {}, lines: [/^ {2}cmake: .*apt-get install cmake\)$/, /^ {2}make: .*apt-get install make\)$/,
      /^ {2}a C\+\+20 compiler: c\+\+ not found .*apt-get install g\+\+\)$/, /^ {2}a C compiler: .*apt-get install gcc\)$/] },
    { name: 'a compiler older than C++20', tools: { ...present, 'c++': 'exit 1' },
      lines: [/^ {2}a C\+\+20 compiler: c\+\+ does not compile C\+\+20 .*apt-get install g\+\+/] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const bin = fakeBin(t, c.tools);
      const r = run(path.join(bin, 'node'), [path.join(REPO, 'scripts', 'build.js')], { cwd: REPO, env: { PATH: bin, HOME: process.env.HOME } });
      assert.equal(r.status, 1, r.stderr);
      const lines = r.stderr.trimEnd().split('\n');
      assert.equal(lines[0], 'Building quorvel needs what is missing here:');
      for (const line of c.lines) assert.ok(lines.some((l) => line.test(l)), `${line} in:\n${r.stderr}`);
      const extra = lines.slice(1, -1).filter((l) => !c.lines.some((line) => line.test(l)));
      assert.deepEqual(extra, []);
      assert.doesNotMatch(r.stderr, /^\s+at /m, 'a stack trace');
      assert.equal(fs.existsSync(ran), false, 'cmake was run');
    });
  }
});

test('on this machine nothing is missing', () => {
  assert.deepEqual(missingTools({ tests: true }), []);
});
