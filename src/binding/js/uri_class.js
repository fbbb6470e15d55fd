// The script half of `Uri`: every method of the class. `parse` and `file` ask the native half
// for the new value's text and make the object from the class's prototype, keeping in private
// fields of it the text, the argument, and the native function that wraps a record made from
// that argument into the object. So an object whose only use is `toString()` never gets a
// record: wrapping costs a weak reference, an instance-table slot and a finalizer for each
// object, several times what parsing the text does. Every other method first gives the object
// its record (made from the same argument, so the same value), and so does every method that
// takes a Uri argument; then the native half answers. Any other Uri, or a `this` that is none,
// goes to the native half as it is. When the class has no prototype in the table, objects are
// constructed and wrapped at once, as every other class's are.
//
// Called with the native halves, the names of the instance methods (each native half taking
// the object and one argument), the reader of the prototype (taken at the first call, once
// the class exists) and the base class of private_fields.js. Gives the methods by name.
// `arguments` keeps each method's length at 0 like every other.
(function (natives, methodNames, prototypeOf, PrivateFieldsOn) {
  'use strict';
  const create = Object.create;
  const call = Function.prototype.call;
  const { textOfParsed, textOfFile, attachParsed, attachFile, wrapNewParsed, wrapNewFile } = natives;
  const nativeToString = call.bind(natives.toString);
  const nativeBasename = natives.basename;
  const nativeDirname = natives.dirname;
  class Stamped extends PrivateFieldsOn {
    #text;
    #argument;
    #attach;
    constructor(object, text, argument, attach) {
      super(object);
      this.#text = text;
      this.#argument = argument;
      this.#attach = attach;
    }
    static textOf(value) {
      return typeof value === 'object' && value !== null && #text in value ? value.#text : undefined;
    }
    // `value`, given its record first if it is an object made here that has none yet.
    static settled(value) {
      if (typeof value === 'object' && value !== null && #text in value && value.#attach !== undefined) {
        const attach = value.#attach;
        attach(value, value.#argument);
        value.#attach = undefined;
        value.#argument = undefined;
      }
      return value;
    }
  }
  const { textOf, settled } = Stamped;
  let prototype;
  // Without a prototype, or when the native half finds none now, the object is wrapped at
  // once: the native half gives the text when it wrapped the object given, or else the object
  // it made itself.
  const made = (textOfNew, attach, wrapNew, argument) => {
    if (prototype === undefined) prototype = prototypeOf();
    if (prototype !== null) {
      const text = textOfNew(argument);
      if (text !== undefined) return new Stamped(create(prototype), text, argument, attach);
    }
    const object = prototype === null ? {} : create(prototype);
    const result = wrapNew(object, argument);
    return typeof result === 'string' ? new Stamped(object, result, undefined, undefined) : result;
  };
  const methods = {
    __proto__: null,
    parse() {
      return made(textOfParsed, attachParsed, wrapNewParsed, arguments[0]);
    },
    file() {
      return made(textOfFile, attachFile, wrapNewFile, arguments[0]);
    },
    toString() {
      const text = textOf(this);
      return text !== undefined ? text : nativeToString(this);
    },
    basename() {
      return nativeBasename(settled(arguments[0]));
    },
    dirname() {
      return nativeDirname(settled(arguments[0]));
    },
  };
  for (let i = 0; i < methodNames.length; ++i) {
    const name = methodNames[i];
    const native = call.bind(natives[name]);
    methods[name] = {
      [name]() {
        return native(settled(this), settled(arguments[0]));
      },
    }[name];
  }
  return methods;
})
