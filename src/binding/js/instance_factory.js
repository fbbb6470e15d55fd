// Many new objects of one class at once, for the arrays that findAll returns: one call makes
// them all with the class's prototype, and the module then wraps each
// (conversions/instance_factory.h). The array comes from Array.from over an array-like without a
// prototype, which defines its elements: a setter or read-only element on Array.prototype or
// Object.prototype is never met. The intrinsics are taken when the factory is compiled.
//
// Evaluates to a function that, called with nothing, gives instances(prototype, count).
(function () {
  'use strict';
  const create = Object.create;
  const ArrayConstructor = Array;
  const arrayFrom = Function.prototype.call.bind(Array.from);
  return function instances(prototype, count) {
    return arrayFrom(ArrayConstructor, { __proto__: null, length: count }, () => create(prototype));
  };
})
