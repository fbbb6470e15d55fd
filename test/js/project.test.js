'use strict';
// Project as a host sees it: the workspace walk behind findAll, create, the profile
// accessors, the profile test and number rules, reload, and the failures.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const { ProjectDetector, Project, Module, Product, Resource, Uri } = require('../..');
const {
  WORKSPACES, fifoSupported, useTree, fileUrl, projectProfile, moduleProfile, runGuarded,
} = require('./helpers/fixture');
const { hostPath, nativePath } = require('./helpers/host-path');

const PROJECT = projectProfile();
const MODULE = moduleProfile();

function detectorFor(dir) {
  return ProjectDetector.create(fileUrl(dir));
}

function fsPaths(objects) {
  return objects.map((o) => o.getUri().fsPath());
}

function uriPaths(uris) {
  return uris.map((u) => u.fsPath());
}

function sorted(list) {
  return [...list].sort();
}

test('findAll walks the workspace with its exclusion rules', async (t) => {
  const tree = useTree(t, {
    'outside/proj/build-profile.json5': PROJECT,
    'w/a/build-profile.json5': PROJECT,
    'w/a/entry/build-profile.json5': MODULE,
    'w/.cache/p/build-profile.json5': PROJECT,
    'w/node_modules/p/build-profile.json5': PROJECT,
    'w/oh_modules/p/build-profile.json5': PROJECT,
    'w/a/.preview/p/build-profile.json5': PROJECT,
    'w/deep/x/node_modules/y/p/build-profile.json5': PROJECT,
    'w/nodemodules/p/build-profile.json5': PROJECT,
    'w/Node_Modules/p/build-profile.json5': PROJECT,
    'w/a.b/p/build-profile.json5': PROJECT,
    'w/.hidden-file-dir/build-profile.json5': PROJECT,
    'w/nest/build-profile.json5': PROJECT,
    'w/nest/inner/build-profile.json5': PROJECT,
    'w/nest/inner/more/deeper/build-profile.json5': PROJECT,
    'w/profile-is-dir/build-profile.json5/build-profile.json5': MODULE,
    'w/profile-is-link/build-profile.json5': { symlink: '../a/build-profile.json5' },
    'w/linked': { symlink: '../outside/proj' },
    'w/upper/Build-Profile.json5': PROJECT,
    'w/suffix/build-profile.json5.bak': PROJECT,
    'w/broken/build-profile.json5': '{ app: {}, modules: [ }',
    'w/empty/build-profile.json5': '',
  });
  const detector = detectorFor(tree.path('w'));
  const projects = Project.findAll(detector);

  await t.test('only the project directories that are walked are found', () => {
    assert.ok(Array.isArray(projects));
    for (const p of projects) assert.ok(p instanceof Project);
    assert.deepEqual(sorted(fsPaths(projects)), sorted([
      tree.path('w/a'),
      tree.path('w/nodemodules/p'),
      tree.path('w/Node_Modules/p'),
      tree.path('w/a.b/p'),
      tree.path('w/nest'),
      tree.path('w/nest/inner'),
      tree.path('w/nest/inner/more/deeper'),
    ]));
  });

  await t.test('every project keeps the detector passed in, and a second walk makes new objects', () => {
    for (const p of projects) assert.equal(p.getProjectDetector(), detector);
    const again = Project.findAll(detector);
    assert.equal(again.length, projects.length);
    for (const p of again) {
      assert.ok(!projects.includes(p));
      assert.equal(p.getProjectDetector(), detector);
    }
  });

  await t.test('the profile Uri lies in the project directory', () => {
    for (const p of projects) {
      assert.equal(p.getBuildProfileUri().fsPath(), path.posix.join(p.getUri().fsPath(), 'build-profile.json5'));
    }
  });
});

