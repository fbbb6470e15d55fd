'use strict';
// What a Windows host sees (run under wine by npm run test:win32; skipped elsewhere): the
// forms in which it may pass its paths, names compared byte for byte on a file system that
// ignores case, and a workspace made hostile from the Linux side, whose links, FIFO and
// non-UTF-8 name wine presents in its own way.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const { ProjectDetector, Project, Module, ElementDirectory, ElementJsonFile, Uri } = require('../..');
const { useTree, projectProfile, moduleProfile, runGuarded } = require('./helpers/fixture');
const { WINDOWS } = require('./helpers/host-path');

const skip = !WINDOWS && 'Windows only';

function appTree(t, extra = {}) {
  return useTree(t, {
    'w/app/build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }], { name: 'entry' }),
    ...extra,
  });
}

test('a Windows host passes its paths in the forms the README gives', { skip }, (t) => {
  const tree = appTree(t);
  const native = tree.native('w');  // C:\users\...\w
  const slashed = native.replaceAll('\\', '/');
  const [drive, rest] = [slashed[0], slashed.slice(2)];
  const forms = {
    "Uri.file('/' + 'C:/w')": Uri.file(`/${slashed}`),
    'the URL of pathToFileURL': Uri.parse(pathToFileURL(native).href),
    "VS Code's file:///c%3A/w": Uri.parse(`file:///${drive.toLowerCase()}%3A${encodeURI(rest)}`),
  };
  for (const [name, uri] of Object.entries(forms)) {
    const detector = ProjectDetector.create(uri.toString());
    const projects = Project.findAll(detector);
    assert.equal(projects.length, 1, name);
    assert.equal(projects[0].getUri().fsPath().toLowerCase(), `/${slashed}/app`.toLowerCase(), name);
    assert.ok(Project.create(detector, `${uri.fsPath()}/app`), name);
    assert.deepEqual(Module.findAll(projects[0]).map((m) => m.getModuleName()), ['entry'], name);
  }
  // What names nothing on Windows, although the folder exists.
  const detector = ProjectDetector.create(pathToFileURL(native).href);
  const refused = {
    'a native path (a URL whose scheme is the drive letter)': path.join(native, 'app'),
    'a path without a drive': `${rest}/app`,
    'a backslash after the drive': `/${drive}:${rest.replaceAll('/', '\\')}\\app`,
  };
  for (const [name, where] of Object.entries(refused)) {
    assert.equal(Project.create(detector, where), null, name);
  }
});

test('names compare byte for byte; what is opened by name follows the file system', { skip }, (t) => {
  const tree = useTree(t, {
    'w/app/Build-Profile.json5': projectProfile([{ srcPath: './entry' }]),
    'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }]),
    'w/res/base/Element/STRING.JSON': '{ "string": [{ "name": "a", "value": "b" }] }',
  });
  const detector = ProjectDetector.create(tree.url('w'));
  assert.deepEqual(Project.findAll(detector), [], 'the walk looks for build-profile.json5 exactly');
  const project = Project.create(detector, tree.path('w/app'));
  assert.ok(project, 'Project.create opens the profile by name, and the name matches');
  const [module] = Module.findAll(project);
  const { Product, Resource, ResourceDirectory } = require('../..');
  const [product] = Product.findAll(module);
  const resource = Resource.create(product, tree.path('w/res'));
  const [base] = ResourceDirectory.findAll(resource);
  const element = ElementDirectory.from(base);
  assert.ok(element, 'ElementDirectory.from finds Element');
  assert.deepEqual(ElementJsonFile.findAll(element), [], 'STRING.JSON has no .json extension');
  const file = ElementJsonFile.create(element, `${element.getUri().fsPath()}/string.json`);
  assert.ok(file, 'create opens STRING.JSON as string.json');
  assert.match(file.getContent(), /"name": "a"/);
});

test('a workspace with link loops, a link to a directory, a FIFO and a non-UTF-8 name', {
  skip: (skip || !process.env.QUORVEL_TEST_WINE_FIXTURE) && 'under wine, with the fixture the runner makes',
}, () => {
  // In a child, so that a walk that loops or a read that blocks fails instead of hanging.
  const r = runGuarded(`
    const q = quorvel;
    const d = q.ProjectDetector.create(args[0]);
    const out = { projects: [], directories: [], files: [] };
    for (const p of q.Project.findAll(d)) {
      out.projects.push(q.Uri.basename(p.getUri()));
      for (const m of q.Module.findAll(p)) for (const pr of q.Product.findAll(m)) {
        for (const r of q.Resource.findAll(pr)) for (const rd of q.ResourceDirectory.findAll(r)) {
          out.directories.push(q.Uri.basename(rd.getUri()));
          const ed = q.ElementDirectory.from(rd);
          for (const f of ed ? q.ElementJsonFile.findAll(ed) : []) {
            out.files.push([q.Uri.basename(f.getUri()), f.getContent().length]);
            q.ElementJsonFileReference.findAll(f);
          }
        }
      }
    }
    console.log(JSON.stringify(out));
  `, [pathToFileURL(process.env.QUORVEL_TEST_WINE_FIXTURE).href], 120_000);
  assert.equal(r.blocked, false, 'the road ends');
  assert.equal(r.status, 0, r.stderr);
  assert.deepEqual(r.result.projects, ['app'], 'the loops and app/self, app/entry/up add nothing');
  assert.deepEqual(r.result.directories, ['base'], 'zh_CN, a link to base, is not listed');
  const files = new Map(r.result.files);
  assert.ok(files.get('string.json') > 0);
  // Wine shows the name's bytes ED A0 80 as two U+FFFD, and the file under that name.
  assert.equal(files.get('x%EF%BF%BD%EF%BF%BD.json'), 2);
  assert.equal(files.has('fifo.json'), false, 'wine lists no FIFO');
});

test('the add-on loads into an executable of another name, as editors run their extensions', { skip }, (t) => {
  const { spawnSync } = require('node:child_process');
  const fs = require('node:fs');
  const tree = useTree(t, {});
  const host = tree.native('editor-host.exe');
  fs.copyFileSync(process.execPath, host);
  const addon = require.resolve('../..');
  const r = spawnSync(host, ['-e', `const q = require(${JSON.stringify(addon)}); console.log(q.Uri.file('/C:/w/x').fsPath())`], {
    encoding: 'utf8',
    timeout: 60_000,
  });
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout.trim(), '/C:/w/x');
});
