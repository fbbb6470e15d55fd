'use strict';
// Module as a host sees it: findAll following "modules"/"srcPath", the module name,
// create, the profile accessors and reload, and the failures.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { ProjectDetector, Project, Module, Product, Uri } = require('../..');
const {
  fifoSupported, useTree, fileUrl, projectProfile, moduleProfile, runGuarded,
} = require('./helpers/fixture');

const MODULE = moduleProfile();

function fsPaths(objects) {
  return objects.map((o) => o.getUri().fsPath());
}

// A workspace root/w with the project root/w/app; `extra` adds to the tree.
function projectWith(t, modules, { projectExtra = {}, extra = {} } = {}) {
  const tree = useTree(t, {
    'w/app/build-profile.json5': projectProfile(modules, projectExtra),
    ...extra,
  });
  const detector = ProjectDetector.create(fileUrl(tree.path('w')));
  const project = Project.create(detector, tree.path('w/app'));
  assert.ok(project, 'the fixture project is valid');
  return { tree, detector, project };
}

test('findAll follows "srcPath"', async (t) => {
  const modules = {
    'w/app/entry/build-profile.json5': MODULE,
    'w/app/entry/x/readme.txt': 'x',
    'w/lib/build-profile.json5': MODULE,
    'w/app/my mod#1%/build-profile.json5': MODULE,
    'w/app/notargets/build-profile.json5': '{ name: "n" }',
    'w/app/objtargets/build-profile.json5': '{ targets: {} }',
    'w/app/broken/build-profile.json5': '{ targets: [',
    'w/app/empty/readme.txt': 'x',
    'abs/feature/build-profile.json5': MODULE,
  };
  const cases = [
    ['./entry', [{ srcPath: './entry' }], ['w/app/entry']],
    ['../lib', [{ srcPath: '../lib' }], ['w/lib']],
    ['entry/', [{ srcPath: 'entry/' }], ['w/app/entry']],
    ['entry', [{ srcPath: 'entry' }], ['w/app/entry']],
    ['entry/./x/..', [{ srcPath: 'entry/./x/..' }], ['w/app/entry']],
    ['entry//x/../', [{ srcPath: 'entry//x/../' }], ['w/app/entry']],
    ['a name that needs percent-encoding', [{ srcPath: './my mod#1%' }], ['w/app/my mod#1%']],
    ['two elements in array order', [{ srcPath: '../lib' }, { srcPath: './entry' }], ['w/lib', 'w/app/entry']],
    ['a missing directory is left out', [{ srcPath: './nope' }, { srcPath: './entry' }], ['w/app/entry']],
    ['a directory without a profile is left out', [{ srcPath: './empty' }], []],
    ['a profile without "targets" is left out', [{ srcPath: './notargets' }, { srcPath: '../lib' }], ['w/lib']],
    ['a profile with "targets" an object is left out', [{ srcPath: './objtargets' }], []],
    ['an unparsable profile is left out', [{ srcPath: './broken' }], []],
    ['an empty "modules" array', [], []],
  ];
  for (const [name, list, expected] of cases) {
    await t.test(name, (t2) => {
      const { tree, project } = projectWith(t2, list, { extra: modules });
      const found = Module.findAll(project);
      assert.ok(Array.isArray(found));
      for (const m of found) assert.ok(m instanceof Module);
      assert.deepEqual(fsPaths(found), expected.map((rel) => tree.path(rel)));
      for (const m of found) {
        assert.equal(m.getUri().toString(), Uri.file(m.getUri().fsPath()).toString());
      }
    });
  }

  await t.test('an absolute "srcPath" replaces the project directory', (t2) => {
    const { tree } = projectWith(t2, [], { extra: modules });
    const abs = tree.path('abs/feature');
    fs.writeFileSync(tree.native('w/app/build-profile.json5'), projectProfile([{ srcPath: abs }]));
    const project = Project.create(ProjectDetector.create('file:///'), tree.path('w/app'));
    assert.deepEqual(fsPaths(Module.findAll(project)), [abs]);
  });

  await t.test('two elements naming one directory give two modules', (t2) => {
    const { tree, project } = projectWith(t2, [{ srcPath: './entry' }, { srcPath: 'entry/' }], { extra: modules });
    const [a, b] = Module.findAll(project);
    assert.ok(a && b);
    assert.notEqual(a, b);
    assert.equal(a.getUri().fsPath(), tree.path('w/app/entry'));
    assert.equal(b.getUri().fsPath(), tree.path('w/app/entry'));
  });
});