test('findAll: what the workspace folder itself is', async (t) => {
  const tree = useTree(t, {
    'w/a/build-profile.json5': PROJECT,
    'w/a/inner/build-profile.json5': PROJECT,
    'home/.ws/p/build-profile.json5': PROJECT,
    'home/node_modules/ws/p/build-profile.json5': PROJECT,
    'wlink': { symlink: 'w' },
    'regular/build-profile.json5': PROJECT,
    'regular/sub/build-profile.json5': PROJECT,
  });

  await t.test('a project folder as workspace is itself found, with what lies inside it', () => {
    const found = fsPaths(Project.findAll(detectorFor(tree.path('w/a'))));
    assert.deepEqual(sorted(found), sorted([tree.path('w/a'), tree.path('w/a/inner')]));
  });

  await t.test('a workspace URL naming the profile file makes its directory a project', () => {
    const found = fsPaths(Project.findAll(detectorFor(tree.path('regular/build-profile.json5'))));
    assert.deepEqual(found, [tree.path('regular')]);
  });

  await t.test('a linked workspace folder is followed, and paths keep the link', () => {
    const found = fsPaths(Project.findAll(detectorFor(tree.path('wlink'))));
    assert.deepEqual(sorted(found), sorted([tree.path('wlink/a'), tree.path('wlink/a/inner')]));
  });

  const empty = [
    ['a folder whose own path has a component beginning with "."', () => fileUrl(tree.path('home/.ws'))],
    ['a folder below such a component', () => fileUrl(tree.path('home/.ws/p'))],
    ['a folder below node_modules', () => fileUrl(tree.path('home/node_modules/ws'))],
    ['a folder that does not exist', () => fileUrl(tree.path('missing'))],
    ['an https URL (no file-system path)', () => 'https://example.com' + tree.path('w')],
    ['a file URL with a host other than localhost', () => 'file://server' + tree.path('w')],
    ['a URL with an opaque path', () => 'untitled:Untitled-1'],
  ];
  for (const [name, make] of empty) {
    await t.test(`${name} gives []`, () => {
      assert.deepEqual(Project.findAll(ProjectDetector.create(make())), []);
    });
  }
});

test('findAll: a directory name that is not UTF-8 hides the project below it', (t) => {
  const tree = useTree(t, { 'w/ok/build-profile.json5': PROJECT });
  const bad = Buffer.concat([Buffer.from(tree.path('w') + '/'), Buffer.from([0x62, 0xff, 0x64])]);
  try {
    fs.mkdirSync(bad);
  } catch (e) {
    t.skip(`the file system refuses the name: ${e.code}`);
    return;
  }
  fs.writeFileSync(Buffer.concat([bad, Buffer.from('/build-profile.json5')]), PROJECT);
  assert.deepEqual(fsPaths(Project.findAll(detectorFor(tree.path('w')))), [tree.path('w/ok')]);
});

test('findAll neither blocks on nor takes special files named build-profile.json5',
  { skip: !fifoSupported() && 'mkfifo is not available' }, (t) => {
    const tree = useTree(t, {
      'w/ok/build-profile.json5': PROJECT,
      'w/pipe/build-profile.json5': { fifo: true },
      'w/zero/build-profile.json5': { symlink: '/dev/zero' },
    });
    const r = runGuarded(`
      const { ProjectDetector, Project } = quorvel;
      const found = Project.findAll(ProjectDetector.create(args[0]));
      console.log(JSON.stringify(found.map((p) => p.getUri().fsPath())));
    `, [fileUrl(tree.path('w'))]);
    assert.equal(r.blocked, false, 'findAll did not return');
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(r.result, [tree.path('w/ok')]);
  });

