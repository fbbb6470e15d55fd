'use strict';
// Resource as a host sees it: the resource roots findAll keeps for a product, create,
// and the parent and Uri getters.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');

const { ProjectDetector, Project, Module, Product, Resource, Uri } = require('../..');
const { useTree, fileUrl, projectProfile, moduleProfile } = require('./helpers/fixture');

function fsPaths(objects) {
  return objects.map((o) => o.getUri().fsPath());
}

// A project root/w/app with the module root/w/app/entry (M) whose "targets" are `targets`;
// `extra` adds directories and files.
function productsWith(t, targets, extra = {}) {
  const tree = useTree(t, {
    'w/app/build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'w/app/entry/build-profile.json5': moduleProfile(targets),
    ...extra,
  });
  const project = Project.create(ProjectDetector.create(fileUrl(tree.path('w'))), tree.path('w/app'));
  const module = Module.create(project, tree.path('w/app/entry'));
  assert.ok(project && module, 'the fixture is valid');
  return { tree, module, products: Product.findAll(module), M: tree.path('w/app/entry') };
}

test('findAll: the default root', async (t) => {
  const cases = [
    ['"default" without "resource", the directory missing', { name: 'default' }, {}, 'src/main/resources'],
    ['"default" with the directory there', { name: 'default' }, { 'w/app/entry/src/main/resources': { dir: true } },
      'src/main/resources'],
    ['"Default"', { name: 'Default' }, {}, 'src/Default/resources'],
    ['"phone"', { name: 'phone' }, {}, 'src/phone/resources'],
    ['an empty "directories" array', { name: 'default', resource: { directories: [] } }, {}, 'src/main/resources'],
    ['"directories" a string', { name: 'default', resource: { directories: './res' } }, { 'w/app/entry/res': { dir: true } },
      'src/main/resources'],
    ['"resource" not an object', { name: 'lite', resource: 'res' }, {}, 'src/lite/resources'],
  ];
  for (const [name, target, extra, rel] of cases) {
    await t.test(name, (t2) => {
      const { products, M } = productsWith(t2, [target], extra);
      const roots = Resource.findAll(products[0]);
      assert.ok(Array.isArray(roots));
      assert.equal(roots.length, 1);
      assert.ok(roots[0] instanceof Resource);
      assert.equal(roots[0].getUri().fsPath(), `${M}/${rel}`);
      assert.equal(roots[0].getUri().toString(), Uri.file(`${M}/${rel}`).toString());
    });
  }
});

test('findAll: configured directories', async (t) => {
  const dirs = {
    'w/app/entry/src/a/res': { dir: true },
    'w/app/entry/src/b/res': { dir: true },
    'w/app/common/resources': { dir: true },
    'w/app/entry/file-not-dir': 'x',
    'w/app/entry/dirlink': { symlink: 'src/a/res' },
    'w/app/entry/dangling': { symlink: 'nowhere' },
  };
  const cases = [
    ['existing directories, in array order',
      ['./src/b/res', './src/a/res'], ['w/app/entry/src/b/res', 'w/app/entry/src/a/res']],
    ['a directory beside the module, cleaned',
      ['./src/a/res', '../common/resources'], ['w/app/entry/src/a/res', 'w/app/common/resources']],
    ['"." and ".." inside an entry are resolved',
      ['src/x/.././b//res/'], ['w/app/entry/src/b/res']],
    ['missing directories are left out',
      ['./missing', './src/a/res', 'src/main/resources'], ['w/app/entry/src/a/res']],
    ['only missing directories give [] (the default root is not used)',
      ['./missing'], []],
    ['a regular file and a dangling link are left out',
      ['./file-not-dir', './dangling'], []],
    ['a link to a directory is kept with its own path',
      ['./dirlink'], ['w/app/entry/dirlink']],
    ['a non-string element names the module directory',
      [5, { path: './src/a/res' }, null], ['w/app/entry', 'w/app/entry', 'w/app/entry']],
    ['an empty string names the module directory', [''], ['w/app/entry']],
    ['the same directory twice gives two roots',
      ['./src/a/res', 'src/a/res'], ['w/app/entry/src/a/res', 'w/app/entry/src/a/res']],
  ];
  for (const [name, directories, expected] of cases) {
    await t.test(name, (t2) => {
      const { tree, products } = productsWith(t2, [{ name: 'default', resource: { directories } }], dirs);
      const roots = Resource.findAll(products[0]);
      assert.deepEqual(fsPaths(roots), expected.map((rel) => tree.path(rel)));
      for (const r of roots) assert.equal(r.getProduct(), products[0]);
    });
  }

  await t.test('an absolute element is used as it is', (t2) => {
    const outside = useTree(t2, { 'data/res': { dir: true } });
    const { products } = productsWith(t2, [{ name: 'x', resource: { directories: [outside.path('data/res') + '/'] } }]);
    assert.deepEqual(fsPaths(Resource.findAll(products[0])), [outside.path('data/res')]);
  });

  await t.test('the disk is read at every call', (t2) => {
    const { tree, products } = productsWith(t2, [{ name: 'default', resource: { directories: ['./later'] } }]);
    assert.deepEqual(Resource.findAll(products[0]), []);
    fs.mkdirSync(tree.native('w/app/entry/later'));
    assert.deepEqual(fsPaths(Resource.findAll(products[0])), [tree.path('w/app/entry/later')]);
  });
});

