'use strict';
// Paths that name nothing: a path holding a NUL byte, and an empty or relative one, never
// reach the file system, whether a caller passes it or a profile member spells it. Each
// case would find something if it did: the path cut at its NUL names a real entry, and the
// working directory of this process holds every kind of profile and element file.
const test = require('node:test');
const assert = require('node:assert/strict');

const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile,
} = require('../..');
const { makeTree, fileUrl, projectProfile, moduleProfile } = require('./helpers/fixture');

const STRINGS = JSON.stringify({ string: [{ name: 'x', value: 'y' }] });
const NUL = '\u0000';

// The workspace: a project whose "modules" list one real module and one srcPath with a NUL,
// a module whose targets spell resource roots with NULs, and the entries each cut path names.
const workspace = makeTree({
  'ws/build-profile.json5': projectProfile([
    { name: 'm', srcPath: './m' },
    { name: 'cut', srcPath: `m/build-profile.json5${NUL}` },
    { name: 'cut2', srcPath: `m${NUL}/x` },
  ]),
  'ws/m/build-profile.json5': moduleProfile([
    { name: 'default' },
    { name: 'dirs', resource: { directories: [`r1${NUL}zz`, './r1', `r1${NUL}`] } },
    { name: `x${NUL}` },
  ], { name: 'm' }),
  'ws/m/src/main/resources/base/element/string.json': STRINGS,
  'ws/m/src/main/resources/zh_CN/element/string.json': STRINGS,
  'ws/m/r1/base/element/string.json': STRINGS,
  'ws/m/src/x/base/element/string.json': STRINGS,
});

// The working directory: a profile that is both a project and a module profile, and element
// files and resource directories where any relative read would look.
const cwd = makeTree({
  'build-profile.json5': JSON.stringify({ app: {}, modules: [{ srcPath: '.' }], targets: [{ name: 'default' }] }),
  'string.json': STRINGS,
  'element/string.json': STRINGS,
  'base/element/string.json': STRINGS,
  'zh_CN/element/string.json': STRINGS,
  'src/main/resources/base/element/string.json': STRINGS,
});
const before = process.cwd();
process.chdir(cwd.root);
test.after(() => {
  process.chdir(before);
  workspace.remove();
  cwd.remove();
});

const WS = workspace.path('ws');
const M = workspace.path('ws/m');
const R = workspace.path('ws/m/src/main/resources');
const E = workspace.path('ws/m/src/main/resources/base/element');

// The sound objects every case starts from.
function parents() {
  const detector = ProjectDetector.create(fileUrl(WS));
  const project = Project.create(detector, WS);
  const module = Module.create(project, M);
  const products = Object.fromEntries(Product.findAll(module).map((p) => [p.getName(), p]));
  const resource = Resource.create(products.default, R);
  const directory = ResourceDirectory.create(resource, `${R}/base`);
  const elements = ElementDirectory.from(directory);
  assert.ok(project && module && resource && directory && elements, 'the fixture is sound');
  return { detector, project, module, products, resource, directory, elements };
}

const paths = (objects) => objects.map((o) => o.getUri().fsPath());

// [what, call, expected]: a factory's result is null; a findAll's is the fsPaths it keeps.
const CASES = [
  // From caller arguments, a NUL byte.
  ['ProjectDetector then Project.findAll, workspace URL ending in %00',
    () => paths(Project.findAll(ProjectDetector.create(`${fileUrl(WS)}%00`))), []],
  ['Project.create, path with NUL', (p) => Project.create(p.detector, `${WS}${NUL}zz`), null],
  ['Module.create, path of the profile then NUL',
    (p) => Module.create(p.project, `${M}/build-profile.json5${NUL}`), null],
  ['Module.create, URL with %00',
    (p) => Module.create(p.project, `${fileUrl(M)}/build-profile.json5%00`), null],
  ['Resource.create, path with NUL', (p) => Resource.create(p.products.default, `${R}${NUL}zz`), null],
  ['ResourceDirectory.create, NUL inside',
    (p) => ResourceDirectory.create(p.resource, `${R}/zh_CN${NUL}/base`), null],
  ['ResourceDirectory.create, URL with %00',
    (p) => ResourceDirectory.create(p.resource, `${fileUrl(R)}/zh_CN%00/base`), null],
  ['ElementJsonFile.create, NUL before a .json end',
    (p) => ElementJsonFile.create(p.elements, `${E}/string.json${NUL}x.json`), null],
  ['ElementJsonFile.create, URL with %00',
    (p) => ElementJsonFile.create(p.elements, `${fileUrl(E)}/string.json%00.json`), null],
  // From profile members, a NUL byte.
  ['Module.findAll, "srcPath" with NUL', (p) => paths(Module.findAll(p.project)), [M]],
  ['Resource.findAll, "resource"/"directories" with NUL',
    (p) => paths(Resource.findAll(p.products.dirs)), [`${M}/r1`]],
  ['ResourceDirectory.findAll, default root of a target named with NUL',
    (p) => Resource.findAll(p.products[`x${NUL}`]).map((r) => paths(ResourceDirectory.findAll(r))),
    [[]]],
  // No file-system path at all: would be read against the working directory.
  ['Project.findAll, workspace URL without a path',
    () => paths(Project.findAll(ProjectDetector.create('untitled:Untitled-1'))), []],
  ['Project.create, URL without a path', (p) => Project.create(p.detector, 'untitled:Untitled-1'), null],
  ['Module.create, URL without a path', (p) => Module.create(p.project, 'untitled:Untitled-1'), null],
  ['Module.create, URL with an empty host path', (p) => Module.create(p.project, 'https://h'), null],
  ['Resource.create, URL without a path',
    (p) => Resource.create(p.products.default, 'untitled:Untitled-1'), null],
  ['ResourceDirectory.create, URL without a path',
    (p) => ResourceDirectory.create(p.resource, 'untitled:base'), null],
  ['ElementJsonFile.create, URL without a path',
    (p) => ElementJsonFile.create(p.elements, 'untitled:string.json'), null],
];

test('paths with a NUL byte, empty or relative, name nothing', () => {
  const p = parents();
  for (const [what, call, expected] of CASES) assert.deepEqual(call(p), expected, what);
  // The same factories find what a sound path names.
  assert.deepEqual(paths(Project.findAll(p.detector)), [WS]);
  assert.equal(Module.create(p.project, M).getModuleName(), 'm');
  assert.ok(ElementJsonFile.create(p.elements, `${E}/string.json`));
  assert.ok(ResourceDirectory.create(p.resource, `${R}/zh_CN`));
});