test('create', async (t) => {
  const tree = useTree(t, {
    'p/build-profile.json5': PROJECT,
    'p/entry/build-profile.json5': MODULE,
    'noprofile/readme.txt': 'x',
    'bad/build-profile.json5': '{ app: {}',
    'plink': { symlink: 'p' },
    'profile-link/build-profile.json5': { symlink: '../p/build-profile.json5' },
    'my proj#1%/build-profile.json5': PROJECT,
  });
  const detector = detectorFor(tree.path('p'));

  const nulls = [
    ['a regular file', tree.path('p/build-profile.json5')],
    ['a missing directory', tree.path('missing')],
    ['a directory without a profile', tree.path('noprofile')],
    ['a directory with a module profile', tree.path('p/entry')],
    ['a directory with an unparsable profile', tree.path('bad')],
    ['a URL without a file-system path', 'https://example.com' + tree.path('p')],
  ];
  for (const [name, arg] of nulls) {
    await t.test(`${name} gives null`, () => {
      assert.equal(Project.create(detector, arg), null);
    });
  }

  await t.test('a project directory gives a Project of the detector passed', () => {
    const project = Project.create(detector, tree.path('p'));
    assert.ok(project instanceof Project);
    assert.equal(project.getProjectDetector(), detector);
    assert.equal(project.getUri().fsPath(), tree.path('p'));
    assert.equal(project.getUri().toString(), Uri.file(tree.path('p')).toString());
    assert.equal(project.getBuildProfileUri().fsPath(), tree.path('p', 'build-profile.json5'));
  });

  await t.test('a file URL string works like the path', () => {
    const byUrl = Project.create(detector, fileUrl(tree.path('my proj#1%')));
    const byPath = Project.create(detector, tree.path('my proj#1%'));
    assert.ok(byUrl && byPath);
    assert.equal(byUrl.getUri().fsPath(), tree.path('my proj#1%'));
    assert.equal(byUrl.getUri().toString(), byPath.getUri().toString());
    assert.equal(byUrl.getBuildProfileContent(), byPath.getBuildProfileContent());
  });

  await t.test('a link to a project directory is followed and its path kept', () => {
    const project = Project.create(detector, tree.path('plink'));
    assert.ok(project);
    assert.equal(project.getUri().fsPath(), tree.path('plink'));
    assert.equal(project.getBuildProfileUri().fsPath(), tree.path('plink', 'build-profile.json5'));
  });

  await t.test('a profile that is a link to a valid profile is read by create', () => {
    // Only the walk refuses links; create reads through them.
    const project = Project.create(detector, tree.path('profile-link'));
    assert.ok(project);
    assert.equal(project.getBuildProfileContent(), PROJECT);
  });

  await t.test('the detector\'s workspace does not matter', () => {
    const elsewhere = ProjectDetector.create('https://example.com/ws');
    const project = Project.create(elsewhere, tree.path('p'));
    assert.ok(project);
    assert.equal(project.getProjectDetector(), elsewhere);
  });

  await t.test('a path with "." and ".." pieces is kept as given', () => {
    const project = Project.create(detector, tree.path('noprofile') + '/../p');
    assert.ok(project);
    assert.equal(project.getUri().fsPath(), tree.path('noprofile') + '/../p');
  });

  await t.test('each call makes a new object', () => {
    const a = Project.create(detector, tree.path('p'));
    const b = Project.create(detector, tree.path('p'));
    assert.notEqual(a, b);
  });
});

test('create neither blocks on nor reads special files as the profile',
  { skip: !fifoSupported() && 'mkfifo is not available' }, (t) => {
    const tree = useTree(t, {
      'pipe/build-profile.json5': { fifo: true },
      'zero/build-profile.json5': { symlink: '/dev/zero' },
    });
    const r = runGuarded(`
      const { ProjectDetector, Project } = quorvel;
      const d = ProjectDetector.create('file:///nowhere');
      console.log(JSON.stringify(args.map((dir) => Project.create(d, dir))));
    `, [tree.path('pipe'), tree.path('zero')]);
    assert.equal(r.blocked, false, 'create did not return');
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(r.result, [null, null]);
  });

