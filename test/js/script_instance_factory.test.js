'use strict';
// instance_factory.js alone: the array of new objects of one prototype that findAll fills.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { loadScript, freshContext } = require('./helpers/addon_script');

const HOSTILE = `
  for (const p of [Array.prototype, Object.prototype]) {
    for (const i of [0, 1, 4, 5, 99]) {
      Object.defineProperty(p, i, { set() { throw new Error('setter ran'); }, configurable: true });
    }
  }
  Object.defineProperty(Array.prototype, 2, { value: 'read-only', writable: false });`;
const REPLACED = `
  Array.from = () => { throw new Error('Array.from ran'); };
  Object.create = () => { throw new Error('Object.create ran'); };
  Function.prototype.call = () => { throw new Error('call ran'); };`;

test('count new objects of the prototype, each its own, as own elements', async (t) => {
  const cases = [['plain built-ins', '', ''], ['setters and a read-only element on the prototypes', HOSTILE, ''],
    ['built-ins replaced after compiling', '', REPLACED]];
  for (const [name, prelude, after] of cases) {
    await t.test(name, () => {
      const context = freshContext(prelude);
      const instances = loadScript('instance_factory', context)();
      vm.runInContext(after, context);
      const prototype = { kind: 'class prototype' };
      for (const count of [0, 1, 4, 5, 100]) {
        const made = instances(prototype, count);
        assert.equal(made.length, count);
        assert.equal(Object.getPrototypeOf(made), vm.runInContext('Array.prototype', context));
        for (let i = 0; i < count; ++i) {
          assert.ok(Object.hasOwn(made, i), `own element ${i}`);
          assert.equal(Object.getPrototypeOf(made[i]), prototype);
          assert.deepEqual(Reflect.ownKeys(made[i]), []);
        }
        assert.equal(new Set(made).size, count, 'distinct objects');
      }
    });
  }
});
