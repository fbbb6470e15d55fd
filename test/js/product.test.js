'use strict';
// Product as a host sees it: one product per target, the target config, and the source
// and resource directories computed from the module's profile at call time.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { ProjectDetector, Project, Module, Product, Uri } = require('../..');
const { useTree, fileUrl, projectProfile, moduleProfile } = require('./helpers/fixture');

function uriPaths(uris) {
  assert.ok(Array.isArray(uris));
  for (const u of uris) assert.ok(u instanceof Uri);
  return uris.map((u) => u.fsPath());
}

// A project root/w/app with the module root/w/app/entry whose profile is `profile` (an
// object or a text). `modulePath` picks the path given to Module.create.
function moduleWith(t, profile, { extra = {}, modulePath } = {}) {
  const tree = useTree(t, {
    'w/app/build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'w/app/entry/build-profile.json5': typeof profile === 'string' ? profile : JSON.stringify(profile),
    ...extra,
  });
  const project = Project.create(ProjectDetector.create(fileUrl(tree.path('w'))), tree.path('w/app'));
  assert.ok(project, 'the fixture project is valid');
  const module = Module.create(project, modulePath ? modulePath(tree) : tree.path('w/app/entry'));
  assert.ok(module, 'the fixture module is valid');
  return { tree, project, module, products: Product.findAll(module), M: module.getUri().fsPath() };
}

test('findAll makes one product per element of "targets", in order', async (t) => {
  const cases = [
    ['an empty array', [], []],
    ['two named targets', [{ name: 'default' }, { name: 'lite' }], ['default', 'lite']],
    ['elements of any kind', [{ name: 'a' }, 5, 'b', null, [], { name: 7 }, {}, { name: '' }],
      ['a', '', '', '', '', '', '', '']],
    ['equal names are kept', [{ name: 'x' }, { name: 'x' }], ['x', 'x']],
    ['names are taken byte for byte', [{ name: 'Default ' }, { name: '模块' }, { Name: 'n' }], ['Default ', '模块', '']],
  ];
  for (const [name, targets, names] of cases) {
    await t.test(name, (t2) => {
      const { module, products } = moduleWith(t2, { targets });
      assert.ok(Array.isArray(products));
      assert.deepEqual(products.map((p) => p.getName()), names);
      for (const p of products) {
        assert.ok(p instanceof Product);
        assert.equal(p.getModule(), module);
      }
    });
  }

  await t.test('each call makes new objects', (t2) => {
    const { module, products } = moduleWith(t2, { targets: [{ name: 'default' }] });
    const again = Product.findAll(module);
    assert.notEqual(again[0], products[0]);
    assert.equal(again[0].getModule(), products[0].getModule());
  });
});

test('getCurrentTargetConfig', async (t) => {
  await t.test('the target entry, as a fresh value with keys in byte order', (t2) => {
    const target = { name: 'default', zeta: [1, { b: 2, a: 1 }], Alpha: true, runtimeOS: 'OpenHarmony' };
    const { products } = moduleWith(t2, { targets: [target] });
    const config = products[0].getCurrentTargetConfig();
    assert.deepEqual(config, target);
    assert.deepEqual(Object.keys(config), ['Alpha', 'name', 'runtimeOS', 'zeta']);
    assert.deepEqual(Object.keys(config.zeta[1]), ['a', 'b']);
    const again = products[0].getCurrentTargetConfig();
    assert.notEqual(again, config);
    config.name = 'changed';
    assert.equal(products[0].getCurrentTargetConfig().name, 'default');
  });

  await t.test('the first element of the same name', (t2) => {
    const { products } = moduleWith(t2, { targets: [{ name: 'x', n: 1 }, { name: 'y' }, { name: 'x', n: 2 }] });
    assert.deepEqual(products.map((p) => p.getCurrentTargetConfig()),
      [{ name: 'x', n: 1 }, { name: 'y' }, { name: 'x', n: 1 }]);
  });

  await t.test('products with the empty name share the first element without a string name', (t2) => {
    const { products } = moduleWith(t2, { targets: [{ name: 'a' }, { label: 'first' }, 5] });
    assert.deepEqual(products[1].getCurrentTargetConfig(), { label: 'first' });
    assert.deepEqual(products[2].getCurrentTargetConfig(), { label: 'first' });
  });

  await t.test('an element that is not an object is returned as it is', (t2) => {
    const { products } = moduleWith(t2, { targets: [5, { name: 'a' }] });
    assert.equal(products[0].getCurrentTargetConfig(), 5);
  });

  await t.test('a null element reads as no config: no directories either', (t2) => {
    const { products } = moduleWith(t2, { targets: [null, {}] });
    assert.deepEqual(products.map((p) => p.getName()), ['', '']);
    for (const p of products) {
      assert.equal(p.getCurrentTargetConfig(), null);
      assert.deepEqual(p.getSourceDirectories(), []);
      assert.deepEqual(p.getResourceDirectories(), []);
    }
  });
});

