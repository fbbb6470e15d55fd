'use strict';
// private_fields.js alone: the base class whose constructor hands back the object it is
// given, so that a subclass's private fields land on that object.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { loadScript, freshContext } = require('./helpers/addon_script');

// A subclass as the module's class scripts declare one, with a brand check.
function subclassIn(context) {
  const PrivateFieldsOn = loadScript('private_fields', context)();
  context.PrivateFieldsOn = PrivateFieldsOn;
  return vm.runInContext(`(class Stamped extends PrivateFieldsOn {
    #text;
    constructor(object, text) { super(object); this.#text = text; }
    static textOf(value) { return #text in value ? value.#text : undefined; }
  })`, context);
}

test('a subclass puts its private fields on the object given, and on no other', () => {
  const context = freshContext();
  const Stamped = subclassIn(context);
  const prototype = { kind: 'prototype' };
  const object = Object.create(prototype);
  const made = new Stamped(object, 'a');
  assert.equal(made, object, 'construction gives back the object given');
  assert.equal(Object.getPrototypeOf(made), prototype, 'its prototype stays');
  assert.deepEqual(Reflect.ownKeys(made), [], 'a private field is no property');
  assert.equal(Stamped.textOf(made), 'a');
  assert.equal(Stamped.textOf(Object.create(prototype)), undefined, 'same prototype, no field');
  assert.equal(Stamped.textOf({}), undefined);
});

test('an object takes the fields of one subclass once', () => {
  const context = freshContext();
  const Stamped = subclassIn(context);
  const object = {};
  new Stamped(object, 'first');
  assert.throws(() => new Stamped(object, 'second'), { name: 'TypeError' });
  assert.equal(Stamped.textOf(object), 'first', 'the first fields stay');
});

test('each load gives a class of its own, whose fields another load cannot read', () => {
  const context = freshContext();
  const [first, second] = [subclassIn(context), subclassIn(context)];
  const object = new first({}, 'x');
  assert.equal(second.textOf(object), undefined);
});
