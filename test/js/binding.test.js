'use strict';
// What every host sees of the module's shape: its exports, property tables, refused
// constructors, class tests on `this` and arguments, and how failures become errors.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');

const quorvel = require('../..');
const testAddon = require(path.join(__dirname, '..', '..', 'build', 'quorvel_test_addon.node'));

const CLASSES = {
  ProjectDetector: { static: ['create'], instance: ['getWorkspaceFolder'] },
  Project: {
    static: ['create', 'findAll', 'reload'],
    instance: ['getBuildProfileContent', 'getBuildProfileUri', 'getParsedBuildProfile',
      'getProjectDetector', 'getUri'],
  },
  Module: {
    static: ['create', 'findAll', 'reload'],
    instance: ['getBuildProfileContent', 'getBuildProfileUri', 'getModuleName',
      'getParsedBuildProfile', 'getProject', 'getUri'],
  },
  Product: {
    static: ['findAll'],
    instance: ['getCurrentTargetConfig', 'getModule', 'getName', 'getResourceDirectories',
      'getSourceDirectories'],
  },
  Resource: { static: ['create', 'findAll'], instance: ['getProduct', 'getUri'] },
  ResourceDirectory: {
    static: ['create', 'findAll'],
    instance: ['getQualifiers', 'getResource', 'getUri'],
  },
  ElementDirectory: { static: ['from'], instance: ['getResourceDirectory', 'getUri'] },
  ElementJsonFile: {
    static: ['create', 'findAll', 'reload'],
    instance: ['getContent', 'getElementDirectory', 'getUri', 'parse'],
  },
  ElementJsonFileReference: {
    static: ['findAll'],
    instance: ['getElementJsonFile', 'getElementType', 'getFullElementType', 'getNameEnd',
      'getNameFullText', 'getNameStart', 'getNameText', 'getValueEnd', 'getValueFullText',
      'getValueStart', 'getValueText', 'toEtsFormat', 'toJsonFormat'],
  },
  QualifierUtils: {
    static: ['analyzeQualifier', 'isColorMode', 'isDeviceType', 'isLanguageCode', 'isMcc',
      'isMccCode', 'isMnc', 'isMncCode', 'isOrientation', 'isRegionCode', 'isScreenDensity'],
    instance: [],
  },
  Uri: {
    static: ['basename', 'dirname', 'file', 'parse'],
    instance: ['fragment', 'fsPath', 'host', 'isEqual', 'password', 'path', 'port', 'query',
      'scheme', 'toString', 'username'],
  },
};

const registered = Object.keys(CLASSES);

test('the exports hold the eleven classes and QualifierType, nothing else', () => {
  assert.deepEqual(Reflect.ownKeys(quorvel).sort(), [...Object.keys(CLASSES), 'QualifierType'].sort());
  for (const name of Object.keys(CLASSES)) assert.equal(typeof quorvel[name], 'function', name);
  assert.equal(typeof quorvel.QualifierType, 'object');
});

test('every class has exactly its property table, with the fixed attributes', async (t) => {
  for (const name of registered) {
    await t.test(name, () => {
      const cls = quorvel[name];
      const { static: statics, instance } = CLASSES[name];
      const own = Object.getOwnPropertyNames(cls).filter((k) => !['length', 'name', 'prototype', 'arguments', 'caller'].includes(k));
      assert.deepEqual(own.sort(), [...statics].sort());
      for (const method of statics) {
        const d = Object.getOwnPropertyDescriptor(cls, method);
        assert.equal(typeof d.value, 'function');
        assert.deepEqual([d.writable, d.enumerable, d.configurable], [false, false, false]);
        assert.equal(method in cls.prototype, false, `${method} must not be on the prototype`);
      }
      const proto = Object.getOwnPropertyNames(cls.prototype).filter((k) => k !== 'constructor');
      assert.deepEqual(proto, instance, 'instance methods in table order');
      for (const method of instance) {
        const d = Object.getOwnPropertyDescriptor(cls.prototype, method);
        assert.equal(typeof d.value, 'function');
        assert.deepEqual([d.writable, d.enumerable, d.configurable], [true, true, true]);
        assert.equal(Object.hasOwn(cls, method), false);
      }
    });
  }
});

test('new is refused on every class', () => {
  for (const name of registered) {
    assert.throws(() => new quorvel[name](), {
      message: 'Class contains no `constructor`, can not new it!',
    }, name);
  }
});

test('objects made by the module are instances of their class', () => {
  const { Uri, ProjectDetector } = quorvel;
  assert.ok(Uri.parse('file:///a') instanceof Uri);
  assert.ok(ProjectDetector.create('file:///a') instanceof ProjectDetector);
  assert.ok(ProjectDetector.create('file:///a').getWorkspaceFolder() instanceof Uri);
});

test('a wrong `this` is refused by the class test', () => {
  const { Uri, ProjectDetector } = quorvel;
  const expected = {
    code: 'InvalidArg',
    message: 'Failed to unwrap exclusive reference of `Uri` type from napi value',
  };
  const uri = Uri.file('/w');
  for (const method of [Uri.prototype.path, Uri.prototype.toString]) {
    const selves = [{}, Object.create(Uri.prototype), { __proto__: uri }, new Proxy(uri, {}),
      ProjectDetector.create('file:///w'), undefined, 1, 'file:///w'];
    selves.forEach((self, i) => assert.throws(() => method.call(self), expected, `${method.name} on #${i}`));
  }
  assert.throws(() => ProjectDetector.prototype.getWorkspaceFolder.call(Uri.parse('file:///')), {
    code: 'InvalidArg',
    message: 'Failed to unwrap exclusive reference of `ProjectDetector` type from napi value',
  });
});

