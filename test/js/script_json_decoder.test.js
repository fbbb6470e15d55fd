'use strict';
// json_decoder.js alone, with a fake native half: a tape writer in JavaScript that writes
// values as json_tape.h describes, and the decoder that builds them again, both as the source
// holds it and as the build writes it out.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { loadScript, freshContext } = require('./helpers/addon_script');

const isAscii = (text) => [...text].every((c) => c.charCodeAt(0) < 0x80);

// Writes tapes as the native side does, numbering shapes after those it sent before (its
// registry), or from 0 again after restart(); the decoder's arguments, asking it to keep the
// templates of the shapes unless `keep` is false.
class TapeWriter {
  constructor() {
    this.registry = new Map();
  }

  restart() {
    this.registry.clear();
  }

  write(value, keep = true) {
    const doc = { keys: [], keyIndex: new Map(), shapes: [], ops: [], numbers: [], ascii: '', other: '',
      firstShape: this.registry.size, texts: [] };
    this.value(doc, value);
    for (const key of doc.keys) {
      const pool = isAscii(key) ? 'ascii' : 'other';
      doc.texts.push([pool === 'ascii' ? 0 : 1, doc[pool].length, doc[pool].length + key.length]);
      doc[pool] += key;
    }
    const ints = [doc.keys.length, ...doc.texts.flat(), doc.shapes.length, ...doc.shapes.flat(), ...doc.ops];
    const args = [Int32Array.from(ints), Float64Array.from(doc.numbers), doc.ascii, doc.other,
      doc.firstShape, keep];
    if (!keep) this.restart();
    return args;
  }

  keyOf(doc, key) {
    if (!doc.keyIndex.has(key)) {
      doc.keyIndex.set(key, doc.keys.length);
      doc.keys.push(key);
    }
    return doc.keyIndex.get(key);
  }

  value(doc, value) {
    if (value === null) doc.ops.push(0);
    else if (value === false) doc.ops.push(1);
    else if (value === true) doc.ops.push(2);
    else if (typeof value === 'number') {
      doc.ops.push(3);
      doc.numbers.push(value);
    } else if (typeof value === 'string') {
      const pool = isAscii(value) ? 'ascii' : 'other';
      doc.ops.push(pool === 'ascii' ? 4 : 5, doc[pool].length, doc[pool].length + value.length);
      doc[pool] += value;
    } else if (Array.isArray(value)) {
      doc.ops.push(6, value.length);
      for (const element of value) this.value(doc, element);
    } else {
      const keys = Object.keys(value).sort();
      const signature = keys.join('\0');
      if (!this.registry.has(signature)) {
        this.registry.set(signature, this.registry.size);
        doc.shapes.push([keys.length, ...keys.map((key) => this.keyOf(doc, key))]);
      }
      doc.ops.push(7, this.registry.get(signature));
      for (const key of keys) this.value(doc, value[key]);
    }
  }
}

// The decoder of a fresh context, from the source or from the text the build writes out.
function decoder({ prelude = '', expanded = false } = {}) {
  const context = freshContext(prelude);
  return { context, decode: loadScript('json_decoder', context, { expanded })() };
}

// Values of the decoder's context, as plain data of this one (keys in their order).
const plain = (value) => JSON.parse(JSON.stringify(value));

// A shape gets a builder once a document has made 64 objects of it, while any of the 32 are
// left: objects of many shapes, each made often enough, take the builders and the loop.
const manyShapes = Array.from({ length: 40 * 70 }, (_, i) => ({ [`k${i % 40}`]: i, common: `v${i}` }));
const wide = Object.fromEntries(Array.from({ length: 20 }, (_, i) => [`m${String(i).padStart(2, '0')}`, i]));
const VALUES = [
  ['null', null],
  ['booleans', [true, false]],
  ['numbers', [0, 1.5, -2, 2 ** 63, 5e-324, Number.MAX_VALUE]],
  ['texts', ['', 'ascii', 'Grüße', '文件', '𝒳', 'mixed 文 and ascii']],
  ['arrays of every length the decoder treats apart', [0, 1, 2, 7, 8, 9, 100].map((n) =>
    Array.from({ length: n }, (_, i) => i))],
  ['nested', { a: [{ b: { c: [null, 'd'] } }], e: {} }],
  ['non-ASCII keys', { 'ключ': 1, '键': [2], 'plain': 3 }],
  ['more shapes than builders', manyShapes],
  ['more members than a builder unrolls', Array.from({ length: 70 }, (_, i) => ({ ...wide, m00: i }))],
  // Own property names list integer-like keys first, out of the order the tape gives.
  ['integer-like keys among others', [{ 1: 'one', 0: 'zero', '01': 'nought one', x: 'ex', 10: 'ten' },
    { 1: 'again', 0: 'and', '01': 'once', x: 'more', 10: 'still' }]],
];

