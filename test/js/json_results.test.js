'use strict';

// JSON results as plain data whatever the host has done to the built-in prototypes: every
// member an own, writable, enumerable, configurable data property, no setter of the host
// run, no prototype changed. Each case runs in a child process, since some cannot be undone.

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { ProjectDetector, Project } = require('../..');
const { useTree } = require('./helpers/fixture');

const addon = path.join(__dirname, '..', '..', 'build', 'quorvel_test_addon.node');

const DOCUMENT = `{
  name: 'n', value: [1, 'x', { toString: 2, __proto__: 3, '0': 'zero', get: 'g' }, [[]], {}],
  long: [0, 1, 2, 3, 4, 5, 6, 7, 8, [9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19]],
  __proto__: { a: 1 }, '': -0, 'ü文': '\u{1F3BC}', '10': 0x10, '2': null, constructor: true,
}`;

// Each setup runs after the add-on is loaded; it records in `calls` whatever it intercepts.
const SETUPS = [
  ['nothing', ''],
  ['a setter on Object.prototype', `Object.defineProperty(Object.prototype, 'name',
     { set(v) { calls.push('name=' + v); }, configurable: true });`],
  ['an index setter on Object.prototype', `Object.defineProperty(Object.prototype, '0',
     { set(v) { calls.push('0=' + v); }, configurable: true });`],
  ['an index setter on Array.prototype', `for (const i of ['0', '1', '2']) Object.defineProperty(
     Array.prototype, i, { set(v) { calls.push('[' + i + ']'); }, configurable: true });`],
  ['a frozen Object.prototype', 'Object.freeze(Object.prototype);'],
  ['iteration and length hooks on the prototypes', `const hook = (p, k) => Object.defineProperty(p, k, {
       get() { calls.push('get ' + String(k)); }, set() { calls.push('set ' + String(k)); },
       configurable: true });
     hook(Object.prototype, 'length'); hook(Object.prototype, '4'); hook(Array.prototype, '4');
     hook(Object.prototype, Symbol.iterator); hook(Array.prototype, Symbol.iterator);`],
  ['a read-only member of Object.prototype', `Object.defineProperty(Object.prototype, 'value',
     { value: 0, writable: false });`],
  ['descriptor fields inherited from Object.prototype', `Object.defineProperty(Object.prototype,
     'get', { get() { calls.push('get'); }, configurable: true });
     Object.prototype.writable = false;`],
  ['a proxy behind Array.prototype', `Object.setPrototypeOf(Array.prototype, new Proxy(
     Object.prototype, { set() { calls.push('proxy set'); return true; },
     defineProperty() { calls.push('proxy define'); return true; } }));`],
  ['replaced globals and a setter', `Object.defineProperty = () => calls.push('defineProperty');
     String.prototype.slice = () => calls.push('slice');
     Function.prototype.call = () => calls.push('call');
     globalThis.Array = function () { calls.push('Array'); return []; };
     Object.defineProperty(Object.prototype, 'n', { set() { calls.push('n='); } });`],
];

function describeInChild(setup) {
  const script = `'use strict';
    const { parseJson5 } = require(${JSON.stringify(addon)});
    const { getOwnPropertyDescriptor, getPrototypeOf, is } = Object;
    const ObjectPrototype = Object.prototype, ArrayPrototype = Array.prototype;
    const ownKeys = Reflect.ownKeys, isArray = Array.isArray, stringify = JSON.stringify;
    const { writeSync } = require('node:fs');
    // Only what happens during the parse counts: the runtime's own code may meet the setups.
    let parsing = false;
    const seen = new Map();
    const calls = { push: (what) => { if (parsing) seen.set(seen.size, what); } };
    ${setup}
    parsing = true;
    const value = parseJson5(${JSON.stringify(DOCUMENT)});
    parsing = false;
    const describe = (v) => typeof v !== 'object' || v === null ? [typeof v, is(v, -0) ? '-0' : v]
      : [isArray(v) ? 'array' : getPrototypeOf(v) === ObjectPrototype ? 'object' : 'other',
         getPrototypeOf(v) === (isArray(v) ? ArrayPrototype : ObjectPrototype),
         ownKeys(v).map((k) => { const d = getOwnPropertyDescriptor(v, k);
           return [k, d.writable, d.enumerable, d.configurable, describe(d.value)]; })];
    writeSync(1, stringify({ calls: [...seen.values()], value: describe(value) }));`;
  const run = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 30000 });
  assert.strictEqual(run.status, 0, run.stderr);
  return JSON.parse(run.stdout);
}

test('JSON results are plain own data whatever the prototypes hold', async (t) => {
  const expected = describeInChild('');
  assert.deepStrictEqual(expected.value[2].map((m) => m[0]),
    ['2', '10', '', '__proto__', 'constructor', 'long', 'name', 'value', 'ü文']);
  assert.ok(expected.value[2].every((m) => m[1] && m[2] && m[3]));
  for (const [name, setup] of SETUPS.slice(1)) {
    await t.test(name, () => {
      const actual = describeInChild(setup);
      assert.deepStrictEqual(actual.calls, []);
      assert.deepStrictEqual(actual.value, expected.value);
    });
  }
});

