'use strict';
// One real workspace walked from the workspace folder down to the entries of its element files,
// the way a host does it, checked against what the files on disk say.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { nativePath } = require('./helpers/host-path');

const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference,
} = require('../..');
const { TESTDATA, listingOrder, cut } = require('./helpers/chain');

const WORKSPACES = path.join(TESTDATA, 'workspaces');
const WORKSPACE = path.join(WORKSPACES, 'codelabs', 'Ability');
const PROJECT = path.join(WORKSPACE, 'StageAbility');

const fsPath = (object) => nativePath(object.getUri().fsPath());

// Everything below a workspace folder, one level per class.
function walk(folder) {
  const detector = ProjectDetector.create(pathToFileURL(folder).href);
  const projects = Project.findAll(detector);
  const tree = [];
  for (const project of projects) {
    for (const module of Module.findAll(project)) {
      for (const product of Product.findAll(module)) {
        for (const resource of Resource.findAll(product)) {
          for (const resourceDirectory of ResourceDirectory.findAll(resource)) {
            const elementDirectory = ElementDirectory.from(resourceDirectory);
            const files = elementDirectory === null ? [] : ElementJsonFile.findAll(elementDirectory);
            tree.push({
              project, module, product, resource, resourceDirectory, elementDirectory,
              files: files.map((file) => ({ file, refs: ElementJsonFileReference.findAll(file) })),
            });
          }
        }
      }
    }
  }
  return { detector, projects, tree };
}

// The entries a plain JSON element file holds, read with JSON.parse.
function entriesOf(text) {
  const entries = [];
  for (const [type, list] of Object.entries(JSON.parse(text))) {
    if (!Array.isArray(list)) continue;
    for (const item of list) {
      if (item && typeof item.name === 'string' && typeof item.value === 'string') entries.push([type, item.name, item.value]);
    }
  }
  return entries;
}