test('source and resource directories', async (t) => {
  // Each case: one target; the expected paths are relative to the module directory M
  // unless they begin with '/', or written as a function of the tree.
  const cases = [
    ['"default" maps to the "main" source set', { name: 'default' },
      ['src/main'], ['src/main/resources']],
    ['configured resource directories', {
      name: 'free', resource: { directories: ['./src/free/resources', '../common/res'] },
    }, ['src/free'], ['src/free/resources', (tree) => tree.path('w/app/common/res')]],
    ['"Default" is its own source set', { name: 'Default' }, ['src/Default'], ['src/Default/resources']],
    ['"phone"', { name: 'phone' }, ['src/phone'], ['src/phone/resources']],
    ['a trailing space stays in the name', { name: 'default ' }, ['src/default '], ['src/default /resources']],
    ['the empty name', {}, ['src'], ['src/resources']],
    ['an empty "sourceRoots"', { name: 'a', source: { sourceRoots: [] } }, ['src/a'], ['src/a/resources']],
    ['"sourceRoots" a string', { name: 'a', source: { sourceRoots: './x' } }, ['src/a'], ['src/a/resources']],
    ['"source" a string', { name: 'a', source: './x' }, ['src/a'], ['src/a/resources']],
    ['keys in another case', { name: 'a', Source: { sourceRoots: ['x'] }, resource: { Directories: ['y'] } },
      ['src/a'], ['src/a/resources']],
    ['configured sources, in order', { name: 'a', source: { sourceRoots: ['./src/x', 'gen/y'] } },
      ['src/x', 'gen/y'], ['src/a/resources']],
    ['an absolute entry replaces the module directory', { name: 'a', source: { sourceRoots: ['/abs/dir/'] } },
      ['/abs/dir'], ['src/a/resources']],
    ['"." and ".." are resolved', { name: 'a', source: { sourceRoots: ['a/./b/../c'] } },
      ['a/c'], ['src/a/resources']],
    ['too many ".." stop at the root', { name: 'a', source: { sourceRoots: ['../'.repeat(64) + '..'] } },
      ['/'], ['src/a/resources']],
    ['entries that are not strings name the module directory', {
      name: 'a', source: { sourceRoots: [5, '', null, { p: 'x' }] }, resource: { directories: [true] },
    }, ['', '', '', ''], ['']],
    ['an absolute resource entry', { name: 'a', resource: { directories: ['/data/res'] } },
      ['src/a'], ['/data/res']],
    ['an empty "directories"', { name: 'a', resource: { directories: [] } }, ['src/a'], ['src/a/resources']],
    ['"resource" an array', { name: 'a', resource: [{ directories: ['x'] }] }, ['src/a'], ['src/a/resources']],
    ['missing directories are still listed', { name: 'a', resource: { directories: ['./nope', 'also/nope'] } },
      ['src/a'], ['nope', 'also/nope']],
  ];
  for (const [name, target, sources, resources] of cases) {
    await t.test(name, (t2) => {
      const { tree, products, M } = moduleWith(t2, { targets: [target] });
      const resolve = (rel) => {
        if (typeof rel === 'function') return rel(tree);
        if (rel.startsWith('/')) return rel;
        return rel === '' ? M : `${M}/${rel}`;
      };
      assert.deepEqual(uriPaths(products[0].getSourceDirectories()), sources.map(resolve));
      assert.deepEqual(uriPaths(products[0].getResourceDirectories()), resources.map(resolve));
    });
  }

  await t.test('the Uris are file URIs of those paths, fresh on every call', (t2) => {
    const { products, M } = moduleWith(t2, { targets: [{ name: 'default ' }] });
    const [a] = products[0].getSourceDirectories();
    const [b] = products[0].getSourceDirectories();
    assert.notEqual(a, b);
    assert.equal(a.scheme(), 'file');
    assert.equal(a.toString(), Uri.file(`${M}/src/default `).toString());
    assert.ok(a.toString().endsWith('/src/default%20'));
  });

  await t.test('default directories are not cleaned, configured ones are', (t2) => {
    const { tree, module } = moduleWith(t2, {
      targets: [{ name: 'default' }, { name: 'free', source: { sourceRoots: ['./src/free'] }, resource: { directories: ['res'] } }],
    }, { extra: { 'w/app/x/readme.txt': 'x' }, modulePath: (tr) => `${tr.path()}/w/app/x/../entry` });
    // Built by hand: path.join would resolve the "..".
    const M = `${tree.path()}/w/app/x/../entry`;
    assert.equal(module.getUri().fsPath(), M);
    const [byDefault, free] = Product.findAll(module);
    assert.deepEqual(uriPaths(byDefault.getSourceDirectories()), [`${M}/src/main`]);
    assert.deepEqual(uriPaths(byDefault.getResourceDirectories()), [`${M}/src/main/resources`]);
    assert.deepEqual(uriPaths(free.getSourceDirectories()), [tree.path('w/app/entry/src/free')]);
    assert.deepEqual(uriPaths(free.getResourceDirectories()), [tree.path('w/app/entry/res')]);
  });
});

