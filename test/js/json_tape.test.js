'use strict';

// JSON5 text read straight into the tape must give the tape that walking the parsed tree
// gives: the same key order (sorted, the last of a duplicate key kept), the same texts at the
// same pool offsets, the same shape and key numbering, and the same errors.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const addon = require('../../build/quorvel_test_addon.node');

const suiteDir = path.join(__dirname, '..', 'data', 'json5-tests');

function suiteFiles() {
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (/\.(json5?|js|txt)$/.test(entry.name)) files.push(file);
    }
  };
  walk(suiteDir);
  return files.sort();
}

function assertSameTapes(text, label) {
  const { tree, stream } = addon.json5Tapes(text);
  assert.deepStrictEqual(stream, tree, `${label}: ${JSON.stringify(text).slice(0, 200)}`);
  return tree;
}

// A small deterministic generator, so that a failure names a seed that reproduces it.
function random(seed) {
  let state = seed >>> 0 || 1;
  return (n) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % n;
  };
}

const KEYS = ['a', 'b', 'name', 'value', 'ü', '文', 'z\\u0061', '"q"', "'s'", '$x', '', '0', '__proto__'];
const TEXTS = ["'x'", '"é文"', '"\\u{1F3BC}"'.replace('\\u{1F3BC}', '\u{1F3BC}'), '"a\\nb"', "'\\x41'", '""', '"\\ud800"'];
const SCALARS = ['null', 'true', 'false', '1', '-0', '0x1F', '2.5e-3', '1e-400', 'NaN', '-Infinity'];

// A JSON5 document whose objects often have unsorted and repeated keys, holding texts of
// both pools and numbers, nested so that reordering moves whole subtrees.
function documentFrom(pick, depth = 0) {
  const roll = pick(10);
  if (depth > 4 || roll < 3) {
    return pick(2) ? TEXTS[pick(TEXTS.length)] : SCALARS[pick(SCALARS.length)];
  }
  const count = pick(6);
  const parts = [];
  for (let i = 0; i < count; ++i) {
    const value = documentFrom(pick, depth + 1);
    if (roll < 6) {
      parts.push(value);
    } else {
      const key = KEYS[pick(KEYS.length)];
      const quoted = /^[a-z$_]\w*$/i.test(key) && pick(2) ? key : JSON.stringify(key);
      parts.push(`${quoted}: ${value}`);
    }
  }
  const [open, close] = roll < 6 ? ['[', ']'] : ['{', '}'];
  return `${open}${parts.join(pick(2) ? ', ' : ',\n  // c\n ')}${count > 0 && !pick(3) ? ',' : ''}${close}`;
}

test('the tapes agree on every file of the JSON5 test suite', () => {
  const files = suiteFiles();
  assert.ok(files.length > 0);
  for (const file of files) assertSameTapes(fs.readFileSync(file, 'utf8'), path.relative(suiteDir, file));
});

test('the tapes agree where members must be reordered or dropped', () => {
  const cases = [
    ['sorted and unique', '{a: 1, b: "x", c: [true]}'],
    ['reversed', '{c: "3", b: "é", a: 1}'],
    ['a duplicate dropping texts of both pools', '{a: "drop", b: "文", a: "keep", b: "ü"}'],
    ['a duplicate dropping a subtree', '{k: {z: "1", y: ["é", 2]}, j: 0, k: {x: 3}}'],
    ['unsorted inside unsorted', '{z: {d: "4", c: "é3"}, a: [{y: 1, x: "2"}], m: null}'],
    ['byte order, not code units', '{"\u{1F3BC}": 1, "\uFFFF": 2, "é": 3, "Z": 4, "a": 5}'],
    ['keys that read the same', '{"a": 1, \'a\': 2, \\u0061: 3, a: 4}'],
    ['an empty key and an empty object', '{"": {}, " ": [], "": {b: 1, a: 2}}'],
    ['one shape in many orders', '[{a: 1, b: 2}, {b: 3, a: 4}, {a: 5, b: 6, a: 7}]'],
    ['shapes that cut short or extend the one before', '[{a: 1, b: 2}, {a: 3}, {a: 4, b: 5, c: 6}, {ab: 7}, {}, {}, {a: 8}]'],
    ['a scalar alone', '"only"'],
    ['a number alone', '-0.5'],
  ];
  for (const [label, text] of cases) assertSameTapes(text, label);
});