test('accessors', async (t) => {
  const content = [
    '// 工程配置 (project settings)',
    '{',
    '  modules: [ /* none yet */ ],',
    "  'app': { bundleName: 'com.example.app', },",
    '  zeta: 1,',
    '  "Beta": 2,',
    '  alpha: 3,',
    '  "é": 4,',
    '  "\uFF21": 5,',
    '  "\u{1F600}": 6,',
    '}',
    '',
  ].join('\n');
  const tree = useTree(t, { 'p/build-profile.json5': content });
  const project = Project.create(detectorFor(tree.path('p')), tree.path('p'));
  assert.ok(project);

  await t.test('getBuildProfileContent gives the text unchanged', () => {
    assert.equal(project.getBuildProfileContent(), content);
  });

  await t.test('getParsedBuildProfile orders members by the bytes of their keys', () => {
    const parsed = project.getParsedBuildProfile();
    // U+FF21 is EF BC A1 in UTF-8 and sorts before U+1F600 (F0 ...), unlike in UTF-16.
    assert.deepEqual(Object.keys(parsed), ['Beta', 'alpha', 'app', 'modules', 'zeta', 'é', '\uFF21', '\u{1F600}']);
    assert.deepEqual(parsed.app, { bundleName: 'com.example.app' });
    assert.deepEqual(parsed.modules, []);
  });

  await t.test('getParsedBuildProfile gives a fresh value every call', () => {
    const first = project.getParsedBuildProfile();
    const second = project.getParsedBuildProfile();
    assert.notEqual(first, second);
    assert.notEqual(first.app, second.app);
    assert.deepEqual(first, second);
    first.app.bundleName = 'changed';
    first.modules.push({ srcPath: './x' });
    assert.deepEqual(project.getParsedBuildProfile(), second);
  });

  await t.test('getUri and getBuildProfileUri give fresh equal copies', () => {
    for (const get of [() => project.getUri(), () => project.getBuildProfileUri()]) {
      const a = get();
      const b = get();
      assert.ok(a instanceof Uri);
      assert.notEqual(a, b);
      assert.ok(a.isEqual(b));
      assert.equal(a.toString(), b.toString());
    }
    assert.equal(project.getUri().toString(), fileUrl(tree.path('p')));
    assert.equal(project.getBuildProfileUri().toString(), fileUrl(tree.path('p', 'build-profile.json5')));
  });
});

// Large profiles take other paths from the text to the value (room taken at once, buffers
// that cross to JavaScript as they are, tables too large for the room in front of the value):
// each must read as the json5 package reads it, on the first call and again once the
// decoder knows the shapes.
test('large profiles read as json5 reads them', async (t) => {
  const JSON5 = require('json5');
  const profile = (count, module) => {
    const modules = Array.from({ length: count }, (_, i) => module(i));
    return `{\n  app: { bundleName: "com.example.big", products: [] },\n  modules: [\n${modules.join(',\n')}\n  ],\n}\n`;
  };
  const cases = [
    ['modules of one shape, with comments, hexadecimal numbers and fractions', profile(12000, (i) =>
      `    { name: 'module_${i}', srcPath: "./features/module_${i}", // 模块 ${i}
      targets: [{ name: "default", applyToProducts: ["default", 'tablet'], ratio: ${(i % 97) / 8}, id: 0x${(i * 7919).toString(16)} },],
    }`)],
    ['a shape of its own for every module', profile(6000, (i) =>
      `    { srcPath: "./m${i}", k${i}a: ${i}, k${i}b: [true, null, false, -${i}.5e-3], k${i}c: { x${i}: "${i}" } }`)],
    ['texts and keys beyond ASCII', profile(8000, (i) =>
      `    { "名前": "モジュール${i}", "\u{1F600}${i % 7}": 'é${i}', srcPath: "./é/${i}", n: ${i} }`)],
  ];
  for (const [name, content] of cases) {
    await t.test(name, (t) => {
      const tree = useTree(t, { 'p/build-profile.json5': content });
      const project = Project.create(detectorFor(tree.path('p')), tree.path('p'));
      const expected = JSON5.parse(content);
      const first = project.getParsedBuildProfile();
      assert.deepStrictEqual(first, expected);
      const second = project.getParsedBuildProfile();
      assert.notEqual(second, first);
      assert.deepStrictEqual(second, expected);
    });
  }
});