test('products read the module\'s profile at every call', async (t) => {
  await t.test('after Module.reload without the target: no config, no directories, same name', (t2) => {
    const { tree, module, products } = moduleWith(t2, { targets: [{ name: 'default' }, { name: 'lite' }] });
    const [, lite] = products;
    assert.deepEqual(lite.getCurrentTargetConfig(), { name: 'lite' });
    fs.writeFileSync(tree.native('w/app/entry/build-profile.json5'), moduleProfile([{ name: 'default' }]));
    Module.reload(module);
    assert.equal(lite.getCurrentTargetConfig(), null);
    assert.deepEqual(lite.getSourceDirectories(), []);
    assert.deepEqual(lite.getResourceDirectories(), []);
    assert.equal(lite.getName(), 'lite');
    assert.equal(lite.getModule(), module);
    assert.deepEqual(products[0].getCurrentTargetConfig(), { name: 'default' });
  });

  await t.test('a changed target is seen after Module.reload, not before', (t2) => {
    const { tree, module, products, M } = moduleWith(t2, { targets: [{ name: 'default' }] });
    const [product] = products;
    fs.writeFileSync(tree.native('w/app/entry/build-profile.json5'),
      moduleProfile([{ name: 'default', resource: { directories: ['./r1', './r2'] } }]));
    assert.deepEqual(uriPaths(product.getResourceDirectories()), [`${M}/src/main/resources`]);
    Module.reload(module);
    assert.deepEqual(uriPaths(product.getResourceDirectories()), [`${M}/r1`, `${M}/r2`]);
    assert.deepEqual(product.getCurrentTargetConfig(), { name: 'default', resource: { directories: ['./r1', './r2'] } });
  });
});

test('failures', async (t) => {
  const { project, module, products } = moduleWith(t, { targets: [{ name: 'default' }] });
  const [product] = products;

  await t.test('findAll refuses a parent that is not a Module', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Unwrap value [quorvel::module::Module] from class Reference failed',
    };
    for (const value of [{}, undefined, project, product, Object.create(Module.prototype)]) {
      assert.throws(() => Product.findAll(value), expected);
    }
    assert.throws(() => Product.findAll(), expected);
  });

  await t.test('instance methods refuse a `this` of another kind', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Failed to unwrap exclusive reference of `Product` type from napi value',
    };
    for (const method of ['getCurrentTargetConfig', 'getModule', 'getName', 'getResourceDirectories',
      'getSourceDirectories']) {
      for (const self of [{}, undefined, module, project, Object.create(Product.prototype)]) {
        assert.throws(() => Product.prototype[method].call(self), expected, method);
      }
    }
  });
});
