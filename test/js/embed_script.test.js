'use strict';
// cmake/embed_script.cmake, which turns each of the add-on's scripts into the header the
// binary is built with: the text it embeds, its repeated blocks written out, and the errors
// it refuses a malformed script with.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const EMBED = path.join(__dirname, '..', '..', 'cmake', 'embed_script.cmake');

// Runs the embedding of `text` as `name`.js; gives its status, message, the expanded text
// and the bytes the header holds.
function embed(t, text, name = 'sample') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-embed-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const source = path.join(dir, `${name}.js`);
  const [expanded, header] = [path.join(dir, 'out.js'), path.join(dir, 'out.js.h')];
  fs.writeFileSync(source, text);
  const r = spawnSync('cmake', [`-DSOURCE=${source}`, `-DEXPANDED=${expanded}`, `-DHEADER=${header}`,
    '-P', EMBED], { encoding: 'utf8' });
  if (r.status !== 0) return { status: r.status, message: r.stderr };
  const headerText = fs.readFileSync(header, 'utf8');
  const array = /kText\[\] = \{([^}]*)\}/.exec(headerText)[1];
  const bytes = Buffer.from(array.split(',').map((b) => b.trim()).filter(Boolean).map(Number));
  return { status: 0, headerText, expanded: fs.readFileSync(expanded, 'utf8'), bytes };
}

test('the header holds the text byte for byte, and a NUL after it', (t) => {
  const text = "(function () {\n  return 'a;b\\\\ \"q\" ; Grüße 文件 𝒳';\n})\n";
  const r = embed(t, text, 'some_script');
  assert.equal(r.status, 0, r.message);
  assert.equal(r.expanded, text);
  assert.deepEqual(r.bytes, Buffer.concat([Buffer.from(text), Buffer.from([0])]));
  assert.match(r.headerText, /namespace quorvel::binding::js::some_script \{/);
  assert.match(r.headerText, /kSource\{kText, sizeof kText - 1\}/);
});

test('repeated blocks are written out, inner ones within outer ones', (t) => {
  const text = [
    '[',
    '  // @repeat 3',
    '  [',
    '    // @repeat 2',
    '    1;',
    '    // @end',
    '  ],',
    '  // @end',
    '  // @repeat 1',
    '  2,',
    '  // @end',
    ']',
    '',
  ].join('\n');
  const r = embed(t, text);
  assert.equal(r.status, 0, r.message);
  const inner = '    // repeated 2 times:\n    1;\n    1;\n    // (end of repeat)\n';
  const outer = `  [\n${inner}  ],\n`;
  assert.equal(r.expanded, `[\n  // repeated 3 times:\n${outer.repeat(3)}  // (end of repeat)\n` +
    '  // repeated 1 times:\n  2,\n  // (end of repeat)\n]\n');
  assert.deepEqual(r.bytes.subarray(0, -1), Buffer.from(r.expanded));
});

test('a malformed block is refused', async (t) => {
  const cases = [
    ['an end without a repeat', 'a\n// @end\n', /without `\/\/ @repeat`/],
    ['a repeat without an end', '// @repeat 2\na\n', /without `\/\/ @end`/],
    ['a count of 0', '// @repeat 0\na\n// @end\n', /positive count/],
    ['no count', '// @repeat x\na\n// @end\n', /positive count/],
  ];
  for (const [name, text, message] of cases) {
    await t.test(name, (t) => {
      const r = embed(t, text);
      assert.notEqual(r.status, 0);
      assert.match(r.message, message);
    });
  }
});
