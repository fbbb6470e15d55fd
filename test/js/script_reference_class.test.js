'use strict';
// reference_class.js alone, with a fake native half: how references are made and how each
// method reaches its native half with the hidden object and the index.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript, freshContext } = require('./helpers/addon_script');

const METHODS = ['getNameText', 'getNameStart', 'toEtsFormat'];

// The script's methods over a fake native half whose files are plain numbers of entries. Each
// native method gives what it was called with; `calls` counts the reads of the prototype.
function load({ prelude = '', methodNames = METHODS } = {}) {
  const context = freshContext(prelude);
  const PrivateFieldsOn = loadScript('private_fields', context)();
  const prototype = { kind: 'reference prototype' };
  const calls = { prototypeOf: 0 };
  const natives = {
    findEntries: (file) => ({ file, count: file }),
    entryCount: (found) => found.count,
  };
  for (const name of methodNames) natives[name] = (found, index) => ({ name, found, index });
  const prototypeOf = () => {
    calls.prototypeOf += 1;
    return prototype;
  };
  const methods = loadScript('reference_class', context)(natives, methodNames, prototypeOf,
    PrivateFieldsOn);
  // What the module makes of the methods: findAll a static, the rest on the prototype.
  for (const name of methodNames) prototype[name] = methods[name];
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
    assert.deepEqual(a[1][name](), { name, found: { file: 2, count: 2 }, index: 1 });
    assert.deepEqual(b[2][name](), { name, found: { file: 3, count: 3 }, index: 2 });
  }
  assert.equal(a[0].getNameText().found, a[1].getNameText().found, 'one hidden object per findAll');
});

test('a `this` that is no reference reaches the native half as undefined', () => {
  const { methods, prototype } = load();
  const [ref] = methods.findAll(1);
  const strangers = [undefined, null, 7, 'text', {}, Object.create(prototype), methods.findAll];
  for (const stranger of strangers) {
    assert.deepEqual(ref.getNameStart.call(stranger), {
      name: 'getNameStart', found: undefined, index: 0,
    }, `this = ${String(stranger)}`);
  }
});

test('the methods: only those named, with their names and a length of 0', () => {
  const { methods } = load();
  assert.equal(Object.getPrototypeOf(methods), null);
  assert.deepEqual(Object.keys(methods).sort(), ['findAll', ...METHODS].sort());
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
