'use strict';

// The native JSON5 reader as a host sees it, checked against the json5 package on the
// JSON5 project's own test cases.

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const JSON5 = require('json5');
const { parseJson5 } = require('../../build/quorvel_test_addon.node');

const suiteDir = path.join(__dirname, '..', 'data', 'json5-tests');

// Valid JSON5 that our number rules refuse: a sign before 0x, a plus before Infinity.
const refusedByNumberRules = new Set([
  'negative-hexadecimal.json5',
  'negative-zero-hexadecimal.json5',
  'positive-hexadecimal.json5',
  'positive-zero-hexadecimal.json5',
  'positive-infinity.json5',
]);

function suiteCases() {
  const cases = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (/\.(json5?|js|txt)$/.test(entry.name)) cases.push(file);
    }
  };
  walk(suiteDir);
  return cases.sort();
}

// What json5's result looks like once it has passed through our rules: non-finite numbers
// are null, lone surrogates are U+FFFD, and -0 is 0 (the literal "-0" is an integer; the
// doubles that keep -0 are checked on their own below).
function underOurRules(value) {
  if (typeof value === 'number') {
    if (!Number.isFinite(value)) return null;
    return Object.is(value, -0) ? 0 : value;
  }
  if (typeof value === 'string') return value.toWellFormed();
  if (Array.isArray(value)) return value.map(underOurRules);
  if (value !== null && typeof value === 'object') {
    const out = {};
    for (const key of Object.keys(value)) out[key.toWellFormed()] = underOurRules(value[key]);
    return out;
  }
  return value;
}

test('the JSON5 test suite', async (t) => {
  const cases = suiteCases();
  assert.ok(cases.length > 70, `found only ${cases.length} cases in ${suiteDir}`);
  for (const file of cases) {
    const name = path.basename(file);
    const text = fs.readFileSync(file, 'utf8');
    const valid = /\.json5?$/.test(name) && !refusedByNumberRules.has(name);
    await t.test(path.relative(suiteDir, file), () => {
      if (valid) {
        assert.deepStrictEqual(underOurRules(parseJson5(text)), underOurRules(JSON5.parse(text)));
      } else {
        assert.throws(() => parseJson5(text), Error);
      }
    });
  }
});

test('number literals', async (t) => {
  const cases = [
    ['-0', 0],
    ['+7', 7],
    ['0xC8', 200],
    ['0xFFFFFFFF', 4294967295],
    ['-0.0', -0],
    ['-.0', -0],
    ['.5', 0.5],
    ['5.', 5],
    ['1e-400', 0],
    // Decimal integers beyond 2^53 round the same way a JavaScript number literal does.
    ['9007199254740993', 9007199254740992],
    ['9223372036854775807', 2 ** 63],
    ['-9223372036854775808', -9223372036854775808],
    ['NaN', null],
    ['-NaN', null],
    ['Infinity', null],
    ['-Infinity', null],
  ];
  for (const [text, expected] of cases) {
    await t.test(text, () => {
      const actual = parseJson5(text);
      assert.ok(Object.is(actual, expected), `${text} gave ${Object.is(actual, -0) ? '-0' : actual}`);
    });
  }
  for (const text of [
    '9223372036854775808',
    '-9223372036854775809',
    '0x100000000',
    '-0x1',
    '+0x1',
    '1e400',
    '+Infinity',
    '+NaN',
  ]) {
    await t.test(`${text} fails`, () => {
      assert.throws(() => parseJson5(`{ a: [1, ${text}] }`), Error);
    });
  }
});

test('objects come back with the last duplicate and their keys in byte order', () => {
  const value = parseJson5("{ targets: [1], name: 'x', targets: { b: true }, B: 0 }");
  assert.deepStrictEqual(value, { B: 0, name: 'x', targets: { b: true } });
  assert.deepStrictEqual(Object.keys(value), ['B', 'name', 'targets']);
});

test('a lone surrogate escape reads as U+FFFD', () => {
  assert.strictEqual(parseJson5("'a\\uD800b'"), 'a\uFFFDb');
  assert.strictEqual(parseJson5("'\\uD83C\\uDFBC'"), '\u{1F3BC}');
});