test('the project profile test', async (t) => {
  const cases = [
    ['"app" {} and "modules" []', '{ "app": {}, "modules": [] }', true],
    ['the same with other members', '{ app: {}, modules: [1, "x", null], targets: [], name: 5 }', true],
    ['JSON5 forms: comments, unquoted keys, single quotes, trailing commas',
      "/* c */ { app: { 'k': 'v', }, // line\n modules: [ { srcPath: './e', }, ], }", true],
    ['"app" an array', '{ "app": [], "modules": [] }', false],
    ['"app" null', '{ "app": null, "modules": [] }', false],
    ['"app" missing', '{ "modules": [] }', false],
    ['"modules" missing', '{ "app": {} }', false],
    ['"modules" an object', '{ "app": {}, "modules": {} }', false],
    ['keys in another case', '{ "App": {}, "Modules": [] }', false],
    ['a root array', '[{ "app": {}, "modules": [] }]', false],
    ['an empty file', '', false],
    ['only a comment', '// nothing', false],
    ['two values', '{ "app": {}, "modules": [] } {}', false],
    ['the last duplicate wins: array then object', '{ app: [], app: {}, modules: [] }', true],
    ['the last duplicate wins: object then array', '{ app: {}, app: [], modules: [] }', false],
    ['the last duplicate wins: "modules" array then object', '{ app: {}, modules: [], modules: {} }', false],
  ];
  const description = {};
  cases.forEach(([, text], i) => { description[`c${i}/build-profile.json5`] = text; });
  const tree = useTree(t, description);
  const detector = detectorFor(tree.root);
  for (const [i, [name, text, ok]] of cases.entries()) {
    await t.test(`${name}: ${ok ? 'a project' : 'not a project'}`, () => {
      const project = Project.create(detector, tree.path(`c${i}`));
      assert.equal(project !== null, ok);
      if (ok) assert.equal(project.getBuildProfileContent(), text);
    });
  }
  await t.test('findAll agrees with create', () => {
    const expected = cases.map(([, , ok], i) => ok && tree.path(`c${i}`)).filter(Boolean);
    assert.deepEqual(sorted(fsPaths(Project.findAll(detector))), sorted(expected));
  });
});

test('number literals in a profile', async (t) => {
  const valid = [
    ['9223372036854775807', 2 ** 63],
    ['-9223372036854775808', -9223372036854775808],
    ['0', 0],
    ['+7', 7],
    ['0xFFFFFFFF', 4294967295],
    ['0x1e', 30],
    ['0X10', 16],
    ['1.5', 1.5],
    ['.5', 0.5],
    ['5.', 5],
    ['1e3', 1000],
    ['-1E-2', -0.01],
    ['1e308', 1e308],
    ['NaN', null],
    ['-NaN', null],
    ['Infinity', null],
    ['-Infinity', null],
  ];
  const invalid = [
    '9223372036854775808', '-9223372036854775809', '18446744073709551615',
    '0x100000000', '-0x1', '+0x1', '1e400', '-1e400', '+Infinity',
  ];
  const description = {};
  valid.forEach(([lit], i) => {
    description[`v${i}/build-profile.json5`] = `{ app: { n: ${lit} }, modules: [] }`;
  });
  invalid.forEach((lit, i) => {
    // Deep inside "modules", to show that the literal spoils the file wherever it is.
    description[`i${i}/build-profile.json5`] = `{ app: {}, modules: [ { srcPath: './e', x: [ ${lit} ] } ] }`;
  });
  description['comment/build-profile.json5'] = '{ app: { n: 1 /* 1e400 0x100000000 */ }, modules: [] }';
  const tree = useTree(t, description);
  const detector = detectorFor(tree.root);

  for (const [i, [lit, expected]] of valid.entries()) {
    await t.test(`${lit} reads as ${expected}`, () => {
      const project = Project.create(detector, tree.path(`v${i}`));
      assert.ok(project, 'the profile is valid');
      const n = project.getParsedBuildProfile().app.n;
      if (expected === null) {
        assert.equal(n, null);
      } else {
        assert.equal(typeof n, 'number');
        assert.equal(n, expected);
      }
    });
  }
  for (const [i, lit] of invalid.entries()) {
    await t.test(`${lit} anywhere makes the file invalid`, () => {
      assert.equal(Project.create(detector, tree.path(`i${i}`)), null);
    });
  }
  await t.test('literals inside comments do not count', () => {
    assert.ok(Project.create(detector, tree.path('comment')));
  });
});