test('a wrong class argument is refused', () => {
  const { Uri, ProjectDetector } = quorvel;
  const expected = { code: 'InvalidArg', message: 'Failed to recover `Uri` type from napi value' };
  assert.throws(() => Uri.basename({}), expected);
  assert.throws(() => Uri.dirname(ProjectDetector.create('file:///w')), expected);
  assert.throws(() => Uri.basename(), expected);
  assert.throws(() => Uri.parse('file:///a').isEqual('file:///a'), expected);
});

test('argument conversions fail with the status and name the value', () => {
  const { Uri, ProjectDetector } = quorvel;
  const cases = [
    [42, /42/],
    [undefined, /undefined/],
    [null, /null/],
    [true, /true/],
    [{ a: [1] }, /\{"a":\[1\]\}/],
    [function named() {}, /named/],
    [Symbol('s'), /symbol/],
    [10n, /bigint/],
  ];
  for (const [value, names] of cases) {
    assert.throws(() => Uri.parse(value), (e) => e.code === 'StringExpected' && names.test(e.message));
  }
  assert.throws(() => Uri.parse(), { code: 'StringExpected' });
  assert.throws(() => ProjectDetector.create(1), { code: 'StringExpected' });
  // An object whose JSON form cannot be made is still named, and nothing is left pending.
  const cyclic = {};
  cyclic.self = cyclic;
  assert.throws(() => Uri.parse(cyclic), { code: 'StringExpected' });
  assert.throws(() => Uri.parse({ toJSON() { throw new Error('no'); } }), { code: 'StringExpected' });
  // No implicit conversion to string.
  assert.throws(() => Uri.parse({ toString: () => 'file:///a' }), { code: 'StringExpected' });
});

test('number arguments go through Node-API uint32 conversion', () => {
  const { QualifierUtils } = quorvel;
  assert.throws(() => QualifierUtils.isMcc('460'), (e) => e.code === 'NumberExpected' && /string/.test(e.message));
  assert.throws(() => QualifierUtils.isMcc(), { code: 'NumberExpected' });
  assert.throws(() => QualifierUtils.isMnc(0), { code: 'NumberExpected' });
});

test('extra arguments are ignored', () => {
  const { Uri } = quorvel;
  assert.equal(Uri.parse('file:///a', 'ignored', 3).toString(), 'file:///a');
  assert.equal(Uri.parse('file:///a').path('extra'), '/a');
});

test('JSON values: keys in byte order, last duplicate wins, 64-bit integers', () => {
  const value = testAddon.jsonSample();
  assert.deepEqual(Object.keys(value), ['a', 'b', 'double', 'int64Max', 'int64Min', 'list', 'null', 'uint64Max']);
  assert.equal(value.b, 3);
  assert.equal(value.uint64Max, '18446744073709551615');
  assert.equal(value.int64Max, 2 ** 63);
  assert.equal(typeof value.int64Max, 'number');
  assert.equal(value.int64Min, -9223372036854775808);
  assert.deepEqual(value.list, [true, 'x']);
  assert.equal(value.null, null);
  assert.equal(value.double, 0.5);
});

test('failures become errors with code, message and cause', () => {
  const cases = [
    [1, 'InvalidArg'], [3, 'StringExpected'], [9, 'GenericFailure'], [21, 'WouldDeadlock'],
    [22, 'NoExternalBuffersAllowed'], [23, 'Unknown'], [1024, 'Unknown'], [4000000000, 'Unknown'],
  ];
  for (const [status, code] of cases) {
    assert.throws(() => testAddon.failWithStatus(status), (e) => {
      assert.ok(e instanceof Error);
      assert.equal(e.code, code);
      assert.equal(e.message, `with status ${status}`);
      assert.equal(e.cause.code, 'InvalidArg');
      assert.equal(e.cause.message, 'the cause');
      return true;
    });
  }
});

// The add-on carries its own C++ runtime and unwinder; an exception must unwind through them
// to the call frame, which turns it into a JavaScript error instead of ending the process.
test('a C++ exception below a call becomes a GenericFailure error', () => {
  for (const [kind, message] of [['bad_alloc', 'Out of memory'], ['too long', 'Internal error']]) {
    assert.throws(() => testAddon.throwInside(kind), (e) => {
      assert.ok(e instanceof Error);
      assert.deepEqual([e.code, e.message], ['GenericFailure', message]);
      return true;
    });
  }
});

test('an exception already pending wins over the failure', () => {
  assert.throws(() => testAddon.failWithPendingException(), (e) => {
    assert.equal(e.message, 'already pending');
    assert.equal(e.code, undefined);
    return true;
  });
});

test('instance creation failures, and the factory flag cleared after them', () => {
  const { Uri } = testAddon;
  testAddon.replaceConstructor('Uri');
  assert.throws(() => Uri.parse('file:///a'), {
    code: 'InvalidArg',
    message: 'Failed to get constructor of class `Uri` in `ToNapiValue`',
  });
  testAddon.replaceConstructor('Uri', function Broken() { throw new Error('refused'); });
  assert.throws(() => Uri.parse('file:///a'), { message: 'refused' });
  assert.throws(() => new Uri(), { message: 'Class contains no `constructor`, can not new it!' });
  testAddon.replaceConstructor('Uri', Uri);
  assert.ok(Uri.parse('file:///a') instanceof Uri);
});
