// The JSON decoder: builds a JSON value from the flat tape that the native side writes
// (conversions/json_tape.h), in code the engine optimises, instead of one Node-API call per value.
//
// It takes the intrinsics it uses when it is compiled, so that later changes to the globals
// do not reach it. Each object starts as a copy of its shape's template, whose members are
// defined (so "__proto__" too is an own member); assignment then only overwrites own data
// members and can meet nothing on a prototype. Copying the template is also how the engine
// makes objects of one hidden class fastest. The templates outlive the call while the native
// side says to keep them (`keep`, within its bound on kept shapes): its shape registry
// numbers every shape it has sent, so a document sends only shapes the decoder has not seen,
// and their keys. An array element, though, is new on assignment: a setter or read-only
// element that code put on Array.prototype or Object.prototype would meet it. Short arrays
// are array literals, which define their elements. For a longer one, the document checks once
// that neither prototype holds an element and assigns, or else takes Array.from over an
// array-like without a prototype, which defines them too. A large document assigns its short
// arrays as well once the check allows: the engine tracks where literals are made, and once
// their arrays outlive a collection it makes them in the old generation, where every young
// value stored into one is recorded. In a heap that another's garbage had just filled, that
// made the decoding of a 5 MB profile take 6.3 ms instead of 3.3. A small document skips the
// check, which costs more than its few literals. The decoder's own tables have no
// prototype, and each shape's list of keys is an array whose elements Array.from or the engine
// defined, so that its length is a plain read.
//
// A keyed store whose key varies from call to call has a megamorphic inline cache once it
// has met many keys, and one loop over all shapes meets them all. So the first shapes each
// get a builder of their own, whose store sites, one per place in the object, each meet one
// key. Closures of one function literal share their feedback, so each builder must be a
// literal of its own: the build writes the one below out once per builder, and its store
// once per member it unrolls (the `// @repeat` blocks, see cmake/embed_script.cmake). The
// builders are few and kept for good, so they go to the shapes that need them: a shape
// gets one once a document has made enough objects of it, while any are left. Until then,
// and for members past the unrolled ones, the loop.
//
// Evaluates to a function that, called with nothing, gives the decoder:
// decode(tape, numbers, asciiPool, otherPool, firstShape, keep).
(function () {
  'use strict';
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const { defineProperty, getOwnPropertyNames, getPrototypeOf } = Object;
  const ArrayConstructor = Array;
  const Int32ArrayConstructor = Int32Array;
  const arrayFrom = Function.prototype.call.bind(Array.from);
  const slice = Function.prototype.call.bind(String.prototype.slice);
  const member = { __proto__: null, value: undefined, writable: true, enumerable: true,
    configurable: true };
  let tape, numbers, ascii, other, at, numberAt, assign, largeDocument;
  // The longest array a literal makes; and the tape from which a document is large enough
  // for its short arrays to be assigned too, which is worth the check only there.
  const kLiteralLength = 8;
  const kLargeTape = 1 << 16;
  let templates = { __proto__: null };
  let shapeKeys = { __proto__: null };
  let shapeBuilders = { __proto__: null };
  let nextBuilder = 0;
  // The objects a document makes of one shape before the shape gets a builder.
  const kBuilderUses = 64;
  // How many objects of each shape without a builder the document being decoded has made:
  // a count is the current document's only while its serial is the document's, so that
  // nothing needs clearing between documents.
  let serial = 0;
  let useSerials = new Int32ArrayConstructor(64);
  let useCounts = new Int32ArrayConstructor(64);

  function define(target, key, value) {
    member.value = value;
    defineProperty(target, key, member);
    member.value = undefined;
  }

  // Own property names list the elements first.
  function holdsElement(prototype) {
    const names = getOwnPropertyNames(prototype);
    if (names.length === 0) return false;
    const index = names[0] >>> 0;
    return index !== 4294967295 && '' + index === names[0];
  }

  function assignable() {
    return getPrototypeOf(ArrayPrototype) === ObjectPrototype && !holdsElement(ArrayPrototype) &&
      !holdsElement(ObjectPrototype);
  }

  // The keys of `template` as the engine holds them, when they list as `names` does: a store
  // keyed by its own copy of a name keeps the store site's cache, where a fresh string of the
  // same text makes it megamorphic. Integer-like keys list first, out of order: then `names`.
  function ownKeysIn(template, names) {
    const own = getOwnPropertyNames(template);
    if (own.length !== names.length) return names;
    for (let j = 0; j < own.length; ++j) if (own[j] !== names[j]) return names;
    return own;
  }

  const next = () => value();

  // Counts an object of `shape`, which has no builder, and gives the shape one once it has
  // been used enough.
  function counted(shape) {
    if (shape >= useSerials.length) {
      const length = shape < 2 * useSerials.length ? 2 * useSerials.length : shape + 1;
      const serials = new Int32ArrayConstructor(length);
      const counts = new Int32ArrayConstructor(length);
      for (let i = 0; i < useSerials.length; ++i) {
        serials[i] = useSerials[i];
        counts[i] = useCounts[i];
      }
      useSerials = serials;
      useCounts = counts;
    }
    if (useSerials[shape] !== serial) {
      useSerials[shape] = serial;
      useCounts[shape] = 0;
    }
    if (++useCounts[shape] === kBuilderUses && nextBuilder < builders.length) {
      shapeBuilders[shape] = builders[nextBuilder++];
    }
  }

  function array(length) {
    if (length === 0) return [];
    if (length > kLiteralLength || largeDocument) {
      if (assign === undefined) assign = assignable();
      if (assign) {
        const array = new ArrayConstructor(length);
        for (let i = 0; i < length; ++i) array[i] = value();
        return array;
      }
    }
    switch (length) {
      case 1: return [value()];
      case 2: return [value(), value()];
      case 3: return [value(), value(), value()];
      case 4: return [value(), value(), value(), value()];
      case 5: return [value(), value(), value(), value(), value()];
      case 6: return [value(), value(), value(), value(), value(), value()];
      case 7: return [value(), value(), value(), value(), value(), value(), value()];
      case 8: return [value(), value(), value(), value(), value(), value(), value(), value()];
    }
    return arrayFrom(ArrayConstructor, { __proto__: null, length }, next);
  }

  function value() {
    switch (tape[at++]) {
      case 0: return null;
      case 1: return false;
      case 2: return true;
      case 3: return numbers[numberAt++];
      case 4: {
        const text = slice(ascii, tape[at], tape[at + 1]);
        at += 2;
        return text;
      }
      case 5: {
        const text = slice(other, tape[at], tape[at + 1]);
        at += 2;
        return text;
      }
      case 6: return array(tape[at++]);
      default: {
        const shape = tape[at++];
        const names = shapeKeys[shape];
        const build = shapeBuilders[shape];
        if (build !== undefined) return build(templates[shape], names, names.length);
        counted(shape);
        const object = { ...templates[shape] };
        for (let i = 0; i < names.length; ++i) object[names[i]] = value();
        return object;
      }
    }
  }

  // Each makes an object of `template`'s shape and stores the values of its members named in
  // `names` in turn, the first `count` of them. The copy of the template is made here too:
  // one site that copied the templates of all shapes would meet too many to cache.
  const builders = [
    // @repeat 32
    function (template, names, count) {
      const object = { ...template };
      let m = 0;
      // @repeat 16
      if (m === count) return object;
      object[names[m++]] = value();
      // @end
      for (; m < count; ++m) object[names[m]] = value();
      return object;
    },
    // @end
  ];

  return function decode(tapeArray, numberArray, asciiPool, otherPool, firstShape, keep) {
    tape = tapeArray;
    numbers = numberArray;
    ascii = asciiPool;
    other = otherPool;
    at = 0;
    numberAt = 0;
    assign = undefined;
    largeDocument = tape.length >= kLargeTape;
    serial = (serial + 1) | 0;
    try {
      const keyCount = tape[at++];
      const keys = { __proto__: null };
      for (let i = 0; i < keyCount; ++i) {
        keys[i] = slice(tape[at] === 0 ? ascii : other, tape[at + 1], tape[at + 2]);
        at += 3;
      }
      const shapeCount = tape[at++];
      if (firstShape === 0) {
        templates = { __proto__: null };
        shapeKeys = { __proto__: null };
        shapeBuilders = { __proto__: null };
        nextBuilder = 0;
      }
      const nextKey = () => keys[tape[at++]];
      for (let i = firstShape; i < firstShape + shapeCount; ++i) {
        const size = tape[at++];
        const names = arrayFrom(ArrayConstructor, { __proto__: null, length: size }, nextKey);
        const template = {};
        for (let j = 0; j < size; ++j) define(template, names[j], undefined);
        templates[i] = template;
        shapeKeys[i] = ownKeysIn(template, names);
      }
      return value();
    } finally {
      tape = numbers = ascii = other = undefined;
      if (!keep) {
        templates = { __proto__: null };
        shapeKeys = { __proto__: null };
        shapeBuilders = { __proto__: null };
        nextBuilder = 0;
      }
    }
  };
})