test('a profile that is not UTF-8 counts as missing', (t) => {
  const bytes = Buffer.concat([Buffer.from('{ app: { label: "'), Buffer.from([0xc3, 0x28]), Buffer.from('" }, modules: [] }')]);
  const tree = useTree(t, {
    'bad/build-profile.json5': bytes,
    'good/build-profile.json5': PROJECT,
  });
  const detector = detectorFor(tree.root);
  assert.equal(Project.create(detector, tree.path('bad')), null);
  assert.deepEqual(fsPaths(Project.findAll(detector)), [tree.path('good')]);

  // And a reload that meets such a file keeps what was read before.
  const project = Project.create(detector, tree.path('good'));
  fs.writeFileSync(tree.native('good', 'build-profile.json5'), bytes);
  Project.reload(project);
  assert.equal(project.getBuildProfileContent(), PROJECT);
});

test('reload', async (t) => {
  const first = projectProfile([{ srcPath: './entry' }], { note: 'first' });
  const second = '{ app: { v: 2 }, modules: [], /* second */ }';

  function setup(t2) {
    const tree = useTree(t2, { 'p/build-profile.json5': first });
    const project = Project.create(detectorFor(tree.root), tree.path('p'));
    assert.ok(project);
    const write = (text) => fs.writeFileSync(tree.native('p', 'build-profile.json5'), text);
    return { tree, project, write };
  }

  function assertUnchanged(project, tree) {
    assert.equal(project.getBuildProfileContent(), first);
    assert.deepEqual(project.getParsedBuildProfile(), JSON.parse(first));
    assert.equal(project.getUri().fsPath(), tree.path('p'));
    assert.equal(project.getBuildProfileUri().fsPath(), tree.path('p', 'build-profile.json5'));
  }

  const keeps = [
    ['unparsable text', (w) => w('{ app: {')],
    ['an empty file', (w) => w('')],
    ['a module profile', (w) => w(MODULE)],
    ['a number that spoils the file', (w) => w('{ app: {}, modules: [0x100000000] }')],
  ];
  for (const [name, change] of keeps) {
    await t.test(`${name} keeps the old profile`, (t2) => {
      const { tree, project, write } = setup(t2);
      change(write);
      assert.equal(Project.reload(project), undefined);
      assertUnchanged(project, tree);
    });
  }

  await t.test('a deleted file keeps the old profile, and the next findAll leaves the directory out', (t2) => {
    const { tree, project } = setup(t2);
    fs.rmSync(tree.native('p', 'build-profile.json5'));
    assert.equal(Project.reload(project), undefined);
    assertUnchanged(project, tree);
    assert.deepEqual(Project.findAll(project.getProjectDetector()), []);
  });

  await t.test('a valid replacement is taken, text and value together; the Uris stay', (t2) => {
    const { tree, project, write } = setup(t2);
    const before = project.getParsedBuildProfile();
    const beforeText = project.getBuildProfileContent();
    write(second);
    assert.equal(project.getBuildProfileContent(), first, 'nothing is read before reload');
    assert.equal(Project.reload(project), undefined);
    assert.equal(project.getBuildProfileContent(), second);
    assert.deepEqual(project.getParsedBuildProfile(), { app: { v: 2 }, modules: [] });
    assert.equal(project.getUri().fsPath(), tree.path('p'));
    assert.equal(project.getBuildProfileUri().fsPath(), tree.path('p', 'build-profile.json5'));
    // Values handed out earlier do not follow.
    assert.equal(beforeText, first);
    assert.deepEqual(before, JSON.parse(first));
  });

  await t.test('two objects for one directory are independent', (t2) => {
    const { tree, project, write } = setup(t2);
    const other = Project.create(project.getProjectDetector(), tree.path('p'));
    write(second);
    Project.reload(project);
    assert.equal(project.getBuildProfileContent(), second);
    assert.equal(other.getBuildProfileContent(), first);
  });

  await t.test('a project made through a link reloads through the link', (t2) => {
    const { tree, write } = setup(t2);
    tree.add({ plink: { symlink: 'p' } });
    const linked = Project.create(ProjectDetector.create('file:///'), tree.path('plink'));
    write(second);
    Project.reload(linked);
    assert.equal(linked.getBuildProfileContent(), second);
    assert.equal(linked.getUri().fsPath(), tree.path('plink'));
  });

  await t.test('reload is static only', (t2) => {
    const { project } = setup(t2);
    assert.equal(project.reload, undefined);
    assert.equal('reload' in project, false);
  });
});