test('findAll: a product without a target entry gives []', async (t) => {
  await t.test('the target was removed by Module.reload', (t2) => {
    const { tree, module, products } = productsWith(t2, [{ name: 'default' }, { name: 'lite' }]);
    fs.writeFileSync(tree.native('w/app/entry/build-profile.json5'), moduleProfile([{ name: 'default' }]));
    Module.reload(module);
    assert.deepEqual(Resource.findAll(products[1]), []);
    assert.equal(Resource.findAll(products[0]).length, 1);
  });

  await t.test('the first element of the empty name is null', (t2) => {
    const { products } = productsWith(t2, [null]);
    assert.deepEqual(Resource.findAll(products[0]), []);
  });
});

test('create', async (t) => {
  const { tree, products } = productsWith(t, [{ name: 'default', resource: { directories: ['./nothing'] } }], {
    'w/app/entry/src/main/resources/base': { dir: true },
    'w/app/entry/file.txt': 'x',
    'w/app/entry/reslink': { symlink: 'src/main/resources' },
    'elsewhere/res dir#1': { dir: true },
  });
  const [product] = products;

  const roots = [
    ['an existing directory', () => tree.path('w/app/entry/src/main/resources')],
    ['a directory the product does not list', () => tree.path('elsewhere/res dir#1')],
    ['a file URL of a directory', () => fileUrl(tree.path('elsewhere/res dir#1'))],
    ['a link to a directory', () => tree.path('w/app/entry/reslink')],
  ];
  for (const [name, arg] of roots) {
    await t.test(`${name} gives a Resource of the product passed`, () => {
      const resource = Resource.create(product, arg());
      assert.ok(resource instanceof Resource);
      assert.equal(resource.getProduct(), product);
      assert.equal(resource.getUri().toString(), Uri.file(arg()).toString());
    });
  }

  await t.test('the link path is kept, not its target', () => {
    assert.equal(Resource.create(product, tree.path('w/app/entry/reslink')).getUri().fsPath(),
      tree.path('w/app/entry/reslink'));
  });

  await t.test('a path with ".." is kept as given', () => {
    const given = `${tree.path()}/w/app/entry/src/../src/main/resources`;
    assert.equal(Resource.create(product, given).getUri().fsPath(), given);
  });

  await t.test('a relative path becomes the root directory', () => {
    const resource = Resource.create(product, 'res');
    assert.ok(resource);
    assert.equal(resource.getUri().fsPath(), '/');
    assert.equal(resource.getUri().toString(), 'file:///');
  });

  const nulls = [
    ['a regular file', () => tree.path('w/app/entry/file.txt')],
    ['nothing', () => tree.path('w/app/entry/missing')],
    ['a URL without a file-system path', () => 'https://example.com/res'],
  ];
  for (const [name, arg] of nulls) {
    await t.test(`${name} gives null`, () => {
      assert.equal(Resource.create(product, arg()), null);
    });
  }
});

test('getters', async (t) => {
  const { tree, products } = productsWith(t, [{ name: 'default', resource: { directories: ['./a', './b'] } }], {
    'w/app/entry/a': { dir: true },
    'w/app/entry/b': { dir: true },
  });
  const [product] = products;
  const roots = Resource.findAll(product);
  assert.equal(roots.length, 2);

  await t.test('getProduct gives the product passed to findAll, for every root', () => {
    assert.equal(roots[0].getProduct(), product);
    assert.equal(roots[1].getProduct(), product);
    assert.equal(roots[0].getProduct(), roots[0].getProduct());
  });

  await t.test('getUri gives fresh equal copies', () => {
    const a = roots[0].getUri();
    const b = roots[0].getUri();
    assert.ok(a instanceof Uri);
    assert.notEqual(a, b);
    assert.ok(a.isEqual(b));
    assert.equal(a.toString(), fileUrl(tree.path('w/app/entry/a')));
  });

  await t.test('each findAll makes new objects', () => {
    const again = Resource.findAll(product);
    assert.notEqual(again[0], roots[0]);
    assert.equal(again[0].getProduct(), product);
  });
});

test('failures', async (t) => {
  const { module, products } = productsWith(t, [{ name: 'default' }]);
  const [product] = products;
  const [root] = Resource.findAll(product);

  await t.test('findAll and create refuse a parent that is not a Product', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Unwrap value [quorvel::product::Product] from class Reference failed',
    };
    for (const value of [{}, undefined, module, root, Object.create(Product.prototype)]) {
      assert.throws(() => Resource.findAll(value), expected);
      assert.throws(() => Resource.create(value, '/'), expected);
    }
  });

  await t.test('create needs a string path', () => {
    for (const value of [1, undefined, null, {}, root.getUri()]) {
      assert.throws(() => Resource.create(product, value), { code: 'StringExpected' });
    }
  });

  await t.test('instance methods refuse a `this` of another kind', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Failed to unwrap exclusive reference of `Resource` type from napi value',
    };
    for (const method of ['getProduct', 'getUri']) {
      for (const self of [{}, undefined, product, module, Object.create(Resource.prototype)]) {
        assert.throws(() => Resource.prototype[method].call(self), expected, method);
      }
    }
  });
});
