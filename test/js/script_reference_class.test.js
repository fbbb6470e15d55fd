'use strict';
// reference_class.js alone, with a fake native half: how references are made, how each
// method reaches its native half with the hidden object and the index, and how the position
// getters read the hidden object's array.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript, freshContext } = require('./helpers/addon_script');

const METHODS = ['getNameText', 'getElementType', 'toEtsFormat'];
const POSITIONS = ['getNameStart', 'getNameEnd', 'getValueStart', 'getValueEnd'];

// The script's methods over a fake native half whose files are plain numbers of entries, and
// whose positions are 1000 * file + 10 * entry + (0 to 3). Each native method gives what it
// was called with, and entryCount refuses a `this` that is none as the module's does;
// `calls` counts the reads of the prototype.
function load({ prelude = '', methodNames = METHODS } = {}) {
  const context = freshContext(prelude);
  const PrivateFieldsOn = loadScript('private_fields', context)();
  const prototype = { kind: 'reference prototype' };
  const calls = { prototypeOf: 0 };
  const natives = {
    findEntries: (file) => ({
      file,
      count: file,
      positions: Uint32Array.from({ length: 4 * file }, (_, i) => 1000 * file + 10 * (i >> 2) + (i & 3)),
    }),
    entryCount: (found) => {
      if (found === undefined) throw new Error('no reference');
      return found.count;
    },
  };
  for (const name of methodNames) natives[name] = (found, index) => ({ name, found, index });
  const prototypeOf = () => {
    calls.prototypeOf += 1;
    return prototype;
  };
  const methods = loadScript('reference_class', context)(natives, methodNames, prototypeOf,
    PrivateFieldsOn);
  // What the module makes of the methods: findAll a static, the rest on the prototype.
  for (const name of [...methodNames, ...POSITIONS]) prototype[name] = methods[name];
  return { context, methods, prototype, calls };
}

test('findAll makes one object of the class prototype per entry, in order', () => {
  const { methods, prototype, calls } = load();
  assert.equal(calls.prototypeOf, 0, 'the prototype is not read at load');
  for (const count of [0, 1, 5]) {
    const refs = methods.findAll(count);
    assert.equal(refs.length, count);
    refs.forEach((ref, index) => {
      assert.equal(Object.getPrototypeOf(ref), prototype);
      assert.deepEqual(Reflect.ownKeys(ref), [], 'private fields only');
      assert.equal(ref.getNameText().index, index);
      assert.equal(ref.getNameText().found.file, count);
    });
  }
  assert.equal(calls.prototypeOf, 1, 'read once, at the first findAll');
});

test('each method gives its own native half the hidden object and the index', () => {
  const { methods } = load();
  const [a, b] = [methods.findAll(2), methods.findAll(3)];
  for (const name of METHODS) {
    assert.equal(a[1][name]().name, name);
    assert.deepEqual([a[1][name]().found.file, a[1][name]().index], [2, 1]);
    assert.deepEqual([b[2][name]().found.file, b[2][name]().index], [3, 2]);
  }
  assert.equal(a[0].getNameText().found, a[1].getNameText().found, 'one hidden object per findAll');
});

test('the position getters read the four positions of their entry from the hidden object', () => {
  const { methods } = load();
  const [a, b] = [methods.findAll(2), methods.findAll(3)];
  POSITIONS.forEach((name, k) => {
    assert.equal(a[1][name](), 2000 + 10 + k, name);
    assert.equal(b[0][name](), 3000 + k, name);
    assert.equal(b[2][name](), 3000 + 20 + k, name);
  });
});

test('a `this` that is no reference reaches a native half as undefined', () => {
  const { methods, prototype } = load();
  const [ref] = methods.findAll(1);
  const strangers = [undefined, null, 7, 'text', {}, Object.create(prototype), methods.findAll];
  for (const stranger of strangers) {
    assert.deepEqual(ref.getNameText.call(stranger), {
      name: 'getNameText', found: undefined, index: 0,
    }, `this = ${String(stranger)}`);
    for (const name of POSITIONS) {
      assert.throws(() => ref[name].call(stranger), { message: 'no reference' }, `${name} on ${String(stranger)}`);
    }
  }
});

test('the methods: only those named, with their names and a length of 0', () => {
  const { methods } = load();
  assert.equal(Object.getPrototypeOf(methods), null);
  assert.deepEqual(Object.keys(methods).sort(), ['findAll', ...METHODS, ...POSITIONS].sort());
  for (const [name, method] of Object.entries(methods)) {
    assert.equal(method.name, name);
    assert.equal(method.length, 0, name);
  }
});

test('what code does to the built-ins does not reach the results', async (t) => {
  const cases = [
    ['index setters on Array.prototype and Object.prototype', `
      for (const p of [Array.prototype, Object.prototype]) {
        for (const i of [0, 1, 4, 99]) {
          Object.defineProperty(p, i, { set() { throw new Error('setter ran'); }, configurable: true });
        }
      }`],
    ['Array.from, Object.create and Function.prototype.call replaced after load', '', `
      Array.from = () => { throw new Error('Array.from ran'); };
      Object.create = () => { throw new Error('Object.create ran'); };
      Function.prototype.call = () => { throw new Error('call ran'); };`],
  ];
  for (const [name, prelude, after = ''] of cases) {
    await t.test(name, () => {
      const { context, methods, prototype } = load({ prelude });
      require('node:vm').runInContext(after, context);
      for (const count of [0, 1, 5, 100]) {
        const refs = methods.findAll(count);
        assert.equal(refs.length, count);
        for (let i = 0; i < count; ++i) {
          assert.ok(Object.hasOwn(refs, i), `own element ${i}`);
          assert.equal(Object.getPrototypeOf(refs[i]), prototype);
        }
      }
    });
  }
});