test('the Ability workspace down to its element entries', async (t) => {
  const { detector, projects, tree } = walk(WORKSPACE);

  await t.test('projects, modules, products and resource roots', () => {
    assert.deepEqual(projects.map(fsPath).sort(),
      ['PagesRouter', 'StageAbility', 'StageAbilityDemo'].map((p) => path.join(WORKSPACE, p)));
    for (const project of projects) assert.equal(project.getProjectDetector(), detector);
    const stage = projects.find((p) => fsPath(p) === PROJECT);
    const modules = Module.findAll(stage);
    assert.deepEqual(modules.map(fsPath), [path.join(PROJECT, 'entry'), path.join(PROJECT, 'device')]);
    // The module profiles have no top-level "name"; the names in the project profile are not read.
    assert.deepEqual(modules.map((m) => m.getModuleName()), ['', '']);
    const products = Product.findAll(modules[0]);
    assert.deepEqual(products.map((p) => p.getName()), ['default']);
    const roots = Resource.findAll(products[0]);
    assert.deepEqual(roots.map(fsPath), [path.join(PROJECT, 'entry', 'src', 'main', 'resources')]);
    assert.equal(roots[0].getProduct(), products[0]);
  });

  const entryRoot = path.join(PROJECT, 'entry', 'src', 'main', 'resources');
  const inEntry = tree.filter((n) => fsPath(n.resource) === entryRoot);

  await t.test('resource directories and their qualifiers', () => {
    const expected = listingOrder(entryRoot).filter((n) => ['base', 'en_US', 'zh_CN'].includes(n));
    assert.deepEqual(inEntry.map((n) => path.basename(fsPath(n.resourceDirectory))), expected);
    const qualifiers = Object.fromEntries(inEntry.map((n) => [path.basename(fsPath(n.resourceDirectory)), n.resourceDirectory.getQualifiers()]));
    assert.deepEqual(qualifiers, {
      base: 'base',
      en_US: [{ qualifier_type: 'LanguageCode', qualifier_value: 'en' }, { qualifier_type: 'RegionCode', qualifier_value: 'US' }],
      zh_CN: [{ qualifier_type: 'LanguageCode', qualifier_value: 'zh' }, { qualifier_type: 'RegionCode', qualifier_value: 'CN' }],
    });
    for (const n of inEntry) {
      assert.equal(n.resourceDirectory.getResource(), n.resource);
      assert.ok(n.elementDirectory, 'every directory here has an element directory');
      assert.equal(fsPath(n.elementDirectory), path.join(fsPath(n.resourceDirectory), 'element'));
      assert.equal(n.elementDirectory.getResourceDirectory(), n.resourceDirectory);
    }
  });

  await t.test('element files and their entries match the files on disk', () => {
    for (const n of inEntry) {
      const dir = fsPath(n.elementDirectory);
      const expected = listingOrder(dir).filter((name) => name.endsWith('.json'));
      assert.deepEqual(n.files.map(({ file }) => path.basename(fsPath(file))), expected, dir);
      for (const { file, refs } of n.files) {
        const text = fs.readFileSync(fsPath(file), 'utf8');
        assert.equal(file.getContent(), text);
        assert.equal(file.getElementDirectory(), n.elementDirectory);
        assert.deepEqual(file.parse(), JSON.parse(text));
        assert.deepEqual(refs.map((r) => [r.getElementType(), r.getNameText(), JSON.parse(r.getValueFullText())]), entriesOf(text));
        for (const ref of refs) {
          assert.equal(ref.getElementJsonFile(), file);
          assert.equal(cut(text, ref.getNameStart(), ref.getNameEnd()), ref.getNameFullText());
          assert.equal(cut(text, ref.getValueStart(), ref.getValueEnd()), ref.getValueFullText());
        }
      }
    }
  });

  await t.test('known entries in both reference forms', () => {
    const find = (dirName, fileName, ets) => {
      const n = inEntry.find((x) => path.basename(fsPath(x.resourceDirectory)) === dirName);
      const { file, refs } = n.files.find(({ file: f }) => path.basename(fsPath(f)) === fileName);
      const ref = refs.find((r) => r.toEtsFormat() === ets);
      assert.ok(ref, `${ets} in ${dirName}/${fileName}`);
      return { ref, text: file.getContent() };
    };
    const cases = [
      ['base', 'string.json', 'app.string.EntryAbility_label', '$string:EntryAbility_label', 'StageAbility'],
      ['base', 'color.json', 'app.color.start_window_background', '$color:start_window_background', '#FFFFFF'],
      ['en_US', 'string.json', 'app.string.module_desc', '$string:module_desc', 'Entry Description'],
      ['zh_CN', 'string.json', 'app.string.return_message', '$string:return_message', 'SecondAbility\u7684Second Page\u8FD4\u56DE\u7684\u6570\u503C'],
    ];
    for (const [dirName, fileName, ets, json, value] of cases) {
      const { ref, text } = find(dirName, fileName, ets);
      assert.equal(ref.toJsonFormat(), json);
      assert.equal(ref.getValueText(), value);
      assert.equal(ref.getFullElementType(), `"${ref.getElementType()}"`);
      // Positions count code points; in the zh_CN file the CJK text before the name makes the
      // byte offset larger.
      const quoted = `"${ref.getNameText()}"`;
      const utf16 = text.indexOf(quoted);
      assert.equal(ref.getNameStart(), [...text.slice(0, utf16)].length);
      assert.equal(cut(text, ref.getNameStart(), ref.getNameEnd()), quoted);
      if (dirName === 'zh_CN') assert.ok(ref.getNameStart() < Buffer.byteLength(text.slice(0, utf16)));
    }
  });
});

test('every element entry in the real workspaces of test/data has consistent texts and positions', async (t) => {
  for (const name of fs.readdirSync(WORKSPACES).filter((n) => fs.statSync(path.join(WORKSPACES, n)).isDirectory() && n !== 'LICENSES')) {
    await t.test(name, () => {
      const { tree } = walk(path.join(WORKSPACES, name));
      let references = 0;
      for (const n of tree) {
        for (const { file, refs } of n.files) {
          const text = file.getContent();
          for (const ref of refs) {
            references += 1;
            assert.equal(cut(text, ref.getNameStart(), ref.getNameEnd()), ref.getNameFullText(), fsPath(file));
            assert.equal(cut(text, ref.getValueStart(), ref.getValueEnd()), ref.getValueFullText(), fsPath(file));
            assert.ok(ref.getNameStart() < ref.getNameEnd() && ref.getValueStart() < ref.getValueEnd());
            assert.equal(ref.toEtsFormat(), `app.${ref.getElementType()}.${ref.getNameText()}`);
            assert.equal(ref.toJsonFormat(), `$${ref.getElementType()}:${ref.getNameText()}`);
          }
        }
      }
      assert.ok(references > 0, `${name} has element entries`);
    });
  }
});
