'use strict';
// Resource directories as a host sees them: which entries of a resource root are listed, which
// paths create accepts, what getQualifiers reports, and the failures.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const { ResourceDirectory, Resource, Uri } = require('../..');
const { hostPath } = require('./helpers/host-path');
const { tempDir, resourceAt, listingOrder } = require('./helpers/chain');

// A resource root under a fresh project; `dirs` become directories, `files` regular files.
function rootWith(t, { dirs = [], files = [] } = {}) {
  const base = tempDir(t);
  const root = path.join(base, 'res');
  const chain = resourceAt(path.join(base, 'project'), root);
  for (const name of dirs) fs.mkdirSync(path.join(root, name));
  for (const name of files) fs.writeFileSync(path.join(root, name), 'x');
  return { ...chain, base, root };
}

const names = (dirs) => dirs.map((d) => path.posix.basename(d.getUri().fsPath()));

test('findAll lists base, the fixed names and qualifier directories in listing order', async (t) => {
  await t.test('the mixed root', (t) => {
    const { resource, root } = rootWith(t, {
      dirs: ['base', 'zh_CN', 'dark', 'en_GB-phone', 'rawfile', 'element', '.git'],
      files: ['zh_TW'],
    });
    const expected = listingOrder(root).filter((n) => ['base', 'zh_CN', 'dark', 'en_GB-phone', 'rawfile'].includes(n));
    const found = ResourceDirectory.findAll(resource);
    assert.ok(Array.isArray(found));
    assert.deepEqual(names(found), expected);
    found.forEach((dir, i) => {
      assert.ok(dir instanceof ResourceDirectory);
      assert.equal(dir.getUri().fsPath(), hostPath(path.join(root, expected[i])));
      assert.equal(dir.getUri().toString(), pathToFileURL(path.join(root, expected[i])).href);
    });
  });

  await t.test('near misses of the fixed names and of qualifier names are left out', (t) => {
    const { resource, root } = rootWith(t, {
      dirs: ['Base', 'RAWFILE', 'resfiles', 'zh-CN', 'base ', 'src', 'media', 'resfile', 'zh_CN', 'mcc460_mnc00-dark'],
    });
    const expected = listingOrder(root).filter((n) => ['resfile', 'zh_CN', 'mcc460_mnc00-dark'].includes(n));
    assert.deepEqual(names(ResourceDirectory.findAll(resource)), expected);
  });

  await t.test('a symbolic link to a directory is not listed, but create follows it', (t) => {
    const { resource, root, base } = rootWith(t, { dirs: ['base'] });
    fs.mkdirSync(path.join(base, 'target'));
    fs.symlinkSync(path.join(base, 'target'), path.join(root, 'dark'));
    assert.deepEqual(names(ResourceDirectory.findAll(resource)), ['base']);
    const linked = ResourceDirectory.create(resource, hostPath(path.join(root, 'dark')));
    assert.ok(linked instanceof ResourceDirectory);
    assert.equal(linked.getUri().fsPath(), hostPath(path.join(root, 'dark')));
    assert.deepEqual(linked.getQualifiers(), [{ qualifier_type: 'ColorMode', qualifier_value: 'dark' }]);
  });

  await t.test('a directory name outside ASCII is analysed as text', (t) => {
    const { resource } = rootWith(t, { dirs: ['zh_\u4E2D'] });
    const [dir] = ResourceDirectory.findAll(resource);
    assert.ok(dir);
    assert.deepEqual(dir.getQualifiers(), [
      { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
      { qualifier_type: 'LanguageCode', qualifier_value: '\u4E2D' },
    ]);
  });

  await t.test('an empty root gives an empty array', (t) => {
    const { resource } = rootWith(t);
    assert.deepEqual(ResourceDirectory.findAll(resource), []);
  });

  await t.test('a root that has vanished or become a file gives an empty array', (t) => {
    const { resource, root } = rootWith(t, { dirs: ['base'] });
    fs.rmSync(root, { recursive: true });
    assert.deepEqual(ResourceDirectory.findAll(resource), []);
    fs.writeFileSync(root, 'not a directory');
    assert.deepEqual(ResourceDirectory.findAll(resource), []);
  });

  await t.test('the default root of a product, which does not exist, gives an empty array', (t) => {
    const { product } = rootWith(t);
    const [root] = Resource.findAll(product);
    assert.ok(root);
    assert.equal(fs.existsSync(root.getUri().fsPath()), false);
    assert.deepEqual(ResourceDirectory.findAll(root), []);
  });

  await t.test('a root given with a trailing slash joins names with one slash', (t) => {
    const { product, root } = rootWith(t, { dirs: ['base'] });
    const slashed = Resource.create(product, `${pathToFileURL(root).href}/`);
    assert.ok(slashed);
    const [dir] = ResourceDirectory.findAll(slashed);
    assert.equal(dir.getUri().fsPath(), hostPath(path.join(root, 'base')));
    assert.equal(dir.getUri().toString(), `${pathToFileURL(root).href}/base`);
  });

  await t.test('each call sees the disk as it is then', (t) => {
    const { resource, root } = rootWith(t, { dirs: ['base'] });
    assert.equal(ResourceDirectory.findAll(resource).length, 1);
    fs.mkdirSync(path.join(root, 'dark'));
    assert.deepEqual(names(ResourceDirectory.findAll(resource)).sort(), ['base', 'dark']);
  });
});

test('create tests the path and the name', async (t) => {
  await t.test('cases', (t) => {
    const { resource, base, root } = rootWith(t);
    const elsewhere = path.join(base, 'far', 'away');
    fs.mkdirSync(path.join(elsewhere, 'base'), { recursive: true });
    fs.mkdirSync(path.join(elsewhere, 'src'));
    fs.mkdirSync(path.join(elsewhere, 'mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi'));
    fs.writeFileSync(path.join(root, 'dark'), 'a file');
    fs.mkdirSync(path.join(root, 'zh_CN'));
    fs.symlinkSync(path.join(base, 'nowhere'), path.join(root, 'light'));
    const cases = [
      [path.join(elsewhere, 'base'), true],
      [path.join(elsewhere, 'mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi'), true],
      [pathToFileURL(path.join(elsewhere, 'base')).href, true],
      [`${path.join(root, 'zh_CN')}/`, true],
      [path.join(elsewhere, 'src'), false],
      [path.join(root, 'dark'), false],
      [path.join(root, 'missing'), false],
      [path.join(root, 'light'), false],
      [elsewhere, false],
      // A URL whose path ends in a slash has an empty last segment: no name, no directory.
      [`${pathToFileURL(path.join(elsewhere, 'base')).href}/`, false],
    ];
    for (const [input, accepted] of cases) {
      const dir = ResourceDirectory.create(resource, hostPath(input));
      if (accepted) {
        assert.ok(dir instanceof ResourceDirectory, input);
        assert.equal(dir.getResource(), resource);
      } else {
        assert.equal(dir, null, input);
      }
    }
  });

  await t.test('the path is read as Uri.file reads it', (t) => {
    const { resource, root } = rootWith(t, { dirs: ['zh_CN'] });
    const dir = ResourceDirectory.create(resource, hostPath(`${root}//./zh_CN/`));
    assert.ok(dir);
    assert.ok(dir.getUri().isEqual(Uri.file(hostPath(path.join(root, 'zh_CN')))));
    assert.equal(dir.getUri().toString(), pathToFileURL(path.join(root, 'zh_CN')).href);
  });

  await t.test('the name is read from the URL as stored, percent-encoded', (t) => {
    // findAll analyses the listed name as text, create the last URL segment: a name outside
    // ASCII passes the first and fails the second.
    const { resource, root } = rootWith(t, { dirs: ['zh_\u4E2D'] });
    assert.equal(ResourceDirectory.findAll(resource).length, 1);
    assert.equal(ResourceDirectory.create(resource, hostPath(path.join(root, 'zh_\u4E2D'))), null);
  });
});

test('getQualifiers reports what the name means', async (t) => {
  const cases = [
    ['base', 'base'],
    ['rawfile', 'rawfile'],
    ['resfile', 'resfile'],
    ['zh_CN', [
      { qualifier_type: 'LanguageCode', qualifier_value: 'zh' },
      { qualifier_type: 'RegionCode', qualifier_value: 'CN' },
    ]],
    ['dark', [{ qualifier_type: 'ColorMode', qualifier_value: 'dark' }]],
    ['DARK', [{ qualifier_type: 'ColorMode', qualifier_value: 'DARK' }]],
    ['en_GB-phone', [
      { qualifier_type: 'LanguageCode', qualifier_value: 'en' },
      { qualifier_type: 'RegionCode', qualifier_value: 'GB' },
      { qualifier_type: 'DeviceType', qualifier_value: 'phone' },
    ]],
    ['mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi', [
      ['MCC', 'mcc460'], ['MNC', 'mnc00'], ['LanguageCode', 'zh'], ['LanguageCode', 'Hans'],
      ['RegionCode', 'CN'], ['Orientation', 'vertical'], ['DeviceType', 'phone'], ['ColorMode', 'dark'],
      ['ScreenDensity', 'xxldpi'],
    ].map(([qualifier_type, qualifier_value]) => ({ qualifier_type, qualifier_value }))],
  ];
  const { resource, root } = rootWith(t, { dirs: cases.map(([name]) => name) });
  for (const [name, expected] of cases) {
    await t.test(name, () => {
      const dir = ResourceDirectory.create(resource, hostPath(path.join(root, name)));
      assert.ok(dir);
      const qualifiers = dir.getQualifiers();
      assert.deepEqual(qualifiers, expected);
      for (const entry of Array.isArray(qualifiers) ? qualifiers : []) {
        assert.deepEqual(Object.keys(entry), ['qualifier_type', 'qualifier_value']);
      }
      if (Array.isArray(qualifiers)) assert.notEqual(dir.getQualifiers(), qualifiers, 'a fresh value per call');
    });
  }
});

test('parents and Uris', async (t) => {
  await t.test('every listed directory returns the very Resource passed in', (t) => {
    const { resource } = rootWith(t, { dirs: ['base', 'zh_CN', 'dark', 'rawfile'] });
    const found = ResourceDirectory.findAll(resource);
    assert.equal(found.length, 4);
    for (const dir of found) assert.equal(dir.getResource(), resource);
  });

  await t.test('create does not care which Resource it is given', (t) => {
    const { product, root, base } = rootWith(t, { dirs: ['base'] });
    fs.mkdirSync(path.join(base, 'other'));
    const other = Resource.create(product, hostPath(path.join(base, 'other')));
    const dir = ResourceDirectory.create(other, hostPath(path.join(root, 'base')));
    assert.equal(dir.getResource(), other);
  });

  await t.test('getUri returns a fresh copy each time', (t) => {
    const { resource } = rootWith(t, { dirs: ['base'] });
    const [dir] = ResourceDirectory.findAll(resource);
    const a = dir.getUri();
    const b = dir.getUri();
    assert.ok(a instanceof Uri);
    assert.notEqual(a, b);
    assert.ok(a.isEqual(b));
    assert.equal(a.toString(), b.toString());
  });

  await t.test('two findAll calls give distinct objects for the same directories', (t) => {
    const { resource } = rootWith(t, { dirs: ['base'] });
    const [a] = ResourceDirectory.findAll(resource);
    const [b] = ResourceDirectory.findAll(resource);
    assert.notEqual(a, b);
    assert.ok(a.getUri().isEqual(b.getUri()));
  });
});

test('wrong arguments and a wrong this throw', (t) => {
  const { resource, module, product, root } = rootWith(t, { dirs: ['base'] });
  const [dir] = ResourceDirectory.findAll(resource);
  const notResource = {
    code: 'InvalidArg',
    message: 'Unwrap value [quorvel::resource::Resource] from class Reference failed',
  };
  for (const value of [module, product, dir, {}, undefined, null, 'res']) {
    assert.throws(() => ResourceDirectory.findAll(value), notResource);
    assert.throws(() => ResourceDirectory.create(value, hostPath(path.join(root, 'base'))), notResource);
  }
  // The parent is converted before the path.
  assert.throws(() => ResourceDirectory.create(product, 42), notResource);
  for (const value of [42, undefined, null, {}, Uri.file(hostPath(path.join(root, 'base')))]) {
    assert.throws(() => ResourceDirectory.create(resource, value), { code: 'StringExpected' });
  }
  const notThis = {
    code: 'InvalidArg',
    message: 'Failed to unwrap exclusive reference of `ResourceDirectory` type from napi value',
  };
  for (const method of ['getQualifiers', 'getResource', 'getUri']) {
    for (const self of [resource, {}, Object.create(ResourceDirectory.prototype), undefined]) {
      assert.throws(() => ResourceDirectory.prototype[method].call(self), notThis, method);
    }
  }
});