test('elements that name the project directory itself', async (t) => {
  const elements = [
    ['an object without "srcPath"', { name: 'entry' }],
    ['a numeric "srcPath"', { srcPath: 5 }],
    ['a null "srcPath"', { srcPath: null }],
    ['an empty "srcPath"', { srcPath: '' }],
    ['a string element', './entry'],
    ['a number element', 7],
    ['a null element', null],
    ['an array element', [{ srcPath: './entry' }]],
  ];
  const extra = { 'w/app/entry/build-profile.json5': MODULE };
  for (const [name, element] of elements) {
    await t.test(`${name}: a module only when the project profile has "targets"`, (t2) => {
      const plain = projectWith(t2, [element], { extra });
      assert.deepEqual(Module.findAll(plain.project), []);

      const both = projectWith(t2, [element], { extra, projectExtra: { targets: [{ name: 'default' }] } });
      const found = Module.findAll(both.project);
      assert.deepEqual(fsPaths(found), [both.tree.path('w/app')]);
      assert.equal(found[0].getBuildProfileUri().fsPath(), both.tree.path('w/app/build-profile.json5'));
    });
  }
});

test('the module name comes from the module\'s own top-level "name"', async (t) => {
  const cases = [
    ['a string', { name: 'entry' }, 'entry'],
    ['a non-ASCII string', { name: '模块 ü' }, '模块 ü'],
    ['an empty string', { name: '' }, ''],
    ['missing', {}, ''],
    ['a number', { name: 5 }, ''],
    ['an object', { name: { name: 'inner' } }, ''],
  ];
  for (const [name, extra, expected] of cases) {
    await t.test(`${name} gives ${JSON.stringify(expected)}`, (t2) => {
      const { project } = projectWith(t2, [{ name: 'fromProject', srcPath: './entry' }], {
        extra: { 'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }], extra) },
      });
      const [module] = Module.findAll(project);
      assert.equal(module.getModuleName(), expected);
    });
  }

  await t.test('a "name" inside a target is not the module\'s name', (t2) => {
    const { project } = projectWith(t2, [{ srcPath: './entry' }], {
      extra: { 'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }], { x: { name: 'nested' } }) },
    });
    assert.equal(Module.findAll(project)[0].getModuleName(), '');
  });
});

test('the module profile test', async (t) => {
  const cases = [
    ['an empty "targets" array', '{ targets: [] }', true],
    ['"targets" with elements of any kind', '{ targets: [1, "x", null, {}] }', true],
    ['a module profile that is also a project profile', '{ app: {}, modules: [], targets: [] }', true],
    ['"targets" an object', '{ targets: {} }', false],
    ['"targets" a string', '{ targets: "default" }', false],
    ['"Targets"', '{ Targets: [] }', false],
    ['a project profile', '{ app: {}, modules: [] }', false],
    ['the last "targets" wins: array then object', '{ targets: [], targets: {} }', false],
    ['the last "targets" wins: object then array', '{ targets: {}, targets: [] }', true],
    ['a number that spoils the file', '{ targets: [{ name: "a", n: 9223372036854775808 }] }', false],
  ];
  const extra = {};
  cases.forEach(([, text], i) => { extra[`w/app/m${i}/build-profile.json5`] = text; });
  const { tree, project } = projectWith(t, cases.map((_, i) => ({ srcPath: `./m${i}` })), { extra });
  const found = new Set(fsPaths(Module.findAll(project)));
  for (const [i, [name, , ok]] of cases.entries()) {
    await t.test(`${name}: ${ok ? 'a module' : 'not a module'}`, () => {
      assert.equal(Module.create(project, tree.path(`w/app/m${i}`)) !== null, ok, 'create');
      assert.equal(found.has(tree.path(`w/app/m${i}`)), ok, 'findAll');
    });
  }
});

test('create', async (t) => {
  const { tree, project } = projectWith(t, [{ srcPath: './entry' }], {
    extra: {
      'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }], { name: 'entry' }),
      'w/app/unlisted/build-profile.json5': moduleProfile([], { name: 'unlisted' }),
      'w/app/plain/readme.txt': 'x',
      'w/elink': { symlink: 'app/entry' },
      'elsewhere/m/build-profile.json5': moduleProfile([], { name: 'far' }),
    },
  });

  const modules = [
    ['a listed module', () => tree.path('w/app/entry'), 'entry'],
    ['a module the project does not list', () => tree.path('w/app/unlisted'), 'unlisted'],
    ['a module outside the project and the workspace', () => tree.path('elsewhere/m'), 'far'],
    ['a file URL string', () => fileUrl(tree.path('w/app/entry')), 'entry'],
    ['a link to a module directory', () => tree.path('w/elink'), 'entry'],
  ];
  for (const [name, arg, moduleName] of modules) {
    await t.test(`${name} gives a Module of the project passed`, () => {
      const module = Module.create(project, arg());
      assert.ok(module instanceof Module);
      assert.equal(module.getProject(), project);
      assert.equal(module.getModuleName(), moduleName);
      assert.equal(module.getUri().toString(), Uri.file(arg()).toString());
    });
  }

  await t.test('the path and the URL give equal modules', () => {
    const byPath = Module.create(project, tree.path('w/app/entry'));
    const byUrl = Module.create(project, fileUrl(tree.path('w/app/entry')));
    assert.equal(byUrl.getUri().fsPath(), byPath.getUri().fsPath());
    assert.equal(byUrl.getBuildProfileUri().toString(), byPath.getBuildProfileUri().toString());
    assert.equal(byUrl.getBuildProfileContent(), byPath.getBuildProfileContent());
  });

  await t.test('a link keeps its own path', () => {
    assert.equal(Module.create(project, tree.path('w/elink')).getUri().fsPath(), tree.path('w/elink'));
  });

  const nulls = [
    ['a directory without a profile', tree.path('w/app/plain')],
    ['a regular file', tree.path('w/app/entry/build-profile.json5')],
    ['a missing directory', tree.path('w/app/missing')],
    ['the project directory (no "targets")', tree.path('w/app')],
    ['a URL without a file-system path', 'https://example.com' + tree.path('w/app/entry')],
  ];
  for (const [name, arg] of nulls) {
    await t.test(`${name} gives null`, () => {
      assert.equal(Module.create(project, arg), null);
    });
  }
});

test('create does not block on a pipe as the profile',
  { skip: !fifoSupported() && 'mkfifo is not available' }, (t) => {
    const tree = useTree(t, {
      'app/build-profile.json5': projectProfile([{ srcPath: './pipe' }]),
      'app/pipe/build-profile.json5': { fifo: true },
    });
    const r = runGuarded(`
      const { ProjectDetector, Project, Module } = quorvel;
      const project = Project.create(ProjectDetector.create('file:///nowhere'), args[0]);
      console.log(JSON.stringify([Module.create(project, args[1]), Module.findAll(project).length]));
    `, [tree.path('app'), tree.path('app/pipe')]);
    assert.equal(r.blocked, false, 'the call did not return');
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(r.result, [null, 0]);
  });

test('accessors', async (t) => {
  const content = '// entry module\n{\n  targets: [ { name: "default", }, ],\n  name: "entry",\n  apiType: \'stageMode\',\n}\n';
  const { tree, project } = projectWith(t, [{ srcPath: './entry' }], {
    extra: { 'w/app/entry/build-profile.json5': content },
  });
  const [module] = Module.findAll(project);

  await t.test('content unchanged, parsed value in byte order of keys', () => {
    assert.equal(module.getBuildProfileContent(), content);
    const parsed = module.getParsedBuildProfile();
    assert.deepEqual(Object.keys(parsed), ['apiType', 'name', 'targets']);
    assert.deepEqual(parsed.targets, [{ name: 'default' }]);
    assert.notEqual(module.getParsedBuildProfile(), parsed);
  });

  await t.test('Uris are fresh copies', () => {
    for (const get of [() => module.getUri(), () => module.getBuildProfileUri()]) {
      const a = get();
      const b = get();
      assert.ok(a instanceof Uri);
      assert.notEqual(a, b);
      assert.ok(a.isEqual(b));
    }
    assert.equal(module.getBuildProfileUri().fsPath(), tree.path('w/app/entry/build-profile.json5'));
  });

  await t.test('getProject gives the project passed to findAll', () => {
    const all = Module.findAll(project);
    for (const m of all) assert.equal(m.getProject(), project);
    assert.equal(module.getProject(), module.getProject());
  });
});

test('reload', async (t) => {
  const first = moduleProfile([{ name: 'default' }], { name: 'entry' });
  const setup = (t2) => {
    const env = projectWith(t2, [{ srcPath: './entry' }], {
      extra: { 'w/app/entry/build-profile.json5': first },
    });
    const [module] = Module.findAll(env.project);
    const write = (text) => fs.writeFileSync(env.tree.native('w/app/entry/build-profile.json5'), text);
    return { ...env, module, write };
  };

  await t.test('a new valid profile is taken, but the name stays', (t2) => {
    const { tree, module, write } = setup(t2);
    const next = moduleProfile([{ name: 'lite' }], { name: 'renamed' });
    write(next);
    assert.equal(Module.reload(module), undefined);
    assert.equal(module.getBuildProfileContent(), next);
    assert.deepEqual(module.getParsedBuildProfile(), JSON.parse(next));
    assert.equal(module.getModuleName(), 'entry');
    assert.equal(module.getUri().fsPath(), tree.path('w/app/entry'));
    assert.equal(module.getBuildProfileUri().fsPath(), tree.path('w/app/entry/build-profile.json5'));
  });

  const keeps = [
    ['invalid text', (w) => w('{ targets: [')],
    ['"targets" an object', (w) => w('{ targets: {}, name: "x" }')],
    ['a project profile', (w) => w(projectProfile())],
    ['a deleted file', (w, tree) => fs.rmSync(tree.native('w/app/entry/build-profile.json5'))],
  ];
  for (const [name, change] of keeps) {
    await t.test(`${name} keeps the old profile`, (t2) => {
      const { tree, module, write } = setup(t2);
      change(write, tree);
      assert.equal(Module.reload(module), undefined);
      assert.equal(module.getBuildProfileContent(), first);
      assert.deepEqual(module.getParsedBuildProfile(), JSON.parse(first));
      assert.equal(module.getModuleName(), 'entry');
    });
  }

  await t.test('findAll reads the project\'s profile as held, so it follows Project.reload', (t2) => {
    const { tree, project, module } = setup(t2);
    fs.writeFileSync(tree.native('w/app/build-profile.json5'), projectProfile([]));
    assert.equal(Module.findAll(project).length, 1, 'the file alone changes nothing');
    Project.reload(project);
    assert.deepEqual(Module.findAll(project), []);
    // A module made before still answers from its own record.
    assert.equal(module.getModuleName(), 'entry');
    assert.equal(module.getBuildProfileContent(), first);
    assert.equal(module.getProject(), project);
  });

  await t.test('after Project.reload to another list, findAll follows the new list', (t2) => {
    const { tree, project } = setup(t2);
    tree.add({ 'w/app/second/build-profile.json5': moduleProfile([], { name: 'second' }) });
    fs.writeFileSync(tree.native('w/app/build-profile.json5'),
      projectProfile([{ srcPath: './second' }, { srcPath: './entry' }]));
    Project.reload(project);
    assert.deepEqual(Module.findAll(project).map((m) => m.getModuleName()), ['second', 'entry']);
  });

  await t.test('reload is static only', (t2) => {
    const { module } = setup(t2);
    assert.equal(module.reload, undefined);
    assert.equal('reload' in module, false);
  });
});

test('failures', async (t) => {
  const { detector, project } = projectWith(t, [{ srcPath: './entry' }], {
    extra: { 'w/app/entry/build-profile.json5': MODULE },
  });
  const [module] = Module.findAll(project);
  const [product] = Product.findAll(module);
  assert.ok(module && product);

  await t.test('findAll and create refuse a parent that is not a Project', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Unwrap value [quorvel::project::Project] from class Reference failed',
    };
    for (const value of [{}, undefined, null, 'file:///', detector, module, product, Uri.parse('file:///')]) {
      assert.throws(() => Module.findAll(value), expected);
      assert.throws(() => Module.create(value, '/x'), expected);
    }
    assert.throws(() => Module.findAll(), expected);
  });

  await t.test('create needs a string path', () => {
    for (const value of [5, undefined, null, {}, module.getUri()]) {
      assert.throws(() => Module.create(project, value), { code: 'StringExpected' });
    }
  });

  await t.test('instance methods refuse a `this` of another kind', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Failed to unwrap exclusive reference of `Module` type from napi value',
    };
    for (const method of ['getBuildProfileContent', 'getBuildProfileUri', 'getModuleName',
      'getParsedBuildProfile', 'getProject', 'getUri']) {
      for (const self of [{}, undefined, project, product, Object.create(Module.prototype)]) {
        assert.throws(() => Module.prototype[method].call(self), expected, method);
      }
    }
  });

  await t.test('Module.reload takes only a Module, Project.reload only a Project', () => {
    for (const value of [{}, undefined, project, product]) {
      assert.throws(() => Module.reload(value),
        { code: 'InvalidArg', message: 'Failed to recover `Module` type from napi value' });
    }
    assert.throws(() => Project.reload(module),
      { code: 'InvalidArg', message: 'Failed to recover `Project` type from napi value' });
  });
});