test('failures', async (t) => {
  const tree = useTree(t, {
    'p/build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'p/entry/build-profile.json5': MODULE,
  });
  const detector = detectorFor(tree.path('p'));
  const project = Project.create(detector, tree.path('p'));
  const module = Module.findAll(project)[0];
  const product = Product.findAll(module)[0];
  assert.ok(project && module && product);

  const parentFailure = {
    code: 'InvalidArg',
    message: 'Unwrap value [quorvel::project_detector::ProjectDetector] from class Reference failed',
  };
  const notDetectors = [
    ['a plain object', {}],
    ['undefined', undefined],
    ['a Uri', Uri.parse('file:///')],
    ['a Project', project],
    ['an object made with the prototype', Object.create(ProjectDetector.prototype)],
  ];
  for (const [name, value] of notDetectors) {
    await t.test(`findAll and create refuse ${name} as detector`, () => {
      assert.throws(() => Project.findAll(value), parentFailure);
      assert.throws(() => Project.create(value, tree.path('p')), parentFailure);
    });
  }

  await t.test('create needs a string path, checked after the detector', () => {
    for (const value of [5, undefined, null, { path: 'x' }, Uri.file(tree.path('p'))]) {
      assert.throws(() => Project.create(detector, value), { code: 'StringExpected' });
    }
    assert.throws(() => Project.create({}, 5), parentFailure);
  });

  await t.test('instance methods refuse a `this` of another kind', () => {
    const expected = {
      code: 'InvalidArg',
      message: 'Failed to unwrap exclusive reference of `Project` type from napi value',
    };
    const methods = ['getBuildProfileContent', 'getBuildProfileUri', 'getParsedBuildProfile',
      'getProjectDetector', 'getUri'];
    for (const method of methods) {
      for (const self of [{}, undefined, detector, module, Object.create(Project.prototype)]) {
        assert.throws(() => Project.prototype[method].call(self), expected, method);
      }
    }
  });

  await t.test('reload refuses anything but a Project', () => {
    const expected = { code: 'InvalidArg', message: 'Failed to recover `Project` type from napi value' };
    for (const value of [{}, undefined, detector, module, product]) {
      assert.throws(() => Project.reload(value), expected);
    }
    assert.throws(() => Project.reload(), expected);
  });

  await t.test('a failed call leaves the objects working', () => {
    assert.equal(project.getProjectDetector(), detector);
    assert.equal(Project.findAll(detector).length, 1);
  });
});

