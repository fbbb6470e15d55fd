// `QualifierUtils.analyzeQualifier`. The pieces are plain data that the engine builds far more
// cheaply from object and array literals than the native side can one property call at a
// time: the native half analyses the name and leaves, for each of the first eight pieces, its
// kind and the UTF-16 start and end of its value in the name in `slots`, and gives the count;
// this builds the result from them. A name of more pieces, which real names never have, goes
// to `analyzeFully`, which builds the whole result natively.
//
// Called with the native half, the full analysis, the slots (a Uint32Array) and the kind
// names by number. `arguments` keeps the method's length at 0 like every other;
// String.prototype.slice is taken now so that a later change to it cannot change results.
(function (analyze, analyzeFully, slots, types) {
  'use strict';
  const sliceOf = Function.prototype.call.bind(String.prototype.slice);
  const piece = (name, i) => ({
    qualifierType: types[slots[3 * i]],
    qualifierValue: sliceOf(name, slots[3 * i + 1], slots[3 * i + 2]),
  });
  return function analyzeQualifier() {
    const name = arguments[0];
    switch (analyze(name)) {
      case 0: return [];
      case 1: return [piece(name, 0)];
      case 2: return [piece(name, 0), piece(name, 1)];
      case 3: return [piece(name, 0), piece(name, 1), piece(name, 2)];
      case 4: return [piece(name, 0), piece(name, 1), piece(name, 2), piece(name, 3)];
      case 5:
        return [piece(name, 0), piece(name, 1), piece(name, 2), piece(name, 3), piece(name, 4)];
      case 6:
        return [piece(name, 0), piece(name, 1), piece(name, 2), piece(name, 3), piece(name, 4),
          piece(name, 5)];
      case 7:
        return [piece(name, 0), piece(name, 1), piece(name, 2), piece(name, 3), piece(name, 4),
          piece(name, 5), piece(name, 6)];
      case 8:
        return [piece(name, 0), piece(name, 1), piece(name, 2), piece(name, 3), piece(name, 4),
          piece(name, 5), piece(name, 6), piece(name, 7)];
      default: return analyzeFully(name);
    }
  };
})