test('JSON results keep every text and number', () => {
  const { parseJson5 } = require(addon);
  const texts = ['', 'a', 'é', 'ÿ', 'Ā', '文', '\u{1F3BC}', 'a\u{10FFFF}b', 'x'.repeat(40), 'é'.repeat(40)];
  const doc = parseJson5(JSON.stringify({ texts, keys: Object.fromEntries(texts.map((s, i) => [s, i])) }));
  assert.deepStrictEqual(doc.texts, texts);
  for (const [i, s] of texts.entries()) assert.strictEqual(doc.keys[s], i);
  const numbers = parseJson5('[0, -0, -0.0, 1.5, -9007199254740993, 9223372036854775807, 5e-324, 1.7976931348623157e308, 0xFFFFFFFF]');
  assert.deepStrictEqual(numbers, [0, 0, -0, 1.5, -9007199254740992, 2 ** 63, 5e-324, 1.7976931348623157e308, 4294967295]);
  assert.ok(Object.is(numbers[1], 0) && Object.is(numbers[2], -0));
});

test('objects of many shapes convert, also after the shapes outnumber what is kept', () => {
  const { parseJson5 } = require(addon);
  const many = (n, tag) => Array.from({ length: n }, (_, i) => ({ [`${tag}${i}`]: i, z: [tag] }));
  const documents = [many(20000, 'k'), many(3, 'k'), many(20000, 'm'), [{ z: 1, k0: 2 }], many(5, 'm')];
  for (const round of [1, 2]) {
    for (const expected of documents) {
      assert.deepStrictEqual(parseJson5(JSON.stringify(expected)), expected, `round ${round}`);
    }
  }
});

test('objects of every size convert, the same when their shapes come again', () => {
  // In a child process, so that these are the first shapes the decoder meets: a shape gets
  // a builder of its own once a document has made 64 objects of it, while any are left.
  const script = `'use strict';
    const assert = require('node:assert');
    const { parseJson5 } = require(${JSON.stringify(addon)});
    // Sizes on both sides of the members a builder stores before its loop, keys out of
    // order and among them those of Object.prototype.
    const names = ['__proto__', 'toString', 'constructor', 'valueOf', 'hasOwnProperty'];
    const object = (size) => Object.fromEntries(Array.from({ length: size }, (_, i) =>
      [i % 5 === 0 ? names[(i / 5) % 5] : 'k' + (size - i),
        i % 3 === 0 ? 'v' + i : i % 3 === 1 ? i : { inner: [i, size] }]));
    const expected = Array.from({ length: 40 * 70 }, (_, i) => object(i % 40));
    const text = JSON.stringify(expected);
    for (const round of [1, 2, 3]) {
      const parsed = parseJson5(text);
      assert.deepStrictEqual(parsed, expected, 'round ' + round);
      assert.ok(parsed.every((o) => Object.getPrototypeOf(o) === Object.prototype));
    }
    // The same shapes again, among others.
    const mixed = [{ a: 1 }, ...expected.slice(10, 20), { b: [expected[17]] }, ...expected.slice(0, 100)];
    assert.deepStrictEqual(parseJson5(JSON.stringify(mixed)), mixed);`;
  const run = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 30000 });
  assert.strictEqual(run.status, 0, run.stderr);
});

test('the texts of a large document outlive the call and the collection of the rest', async (t) => {
  // Pools of this size (ASCII and other text, each over 256 KiB) go to the engine as they
  // are where the host makes strings of outside memory: the long texts are slices of them.
  const ascii = Array.from({ length: 30000 }, (_, i) => `./features/module_${i}`);
  const other = Array.from({ length: 20000 }, (_, i) => `模块 ${i} é`);
  const expected = { app: { short: ['a', 'tablet'] }, modules: [], ascii, other };
  const text = JSON.stringify(expected);
  const tree = useTree(t, { 'p/build-profile.json5': text });
  const { parseJson5 } = require(addon);
  const reads = [
    ['read straight to the value', () => parseJson5(text)],
    ['a project profile', () => Project.create(ProjectDetector.create(tree.url()), tree.path('p'))
      .getParsedBuildProfile()],
  ];
  const picks = (doc) => [doc.ascii[7], doc.ascii[29999], doc.other[0], doc.other[19999], doc.app.short[1]];
  for (const [name, read] of reads) {
    const kept = (() => {
      const doc = read();
      assert.deepStrictEqual(doc, expected, name);
      return picks(doc);
    })();
    for (let i = 0; i < 4; ++i) {
      global.gc?.();
      await new Promise((resolve) => setImmediate(resolve));
    }
    // Memory given back too early would be reused by now.
    const churn = Array.from({ length: 100000 }, (_, i) => `churn ${i}`);
    assert.strictEqual(churn.length, 100000);
    assert.deepStrictEqual(kept, picks(expected), name);
  }
});
