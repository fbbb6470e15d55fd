'use strict';
// uri_class.js alone, with a fake native half that logs its calls: which objects get a native
// record, when, and what each method hands its native half.
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadScript, freshContext } = require('./helpers/addon_script');

const METHODS = ['fsPath', 'isEqual', 'scheme'];

// The script's methods over a fake native half. `text` is what textOfParsed gives (undefined:
// the class has no prototype in the table), `prototype` what the prototype reader gives,
// `wrapped` what wrapNewParsed gives for the object it is handed ('text' or 'object').
function load({ text = (argument) => `uri:${argument}`, prototype = { kind: 'Uri prototype' },
  wrapped = 'text' } = {}) {
  const context = freshContext();
  const log = [];
  const natives = {
    textOfParsed: (argument) => (log.push(['textOf', argument]), text(argument)),
    attachParsed: (object, argument) => log.push(['attach', object, argument]),
    wrapNewParsed: (object, argument) => {
      log.push(['wrapNew', object, argument]);
      return wrapped === 'text' ? `wrapped:${argument}` : { constructed: argument };
    },
    textOfFile: () => undefined,
    attachFile: () => {},
    wrapNewFile: () => 'file',
    toString() {
      log.push(['toString', this]);
      return 'native text';
    },
    basename: (uri) => (log.push(['basename', uri]), 'base'),
    dirname: (uri) => (log.push(['dirname', uri]), 'dir'),
  };
  for (const name of METHODS) {
    natives[name] = function (argument) {
      log.push([name, this, argument]);
      return name;
    };
  }
  let reads = 0;
  const prototypeOf = () => {
    reads += 1;
    return prototype;
  };
  const PrivateFieldsOn = loadScript('private_fields', context)();
  const methods = loadScript('uri_class', context)(natives, METHODS, prototypeOf, PrivateFieldsOn);
  if (prototype !== null) for (const name of [...METHODS, 'toString']) prototype[name] = methods[name];
  return { methods, log, prototype, reads: () => reads };
}

test('parse makes an object of the prototype with no record, whose toString needs none', () => {
  const { methods, log, prototype, reads } = load();
  assert.equal(reads(), 0, 'the prototype is not read at load');
  const uri = methods.parse('a');
  assert.equal(Object.getPrototypeOf(uri), prototype);
  assert.deepEqual(Reflect.ownKeys(uri), []);
  assert.equal(uri.toString(), 'uri:a');
  assert.equal(String(uri), 'uri:a');
  assert.deepEqual(log, [['textOf', 'a']], 'no record, no native toString');
  methods.parse('b');
  assert.equal(reads(), 1, 'read once, at the first call');
});

test('the first method that needs the record attaches it once, from the same argument', () => {
  const { methods, log } = load();
  const [uri, other] = [methods.parse('a'), methods.parse('b')];
  log.length = 0;
  assert.equal(uri.fsPath(), 'fsPath');
  assert.equal(uri.scheme(), 'scheme');
  assert.deepEqual(log, [['attach', uri, 'a'], ['fsPath', uri, undefined], ['scheme', uri, undefined]]);
  log.length = 0;
  assert.equal(uri.isEqual(other), 'isEqual');
  assert.equal(methods.basename(other), 'base');
  assert.equal(methods.dirname(uri), 'dir');
  assert.deepEqual(log, [['attach', other, 'b'], ['isEqual', uri, other], ['basename', other],
    ['dirname', uri]], 'a Uri argument is given its record first, once');
  assert.equal(uri.toString(), 'uri:a', 'the text stays');
});

test('without a prototype in the table, objects are wrapped at once', async (t) => {
  await t.test('the native half finds none: it wraps the object made from the prototype', () => {
    const { methods, log, prototype } = load({ text: () => undefined });
    const uri = methods.parse('a');
    assert.equal(Object.getPrototypeOf(uri), prototype);
    assert.deepEqual(log.map((entry) => entry[0]), ['textOf', 'wrapNew']);
    assert.equal(uri.toString(), 'wrapped:a');
    log.length = 0;
    uri.fsPath();
    assert.deepEqual(log, [['fsPath', uri, undefined]], 'nothing more to attach');
  });
  await t.test('the reader gives none: the native half constructs an object of its own', () => {
    const { methods, log } = load({ prototype: null, wrapped: 'object' });
    assert.deepEqual(methods.parse('a'), { constructed: 'a' });
    assert.deepEqual(log.map((entry) => entry[0]), ['wrapNew'], 'no text is asked for');
  });
});

test('a `this` or an argument that is no Uri of the script goes to the native half as it is', () => {
  const { methods, log, prototype } = load();
  const strangers = [undefined, null, 7, {}, Object.create(prototype)];
  for (const stranger of strangers) {
    log.length = 0;
    assert.equal(methods.toString.call(stranger), 'native text');
    assert.equal(methods.fsPath.call(stranger, stranger), 'fsPath');
    assert.equal(log.length, 2);
    assert.equal(log[0][1], stranger);
    assert.deepEqual(log[1], ['fsPath', stranger, stranger]);
  }
});

test('the methods: each named, with a length of 0', () => {
  const { methods } = load();
  assert.equal(Object.getPrototypeOf(methods), null);
  assert.deepEqual(Object.keys(methods).sort(),
    ['basename', 'dirname', 'file', 'parse', 'toString', ...METHODS].sort());
  for (const [name, method] of Object.entries(methods)) {
    assert.equal(method.name, name);
    assert.equal(method.length, 0, name);
  }
});