test('the decoder builds again what the writer wrote', async (t) => {
  for (const expanded of [false, true]) {
    const { decode } = decoder({ expanded });
    const writer = new TapeWriter();
    for (const [name, value] of VALUES) {
      await t.test(`${name}${expanded ? ', as built' : ''}`, () => {
        assert.deepEqual(plain(decode(...writer.write(value))), value);
      });
    }
  }
});

test('negative zero, and a "__proto__" key as an own member', () => {
  const { decode } = decoder();
  const writer = new TapeWriter();
  const [zero] = decode(...writer.write([-0]));
  assert.ok(Object.is(zero, -0));
  const value = JSON.parse('{"__proto__": {"x": 1}, "y": 2}');
  const made = decode(...writer.write(value));
  assert.ok(Object.hasOwn(made, '__proto__'));
  assert.equal(Object.getPrototypeOf(Object.getPrototypeOf(made)), null, 'the prototype stays Object.prototype');
  assert.deepEqual(plain(made.__proto__), { x: 1 });
});

test('shapes sent once serve later documents until the writer starts over', () => {
  const { decode } = decoder();
  const writer = new TapeWriter();
  const first = writer.write([{ a: 1, b: 2 }]);
  const second = writer.write([{ a: 3, b: 4 }, { c: 5 }]);
  assert.equal(second[4], 1, 'the second document numbers its shapes after the first');
  assert.deepEqual(plain(decode(...first)), [{ a: 1, b: 2 }]);
  assert.deepEqual(plain(decode(...second)), [{ a: 3, b: 4 }, { c: 5 }]);
  writer.restart();
  const third = writer.write({ z: [{ c: 6 }] });
  assert.equal(third[4], 0);
  assert.deepEqual(plain(decode(...third)), { z: [{ c: 6 }] });
});

test('templates not to be kept are gone after the document', () => {
  const { decode } = decoder();
  const writer = new TapeWriter();
  assert.deepEqual(plain(decode(...writer.write([{ a: 1 }], false))), [{ a: 1 }]);
  // The native side starts over, and a document that took the shape as sent fails.
  assert.throws(() => decode(Int32Array.from([0, 0, 7, 0, 3]), Float64Array.from([2]), '', '', 1, true));
  const again = writer.write([{ a: 2 }]);
  assert.equal(again[4], 0);
  assert.deepEqual(plain(decode(...again)), [{ a: 2 }]);
});

test('a document that fails leaves the decoder whole for the next', () => {
  const { decode } = decoder();
  const writer = new TapeWriter();
  // An object of a shape never sent.
  assert.throws(() => decode(Int32Array.from([0, 0, 7, 5]), new Float64Array(0), '', '', 0, true));
  assert.deepEqual(plain(decode(...writer.write({ a: [1, 'x'] }))), { a: [1, 'x'] });
});

test('what code does to the built-ins does not reach the values', async (t) => {
  const hostile = `
    for (const p of [Array.prototype, Object.prototype]) {
      for (const key of [0, 1, 7, 8, 50, 'a', 'common', 'k3']) {
        Object.defineProperty(p, key, { set() { throw new Error('setter ran'); }, configurable: true });
      }
    }`;
  const readOnly = `Object.defineProperty(Array.prototype, 3, { value: 'read-only', writable: false });`;
  const inherited = 'for (const i of [0, 1, 5, 40]) Object.prototype[i] = `inherited ${i}`;';
  const replaced = `
    Array.from = () => { throw new Error('Array.from ran'); };
    Object.defineProperty = () => { throw new Error('defineProperty ran'); };
    String.prototype.slice = () => 'replaced';
    Function.prototype.call = () => { throw new Error('call ran'); };`;
  const cases = [['setters on the prototypes', hostile, ''], ['a read-only element', readOnly, ''],
    ['elements on Object.prototype', inherited, ''], ['built-ins replaced after compiling', '', replaced]];
  // A document this large assigns its short arrays' elements too, once it has checked.
  const shortArrays = Array.from({ length: 20000 }, (_, i) => [i, 'x']);
  const value = [[], [1], Array.from({ length: 9 }, (_, i) => ({ a: i })),
    Array.from({ length: 100 }, (_, i) => i), manyShapes, shortArrays];
  for (const [name, prelude, after] of cases) {
    await t.test(name, () => {
      const { context, decode } = decoder({ prelude });
      vm.runInContext(after, context);
      const made = decode(...new TapeWriter().write(value));
      assert.deepEqual(plain(made), value);
      const arrays = [made, ...made.slice(0, 4), ...made[5]];
      for (const array of arrays) {
        for (let i = 0; i < array.length; ++i) assert.ok(Object.hasOwn(array, i), `own element ${i}`);
      }
    });
  }
});