test('the tapes agree on generated documents, and once their shapes are registered', () => {
  for (let seed = 1; seed <= 400; ++seed) {
    const text = documentFrom(random(seed));
    assert.strictEqual(assertSameTapes(text, `seed ${seed}`).error, undefined, text);
    // Decoding enters the shapes in the registry; the next tapes number from there.
    addon.parseJson5(text);
    assertSameTapes(text, `seed ${seed}, registered`);
  }
});

test('the tapes agree after the shape registry starts over', () => {
  const many = `[${Array.from({ length: 17_000 }, (_, i) => `{k${i}: ${i}}`).join(',')}]`;
  addon.parseJson5(many);
  const text = '{b: {d: 1, c: "é"}, a: [{k1: 1}, {k16999: 2}]}';
  const tape = assertSameTapes(text, 'past the bound');
  assert.strictEqual(tape.firstShape, 0);
});

test('the decoder keeps the templates of at most 4,096 shapes whose keys take 256 KiB', () => {
  const shapes = (n) => `[${Array.from({ length: n }, (_, i) => `{s${i}: 0}`).join(',')}]`;
  const keys = (n, length) => `{${Array.from({ length: n }, (_, i) => `${'k'.repeat(length - 6)}${String(i).padStart(6, '0')}: 0`).join(',')}}`;
  // The registry's size; the result of the call enters shapes of its own after.
  const kept = () => addon.json5Tapes('{}').tree.firstShape;
  // [document, shapes kept after it, from an empty registry]; a signature takes 4 bytes and
  // the key's own per member. A document past the bound empties the registry.
  const cases = [
    [shapes(4096), 4096],
    [shapes(4097), 0],
    [keys(1, 256 * 1024 - 4), 1],
    [keys(1, 256 * 1024 - 3), 0],
    [keys(20_000, 16), 0],
  ];
  for (const [document, expected] of cases) {
    addon.parseJson5(shapes(5000));
    addon.parseJson5(document);
    assert.strictEqual(kept(), expected, document.slice(0, 40));
  }
  // Within the bound, a later document adds to what is kept.
  addon.parseJson5(shapes(5000));
  addon.parseJson5(shapes(100));
  addon.parseJson5('[{a: 1}, {s1: 2}]');
  assert.strictEqual(kept(), 101);
});

test('broken documents give both readers the same error', () => {
  const cases = [
    ['{a: 1,, b: 2}'], ['{a: "x", b: [1, 2}'], ['[{b: 1, a: "é"}, {'], ['{"a" 1}'], ['[0x]'], ['[1e400]'],
    ['{a: 1} x'], ['"\u2028abc'], ['{\u00e9\u0301: 1, 1a: 2}'], ['/* open'],
    ['['.repeat(1001) + ']'.repeat(1001)],
  ];
  for (const [text] of cases) {
    const tape = assertSameTapes(text, 'broken');
    assert.ok(tape.error, text);
  }
  // Mutations of generated documents: cut short, a character dropped, a stray one added.
  for (let seed = 1; seed <= 300; ++seed) {
    const pick = random(seed * 7919);
    const text = documentFrom(pick);
    const at = pick(text.length + 1);
    const stray = ['}', ']', ',', ':', '"', '/', '\\', 'x', '0', '\u2028'][pick(10)];
    for (const mutated of [text.slice(0, at), text.slice(0, at) + text.slice(at + 1),
      text.slice(0, at) + stray + text.slice(at)]) {
      assertSameTapes(mutated, `seed ${seed} mutated at ${at}`);
    }
  }
});