test('errors name the line and the column of the fault', () => {
  assert.throws(
    () => parseJson5('{\n  a: 1,\n  b: x\n}'),
    (error) => error instanceof Error && /\b3\b\D+\b6\b/.test(error.message),
  );
  assert.throws(() => parseJson5(''), Error);
  assert.throws(() => parseJson5('1 2'), Error);
  assert.throws(() => parseJson5('['.repeat(1001) + ']'.repeat(1001)), Error);
});

test('nesting up to the bound converts', () => {
  let value = parseJson5('['.repeat(1000) + ']'.repeat(1000));
  let depth = 0;
  while (Array.isArray(value)) {
    depth += 1;
    value = value[0];
  }
  assert.strictEqual(depth, 1000);
});

test('converted objects are plain data: own, writable, enumerable, configurable members', () => {
  const value = parseJson5("{ b: 1, a: [true, null, 'x'], c: { d: 'é' } }");
  for (const object of [value, value.c]) {
    assert.strictEqual(Object.getPrototypeOf(object), Object.prototype);
    assert.ok(Object.isExtensible(object));
    for (const key of Reflect.ownKeys(object)) {
      assert.deepStrictEqual(Object.getOwnPropertyDescriptor(object, key),
        { value: object[key], writable: true, enumerable: true, configurable: true }, key);
    }
  }
  assert.ok(Array.isArray(value.a));
  assert.strictEqual(Object.getPrototypeOf(value.a), Array.prototype);
  assert.deepStrictEqual(Reflect.ownKeys(value.a), ['0', '1', '2', 'length']);
  // A fresh object each time, also for equal texts.
  assert.notStrictEqual(parseJson5('{}'), parseJson5('{}'));
});

test('integer-like keys come first in numeric order, the rest in byte order', () => {
  const value = parseJson5('{ "b": 1, "10": 2, "a": 3, "2": 4, "01": 5, "-1": 6, "4294967295": 7, "4294967294": 8 }');
  assert.deepStrictEqual(Object.keys(value), ['2', '10', '4294967294', '-1', '01', '4294967295', 'a', 'b']);
  assert.deepStrictEqual(Object.values(value), [4, 2, 8, 6, 5, 7, 3, 1]);
});

test('a "__proto__" member is an own property and leaves the prototype alone', () => {
  const value = parseJson5('{ "__proto__": { "polluted": true }, "z": 1 }');
  assert.strictEqual(Object.getPrototypeOf(value), Object.prototype);
  assert.deepStrictEqual(Object.keys(value), ['__proto__', 'z']);
  assert.deepStrictEqual(Object.getOwnPropertyDescriptor(value, '__proto__'),
    { value: { polluted: true }, writable: true, enumerable: true, configurable: true });
  assert.strictEqual(({}).polluted, undefined);
  const nested = parseJson5('[{ "__proto__": null }]');
  assert.strictEqual(Object.getPrototypeOf(nested[0]), Object.prototype);
  assert.strictEqual(Object.getOwnPropertyDescriptor(nested[0], '__proto__').value, null);
});

test('strings convert alike whether ASCII, Latin-1, other planes or escaped', () => {
  const texts = ['', 'plain ascii', 'ü and é', 'ÿ\u0080', '文字', '\u{1F3BC}', 'a\u0000b', 'x'.repeat(5000),
    `${'y'.repeat(300)}é`, 'key\u2028'];
  for (const text of texts) {
    assert.strictEqual(parseJson5(JSON.stringify(text)), text);
    const object = parseJson5(JSON.stringify({ [text]: text }));
    assert.deepStrictEqual(Object.keys(object), [text]);
    assert.strictEqual(object[text], text);
  }
});

test('string arguments of any length and content arrive whole', () => {
  for (const text of ['', 'é', '\u{1F3BC}', 'a'.repeat(250) + '\u{1F3BC}'.repeat(3), 'b'.repeat(509) + '\u{1F3BC}',
    'c'.repeat(510) + 'é', 'd'.repeat(511) + '文', 'e'.repeat(100_000) + 'é', '\uD800 lone', 'z\uDC00']) {
    const expected = text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
    assert.strictEqual(parseJson5(JSON.stringify(expected)), expected);
    assert.strictEqual(parseJson5(`"${text}"`), expected);
  }
});