// The real workspaces of test/data, read in place.
test('real workspaces', async (t) => {
  let JSON5;
  try {
    JSON5 = require('json5');
  } catch {
    t.skip('the json5 package is not installed');
    return;
  }

  // The same walk and profile test, written independently: regular files only, links not
  // followed, "." names and the two package folders left out.
  function projectDirs(root) {
    const found = [];
    (function walk(dir) {
      for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const name = entry.name;
        if (name.startsWith('.') || name === 'node_modules' || name === 'oh_modules') continue;
        const full = path.join(dir, name);
        if (entry.isDirectory()) {
          walk(full);
        } else if (entry.isFile() && name === 'build-profile.json5') {
          let value;
          try {
            value = JSON5.parse(fs.readFileSync(full, 'utf8'));
          } catch {
            continue;
          }
          const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
          if (isObject(value) && isObject(value.app) && Array.isArray(value.modules)) found.push(dir);
        }
      }
    })(root);
    return found;
  }

  const root = path.resolve(WORKSPACES);
  const detector = ProjectDetector.create(fileUrl(root));
  const projects = Project.findAll(detector);
  const byDir = new Map(projects.map((p) => [nativePath(p.getUri().fsPath()), p]));

  await t.test('every project profile is found once', () => {
    const expected = projectDirs(root);
    assert.ok(expected.length > 40, 'the test data holds dozens of projects');
    assert.equal(projects.length, expected.length);
    assert.deepEqual(sorted(byDir.keys()), sorted(expected));
  });

  await t.test('nested projects and a few known ones are there', () => {
    for (const rel of ['harmonydemo', 'harmonydemo/harmonydemo2', 'harmonydemo/huaweilogindemo',
      'call/CallSetting', 'codelabs/ExcellentCase/MultiDeviceMusic', 'codelabs/Ability/PagesRouter']) {
      assert.ok(byDir.has(path.join(root, rel)), rel);
    }
    // Module directories and folders without a profile are not projects.
    for (const rel of ['harmonydemo/entry', 'call', 'call/CallSetting/common']) {
      assert.ok(!byDir.has(path.join(root, rel)), rel);
    }
  });

  await t.test('modules follow "srcPath"; their names come from their own profiles', () => {
    const demo = byDir.get(path.join(root, 'harmonydemo'));
    const modules = Module.findAll(demo);
    assert.deepEqual(fsPaths(modules),
      ['entry', 'hsp1', 'feature1', 'har1', 'har2', 'ndk1'].map((m) => hostPath(path.join(root, 'harmonydemo', m))));
    // These module profiles carry no top-level "name"; the project's "name" members are not read.
    assert.deepEqual(modules.map((m) => m.getModuleName()), ['', '', '', '', '', '']);
    for (const m of modules) assert.equal(m.getProject(), demo);

    const callSetting = Module.findAll(byDir.get(path.join(root, 'call/CallSetting')));
    assert.deepEqual(fsPaths(callSetting),
      ['product/default', 'common', 'feature/cust', 'product/wearable'].map((m) => hostPath(path.join(root, 'call/CallSetting', m))));
  });

  await t.test('every project and module profile reads as json5 reads it', () => {
    const example = Project.findAll(ProjectDetector.create(fileUrl(path.join(__dirname, '..', '..', 'examples', 'workspace'))));
    assert.equal(example.length, 1);
    let modules = 0;
    for (const project of [...projects, ...example]) {
      const profiles = [project, ...Module.findAll(project)];
      modules += profiles.length - 1;
      for (const holder of profiles) {
        const file = nativePath(holder.getBuildProfileUri().fsPath());
        assert.deepStrictEqual(holder.getParsedBuildProfile(), JSON5.parse(fs.readFileSync(file, 'utf8')), file);
      }
    }
    assert.ok(modules > 50, 'the test data holds dozens of modules');
  });

  await t.test('products and resource roots of a module with configured targets', () => {
    const entryDir = path.join(root, 'harmonydemo', 'entry');
    const entry = Module.findAll(byDir.get(path.join(root, 'harmonydemo')))[0];
    const products = Product.findAll(entry);
    assert.deepEqual(products.map((p) => p.getName()), ['default', 'target1', 'target2']);
    const [first] = products;
    assert.deepEqual(uriPaths(first.getSourceDirectories()), [path.join(entryDir, 'src/default')].map(hostPath));
    assert.deepEqual(uriPaths(first.getResourceDirectories()),
      [path.join(entryDir, 'src/main/resources'), path.join(entryDir, 'src/default/resources')].map(hostPath));
    assert.deepEqual(fsPaths(Resource.findAll(first)),
      [path.join(entryDir, 'src/main/resources'), path.join(entryDir, 'src/default/resources')].map(hostPath));
    assert.equal(first.getCurrentTargetConfig().name, 'default');
  });
});
