// The script half of `ElementJsonFileReference`. A reference is a plain object of the class's
// prototype that holds, in private fields, the hidden object that stands for all entries one
// findAll found and its own index among them; its methods hand both to their native halves,
// but for the positions, which are the hidden object's array "positions".
//
// Called with the native halves (`findEntries`, `entryCount`, and one per method name, each
// taking the hidden object and the index), the method names, the reader of the class's
// prototype (taken at the first findAll, once the class exists) and the base class of
// private_fields.js. Gives the methods by name. The array comes from Array.from over an
// array-like without a prototype, which defines its elements: a setter on Array.prototype or
// Object.prototype is never met, nor at load a setter or an iterator that ran before. Each
// method keeps a length of 0 like every other.
(function (natives, methodNames, prototypeOf, PrivateFieldsOn) {
  'use strict';
  const create = Object.create;
  const ArrayConstructor = Array;
  const arrayFrom = Function.prototype.call.bind(Array.from);
  const { findEntries, entryCount } = natives;
  class Reference extends PrivateFieldsOn {
    #found;
    #index;
    constructor(object, found, index) {
      super(object);
      this.#found = found;
      this.#index = index;
    }
    static foundOf(value) {
      return typeof value === 'object' && value !== null && #found in value ? value.#found : undefined;
    }
    static indexOf(value) {
      return value.#index;
    }
  }
  const { foundOf, indexOf } = Reference;
  let prototype;
  const methods = {
    __proto__: null,
    findAll() {
      const found = findEntries(arguments[0]);
      if (prototype === undefined) prototype = prototypeOf();
      return arrayFrom(ArrayConstructor, { __proto__: null, length: entryCount(found) },
        (_, index) => new Reference(create(prototype), found, index));
    },
  };
  for (let i = 0; i < methodNames.length; ++i) {
    const name = methodNames[i];
    const native = natives[name];
    methods[name] = {
      [name]() {
        const found = foundOf(this);
        return native(found, found === undefined ? 0 : indexOf(this));
      },
    }[name];
  }
  // The positions are read from the hidden object's array, four to an entry; a `this` that
  // is no reference is refused by a native half, as by every other method.
  const positionNames = ['getNameStart', 'getNameEnd', 'getValueStart', 'getValueEnd'];
  for (let k = 0; k < positionNames.length; ++k) {
    const name = positionNames[k];
    methods[name] = {
      [name]() {
        const found = foundOf(this);
        return found === undefined ? entryCount(undefined) : found.positions[indexOf(this) * 4 + k];
      },
    }[name];
  }
  return methods;
})
