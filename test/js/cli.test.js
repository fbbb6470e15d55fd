'use strict';
// The quorvel command as a user runs it: on the bundled example workspace and on small
// workspaces made for one fault each.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const { useTree, projectProfile, moduleProfile, symlinkSupported } = require('./helpers/fixture');
const { hostPath, nativePath } = require('./helpers/host-path');

const REPO = path.join(__dirname, '..', '..');
const BIN = path.join(REPO, 'bin', 'quorvel.js');
const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const PROJECT = path.join(EXAMPLE, 'HarbourWeather');
const ENTRY_RES = path.join(PROJECT, 'entry', 'src', 'main', 'resources');

function quorvel(args, options = {}) {
  const r = spawnSync(process.execPath, [BIN, ...args], {
    encoding: 'utf8', cwd: REPO, timeout: 60_000, killSignal: 'SIGKILL', ...options,
  });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

function quorvelJson(args, options) {
  const r = quorvel([...args, '--json'], options);
  assert.equal(r.status, 0, r.stderr);
  return JSON.parse(r.stdout);
}

// The text at a 1-based line and code-point column, found without the tool's own line index.
function textAt(fileText, line, column) {
  const lines = fileText.split(/\r\n|\r|\n/);
  return [...lines[line - 1]].slice(column - 1).join('');
}

test('tree of the example workspace', async (t) => {
  const r = quorvel(['-w', EXAMPLE]);
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stderr, '');
  const lines = r.stdout.split('\n');

  await t.test('projects, modules with names and folders, products', () => {
    for (const line of [
      `Workspace ${EXAMPLE}`,
      '  Project HarbourWeather',
      '    Module entry  entry',
      '    Module forecast  features/forecast',
      '    Module common  common',
      '      Product default',
      '      Product free  (resource directories: ./src/main/resources, ./src/free/resources)',
      '        Resource root src/main/resources  (listed above)',
      '        Resource root src/free/resources',
      // The application scope, which no product lists, comes first.
      '    Application scope AppScope/resources  (resources of the whole application)',
      '        element/string.json  1 entry',
    ]) assert.ok(lines.includes(line), `missing line ${JSON.stringify(line)}`);
    // Modules keep the order of the project profile.
    const modules = lines.filter((l) => l.startsWith('    Module '));
    assert.deepEqual(modules.map((l) => l.split(/\s+/)[2]), ['entry', 'forecast', 'common']);
  });

  await t.test('resource directories with their qualifiers, base first, then by name', () => {
    const rootAt = lines.indexOf('        Resource root src/main/resources');
    const directories = [];
    for (const line of lines.slice(rootAt + 1)) {
      if (!line.startsWith('          ')) break;
      if (!line.startsWith('            ')) directories.push(line.trim());
    }
    assert.deepEqual(directories, [
      'base',
      'rawfile',
      'dark  (ColorMode dark)',
      'de  (LanguageCode de)',
      'en_US  (LanguageCode en, RegionCode US)',
      'mcc460_mnc00-phone  (MCC mcc460, MNC mnc00, DeviceType phone)',
      'zh_CN  (LanguageCode zh, RegionCode CN)',
    ]);
  });

  await t.test('element files with their entry counts', () => {
    const after = (dir) => lines.slice(lines.indexOf(dir) + 1, lines.indexOf(dir) + 5).map((l) => l.trim());
    assert.deepEqual(after('          base').slice(0, 4), [
      'element/color.json  3 entries',
      'element/float.json  2 entries',
      // Plural values are arrays, so the file has no entries of its own.
      'element/plural.json  no string entries',
      'element/string.json  7 entries',
    ]);
    assert.ok(lines.includes('            element/string.json  1 entry'));
  });

  await t.test('the default command is tree, on the current folder unless given one', () => {
    assert.equal(quorvel(['tree', '-w', EXAMPLE]).stdout, r.stdout);
    assert.equal(quorvel([], { cwd: EXAMPLE }).stdout, r.stdout);
    assert.equal(quorvel(['tree'], { cwd: EXAMPLE }).stdout, r.stdout);
    assert.equal(quorvel([EXAMPLE], { cwd: '/' }).stdout, r.stdout);
    assert.equal(quorvel(['--workspace', EXAMPLE], { cwd: '/' }).stdout, r.stdout);
  });
});

test('tree --json of the example workspace', () => {
  const tree = quorvelJson(['-w', EXAMPLE]);
  assert.equal(tree.workspace, pathToFileURL(EXAMPLE).href);
  assert.equal(tree.workspacePath, EXAMPLE);
  assert.deepEqual(tree.notes, []);
  assert.deepEqual(tree.projects.map((p) => p.path), [PROJECT]);
  const [project] = tree.projects;
  assert.deepEqual(project.missingModules, []);
  assert.equal(project.appScope.path, path.join(PROJECT, 'AppScope', 'resources'));
  assert.deepEqual(project.appScope.directories.map((d) => [d.name, d.elementFiles.map((f) => [f.uri, f.entries])]), [
    ['base', [[pathToFileURL(path.join(PROJECT, 'AppScope', 'resources', 'base', 'element', 'string.json')).href, 1]]],
  ]);
  assert.deepEqual(project.modules.map((m) => m.listedName), [null, null, null]);
  assert.deepEqual(project.modules.map((m) => [m.name, m.path]), [
    ['entry', path.join(PROJECT, 'entry')],
    ['forecast', path.join(PROJECT, 'features', 'forecast')],
    ['common', path.join(PROJECT, 'common')],
  ]);
  const entry = project.modules[0];
  assert.deepEqual(entry.products.map((p) => p.name), ['default', 'free']);
  const free = entry.products[1];
  assert.deepEqual(free.resources.map((r) => r.path), [ENTRY_RES, path.join(PROJECT, 'entry', 'src', 'free', 'resources')]);
  assert.deepEqual(free.sourceDirectories, [path.join(PROJECT, 'entry', 'src', 'main'), path.join(PROJECT, 'entry', 'src', 'free')]);

  const directories = Object.fromEntries(entry.products[0].resources[0].directories.map((d) => [d.name, d]));
  assert.deepEqual(Object.keys(directories), ['base', 'rawfile', 'dark', 'de', 'en_US', 'mcc460_mnc00-phone', 'zh_CN']);
  assert.deepEqual([directories.base.kind, directories.base.qualifiers], ['base', []]);
  assert.deepEqual([directories.rawfile.kind, directories.rawfile.elementFiles], ['rawfile', []]);
  assert.equal(directories.zh_CN.kind, 'qualifiers');
  assert.deepEqual(directories['mcc460_mnc00-phone'].qualifiers, [
    { type: 'MCC', value: 'mcc460' }, { type: 'MNC', value: 'mnc00' }, { type: 'DeviceType', value: 'phone' },
  ]);
  const stringJson = directories.base.elementFiles.find((f) => f.name === 'string.json');
  assert.deepEqual(stringJson, {
    name: 'string.json',
    path: path.join(ENTRY_RES, 'base', 'element', 'string.json'),
    uri: pathToFileURL(path.join(ENTRY_RES, 'base', 'element', 'string.json')).href,
    entries: 7,
  });
});

test('refs of the example workspace', async (t) => {
  const all = quorvelJson(['refs', '-w', EXAMPLE]);

  await t.test('every line:column points at the name in the file', () => {
    assert.ok(all.entries.length > 30);
    for (const e of all.entries) {
      const text = fs.readFileSync(e.path, 'utf8');
      assert.ok(textAt(text, e.line, e.column).startsWith(JSON.stringify(e.name)), `${e.ets} at ${e.path}:${e.line}:${e.column}`);
      assert.ok(textAt(text, e.valueLine, e.valueColumn).startsWith(`"${e.value}"`), `${e.ets} value`);
      assert.equal(e.ets, `app.${e.type}.${e.name}`);
      assert.equal(e.json, `$${e.type}:${e.name}`);
    }
  });

  await t.test('columns count code points: an emoji before the name on its line is one column', () => {
    const e = all.entries.find((x) => x.ets === 'app.string.rain_banner' && x.directory === 'base');
    const text = fs.readFileSync(e.path, 'utf8');
    const line = text.split('\n')[e.line - 1];
    assert.ok(line.includes('\u{1F327}'), 'the line holds the emoji');
    assert.equal(e.column, [...line.slice(0, line.indexOf('"rain_banner"'))].length + 1);
    assert.equal(e.column, line.indexOf('"rain_banner"')); // one less than the UTF-16 column
    assert.deepEqual([e.line, e.column, e.value, e.module, e.products], [19, 40, '\u{1F327} Rain later', 'entry', ['default', 'free']]);
  });

  await t.test('a file reached from two products is listed once', () => {
    const paths = all.entries.filter((x) => x.ets === 'app.string.today_title').map((x) => path.relative(PROJECT, x.path));
    assert.deepEqual(paths.sort(), ['base', 'de', 'en_US', 'zh_CN'].map((d) => path.join('entry', 'src', 'main', 'resources', d, 'element', 'string.json')));
  });

  await t.test('non-ASCII values come through unchanged', () => {
    const value = (directory, ets) => all.entries.find((x) => x.directory === directory && x.ets === ets && x.module === 'entry').value;
    assert.equal(value('zh_CN', 'app.string.EntryAbility_label'), '\u6E2F\u6E7E\u5929\u6C14');
    assert.equal(value('de', 'app.string.module_desc'), 'Gezeiten, Wind und Regen f\u00FCr die K\u00FCste');
  });

  await t.test('a filter matches either form as a substring', () => {
    const cases = [
      ['rain_banner', ['app.string.rain_banner']],
      ['$color:', ['app.color.accent', 'app.color.card_background', 'app.color.start_window_background', 'app.color.text_primary']],
      ['app.float.card', ['app.float.card_padding']],
      ['Rain_banner', []],
    ];
    for (const [filter, expected] of cases) {
      const { entries, filter: echoed } = quorvelJson(['refs', filter, '-w', EXAMPLE]);
      assert.equal(echoed, filter);
      assert.deepEqual([...new Set(entries.map((x) => x.ets))].sort(), expected, filter);
    }
  });

  await t.test('text output: both forms, the value as written and a clickable location', () => {
    const r = quorvel(['refs', 'tide_warning', '-w', EXAMPLE]);
    assert.equal(r.status, 0, r.stderr);
    const lines = r.stdout.trimEnd().split('\n');
    assert.deepEqual(lines.map((l) => l.split(/\s{2,}/)), [
      ['app.string.tide_warning', '$string:tide_warning', '"High tide at %s \\u2013 mind the pier"',
        'examples/workspace/HarbourWeather/entry/src/main/resources/base/element/string.json:25:15'],
      ['app.string.tide_warning', '$string:tide_warning', '"Hochwasser um %s \u2013 Vorsicht am Steg, Gr\u00FC\u00DFe vom Hafenmeister"',
        'examples/workspace/HarbourWeather/entry/src/main/resources/de/element/string.json:13:15'],
    ]);
  });

  await t.test('the application scope is searched too, and labelled', () => {
    const [e] = all.entries.filter((x) => x.ets === 'app.string.app_name');
    assert.deepEqual([e.scope, e.module, e.products, e.directory], ['application', null, [], 'base']);
    assert.equal(e.path, path.join(PROJECT, 'AppScope', 'resources', 'base', 'element', 'string.json'));
    assert.equal(all.entries.find((x) => x.ets === 'app.string.today_title').scope, 'module');
  });

  await t.test('when nothing matches, it says so and why', () => {
    const r = quorvel(['refs', 'no_such_entry', '-w', EXAMPLE]);
    assert.equal(r.status, 0);
    assert.match(r.stdout, new RegExp(`^\\(no entries: none of the ${all.entries.length} entries has 'no_such_entry' in`));
    // A lone argument is always the filter; one that names a folder gets a hint.
    const hint = quorvel(['refs', EXAMPLE]);
    assert.match(hint.stdout, /\(no entries: none of the \d+ entries/);
    assert.ok(hint.stdout.includes(`give -w ${EXAMPLE}`), hint.stdout);
  });
});

test('the workspace: -w as a relative path, an absolute path or a file URL, or the current folder', () => {
  const expected = quorvelJson(['refs', 'accent', '-w', EXAMPLE]);
  assert.ok(expected.entries.length > 0);
  const cases = [
    [['refs', 'accent', '-w', 'workspace'], { cwd: path.join(REPO, 'examples') }],
    [['refs', '--workspace=./examples/workspace', 'accent'], {}],
    [['refs', '-w', pathToFileURL(EXAMPLE).href, 'accent'], { cwd: '/' }],
    [['refs', 'accent'], { cwd: EXAMPLE }],
  ];
  for (const [args, options] of cases) {
    const got = quorvelJson(args, options);
    assert.deepEqual(got.entries, expected.entries, args.join(' '));
  }
});

test('refs gives each entry the texts and forms the references give', (t) => {
  const q = require(REPO);
  const { appScopeOf } = require('../../editor/workspace');
  const element = 'entry/src/main/resources/base/element';
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile(),
    [`${element}/escapes.json`]: '{ "string": [{ "name": "a\\"b", "value": "\\"q\\" \\u6F6E\\n" }, { "value": "\u6F6E\u6C50", "name": "c\\\\" }, { "name": " sp ", "value": "" }] }',
    [`${element}/astral.json`]: '{\n "string": [{ "name": "\u{1F30A}w", "value": "\u{1F30A}" },\r\n  { "name": "x", "value": "y\u{1F30A}" }]\n}',
    [`${element}/broken.json`]: '{ "color": [{ "name": "c", "value": "#fff" }, { "name": "d", "value": }], "string": [{ "name": "e" "value": "f" }] }',
    [`${element}/twice.json`]: '{ "float": [{ "name": "a", "value": "1", "name": "b", "value": "2" }] }',
    // Types change between arrays, brackets stand inside texts, a value may come first.
    [`${element}/types.json`]: '{"string":[{"name":"s1","value":"[a]"},{"value":"]","name":"s2"}],"color":[{"name":"c1","value":"#000"}],"plural":[],"float":[{"name":"f1","value":"x"},{"name":"f2","value":"y"}],"boolean":[{"name":"b]","value":"]["}]}',
    // Line breaks of every kind, with no character outside the Basic Multilingual Plane.
    [`${element}/lines.json`]: '{\n "string": [\n  { "name": "l1", "value": "a" },\n\n  {\n   "value": "b",\n   "name": "l2"\n  }\n ]\n}\n',
    [`${element}/crlf.json`]: '{\r\n "string": [\r\n  { "name": "r1", "value": "a" },\r  {\r\n   "name": "r2", "value": "b" }\n ]\r\n}',
    [`${element}/types5.json`]: "// ]\n{ string: [{ name: 'n1', value: 'v' }], 'color': [{ \"name\": \"k\", \"value\": \"w\" },], }",
  });
  for (const workspace of [tree.root, EXAMPLE]) {
    const refs = new Map();
    const detector = q.ProjectDetector.create(pathToFileURL(workspace).href);
    for (const project of q.Project.findAll(detector)) {
      const products = q.Module.findAll(project).flatMap((module) => q.Product.findAll(module));
      const resources = [...products.flatMap((product) => q.Resource.findAll(product)), appScopeOf(q, project, products)];
      for (const directory of resources.flatMap((resource) => (resource ? q.ResourceDirectory.findAll(resource) : []))) {
        const elementDirectory = q.ElementDirectory.from(directory);
        if (!elementDirectory) continue;
        for (const file of q.ElementJsonFile.findAll(elementDirectory)) refs.set(nativePath(file.getUri().fsPath()), q.ElementJsonFileReference.findAll(file));
      }
    }
    const { entries } = quorvelJson(['refs', '-w', workspace]);
    const lines = quorvel(['refs', '-w', workspace]).stdout.trimEnd().split('\n');
    assert.equal(entries.length, lines.length);
    const next = new Map();
    entries.forEach((e, i) => {
      const at = next.get(e.path) ?? 0;
      next.set(e.path, at + 1);
      const ref = refs.get(e.path)[at];
      assert.deepEqual(
        [e.ets, e.json, e.type, e.name, e.value, e.nameStart, e.nameEnd, e.valueStart, e.valueEnd],
        [ref.toEtsFormat(), ref.toJsonFormat(), ref.getElementType(), ref.getNameText(), ref.getValueText(),
          ref.getNameStart(), ref.getNameEnd(), ref.getValueStart(), ref.getValueEnd()],
        `${e.path} #${at}`);
      // The line says the same, in columns.
      // Paths below the working folder are shown relative, with '/' on every system.
      const relative = path.relative(REPO, e.path);
      const shown = relative.startsWith('..') || path.isAbsolute(relative) ? e.path : relative.split(path.sep).join('/');
      const line = `${e.ets}  ${e.json}  ${ref.getValueFullText()}  ${shown}:${e.line}:${e.column}`;
      assert.equal(lines[i].replace(/ {2,}/g, '  '), line.replace(/ {2,}/g, '  '));
    });
    assert.equal(entries.length, [...refs.values()].reduce((n, list) => n + list.length, 0));
  }
});

test('line and column with CRLF and CR line breaks and astral characters', (t) => {
  const stringJson = (eol) => ['{', '  "string": [', '    { "value": "\u{1F30A}\u{1F30A}", "name": "waves" },', '    {', '      "name": "tide",', '      "value": "\u00C4bbe"', '    }', '  ]', '}', ''].join(eol);
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile([{ name: 'default' }], { name: 'entry' }),
    'entry/src/main/resources/base/element/string.json': stringJson('\r\n'),
    'entry/src/main/resources/zh_CN/element/string.json': stringJson('\r'),
    'entry/src/main/resources/en_US/element/string.json': stringJson('\n'),
  });
  const { entries } = quorvelJson(['refs', '-w', tree.root]);
  assert.equal(entries.length, 6);
  for (const e of entries) {
    const where = [e.name, e.line, e.column, e.valueLine, e.valueColumn];
    assert.deepEqual(where, e.name === 'waves' ? ['waves', 3, 30, 3, 16] : ['tide', 5, 15, 6, 16], `${e.directory}: ${where}`);
  }
});

test('a workspace without projects says why', (t) => {
  const project = { 'app/build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]), 'app/entry/build-profile.json5': moduleProfile() };
  const cases = [
    ['no profile anywhere', { 'notes/readme.txt': 'nothing here' }, '', /^there is no build-profile\.json5 below it: a project is a folder whose build-profile\.json5 has an "app" object and a "modules" array$/],
    ['a dot-folder on the way', { '.cache/ws/x': 'x', ...Object.fromEntries(Object.entries(project).map(([k, v]) => [`.cache/ws/${k}`, v])) }, '.cache/ws', /^the workspace path goes through '\.cache': folders named node_modules or oh_modules, or beginning with '\.', are never entered/],
    ['node_modules on the way', Object.fromEntries(Object.entries(project).map(([k, v]) => [`node_modules/ws/${k}`, v])), 'node_modules/ws', /goes through 'node_modules'/],
    ['a module folder', project, 'app/entry', /^app\/entry is a module folder \(its build-profile\.json5 lists "targets"\), not a workspace: give the folder of its project, app, or a folder above it$/],
    ['a profile without "modules"', { 'p/build-profile.json5': '{ "app": {} }' }, '', /^p\/build-profile\.json5: not a project profile: it has no "modules" array$/],
    ['a profile without "app"', { 'p/build-profile.json5': '{ "modules": [] }' }, '', /^p\/build-profile\.json5: not a project profile: it has no "app" object$/],
  ];
  for (const [label, description, below, note] of cases) {
    const tree = useTree(t, description);
    const folder = tree.native(below);
    const json = quorvelJson(['-w', folder], { cwd: tree.root });
    assert.deepEqual(json.projects, [], label);
    assert.equal(json.notes.length, 1, label);
    assert.match(json.notes[0], note, label);
    const text = quorvel(['-w', folder], { cwd: tree.root }).stdout.split('\n');
    assert.deepEqual(text.slice(1, 3), ['  (no projects)', `  why: ${json.notes[0]}`], label);
    assert.equal(quorvel(['refs', '-w', folder], { cwd: tree.root }).stdout, `(no entries: no projects)\nwhy: ${json.notes[0]}\n`, label);
  }
});

test('modules: names from the project list, and why a listed module is not one', (t) => {
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([
      { name: 'phone', srcPath: './product/phone' },
      { name: 'lib', srcPath: './lib' },
      { name: 'gone', srcPath: './gone' },
      { name: 'bare', srcPath: './bare' },
      { name: 'nopath' },
    ]),
    'product/phone/build-profile.json5': moduleProfile([{ name: 'default' }]),
    'product/phone/src/main/resources/base/element/string.json': '{ "string": [{ "name": "hello", "value": "Hi" }] }',
    'lib/build-profile.json5': '{ "apiType": "stageMode" }',
    'bare/readme.md': 'no profile',
  });
  const lines = quorvel(['-w', tree.root]).stdout.split('\n');
  for (const line of [
    "    Module phone  product/phone  (name from the project's module list; its profile has none)",
    '    (not a module: lib  ./lib: its build-profile.json5 has no "targets", so it is not taken for a module (library modules often have none))',
    '    (not a module: gone  ./gone: its folder ./gone does not exist)',
    '    (not a module: bare  ./bare: its folder has no build-profile.json5)',
    '    (not a module: nopath: the entry has no "srcPath")',
  ]) assert.ok(lines.includes(line), `missing ${JSON.stringify(line)} in\n${lines.join('\n')}`);
  const [project] = quorvelJson(['-w', tree.root]).projects;
  // The API's own name stays empty; the tool adds the listed one.
  assert.deepEqual(project.modules.map((m) => [m.name, m.listedName]), [['', 'phone']]);
  assert.deepEqual(project.missingModules.map((m) => [m.name, m.srcPath]), [['lib', './lib'], ['gone', './gone'], ['bare', './bare'], ['nopath', null]]);
  const [entry] = quorvelJson(['refs', '-w', tree.root]).entries;
  assert.deepEqual([entry.ets, entry.module, entry.scope], ['app.string.hello', 'phone', 'module']);
});

test('element files that give no entries are flagged on stderr, without changing the exit status', (t) => {
  const element = 'entry/src/main/resources/base/element';
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile(),
    [`${element}/good.json`]: '{ "string": [{ "name": "ok", "value": "fine" }] }',
    // The invalid byte stands on line 2 after an emoji: the column counts code points.
    [`${element}/latin1.json`]: Buffer.concat([Buffer.from('{\n"\u{1F30A}'), Buffer.from([0xe9]), Buffer.from('"}')]),
    [`${element}/broken.json`]: '{\r\n "string": [\r\n  { "name": "a", "value": "b" },,\r\n ]\r\n}',
    [`${element}/empty.json`]: '',
    [`${element}/folder.json`]: { dir: true },
    // Where the system can make one (wine cannot).
    ...(symlinkSupported() && { [`${element}/link.json`]: { symlink: 'good.json' } }),
  });
  const at = (name) => `${element}/${name}`;
  const expected = [
    `quorvel: warning: ${at('broken.json')}:3:33: not JSON5: unexpected character ','`,
    `quorvel: warning: ${at('empty.json')}:1:1: empty file, not JSON5`,
    `quorvel: warning: ${at('folder.json')}:1:1: a folder, not a regular file`,
    `quorvel: warning: ${at('latin1.json')}:2:3: not UTF-8 (byte 0xe9 at byte offset 7); read as an empty text`,
    ...(symlinkSupported() ? [`quorvel: warning: ${at('link.json')}:1:1: a symbolic link, which is not followed`] : []),
  ];
  for (const args of [['refs'], ['tree'], ['refs', '--json']]) {
    const r = quorvel(args, { cwd: tree.root });
    assert.equal(r.status, 0, args.join(' '));
    assert.deepEqual(r.stderr.trimEnd().split('\n'), expected, args.join(' '));
  }
  // The entries of well-formed parts still come through.
  assert.deepEqual(quorvelJson(['refs'], { cwd: tree.root }).entries.map((e) => e.ets).sort(), ['app.string.a', 'app.string.ok']);
});

test('output and warnings are the same through a pipe and into a file, and a pipe closed early ends the run quietly', async (t) => {
  const element = 'entry/src/main/resources/base/element';
  // Enough entries that the output outgrows what a pipe or a socket holds.
  const entries = Array.from({ length: 40000 }, (_, i) => ({ name: `n${i}`, value: `\u6F6E ${i}` }));
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile(),
    [`${element}/string.json`]: JSON.stringify({ string: entries }),
    [`${element}/broken.json`]: '{ "string": [,] }',
  });
  const piped = quorvel(['refs'], { cwd: tree.root, maxBuffer: 1 << 26 });
  assert.equal(piped.status, 0);
  assert.equal(piped.stdout.split('\n').length, entries.length + 1);
  assert.match(piped.stderr, /^quorvel: warning: .*broken\.json:1:14: not JSON5/);
  const out = path.join(tree.root, 'out.txt');
  const err = path.join(tree.root, 'err.txt');
  const fds = [fs.openSync(out, 'w'), fs.openSync(err, 'w')];
  const r = spawnSync(process.execPath, [BIN, 'refs'], { cwd: tree.root, stdio: ['ignore', ...fds] });
  fds.forEach((fd) => fs.closeSync(fd));
  assert.equal(r.status, 0);
  assert.equal(fs.readFileSync(out, 'utf8'), piped.stdout);
  assert.equal(fs.readFileSync(err, 'utf8'), piped.stderr);

  const child = spawn(process.execPath, [BIN, 'refs'], { cwd: tree.root });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  child.stdout.once('data', () => child.stdout.destroy());
  const [code, signal] = await new Promise((resolve) => child.on('close', (...end) => resolve(end)));
  assert.deepEqual([code, signal], [0, null]);
  assert.equal(stderr, piped.stderr);
});

test('the add-on\'s quick look at element files passes only texts the reader takes', async (t) => {
  const q = require(REPO);
  const textFacts = require(BIN).toolsOf(q)._elementTextFacts;
  const { tempDir, resourceAt, TESTDATA } = require('./helpers/chain');
  const nest = (depth) => `${'['.repeat(depth)}${']'.repeat(depth)}`;
  // Texts the check must take (else the tool parses every element file a second time) and
  // texts it must leave to the reader: not JSON, or JSON the reader refuses.
  const taken = [
    '{ "string": [{ "name": "a", "value": "b" }] }',
    '{\r\n "string": [\r\n  { "name": "\u{1F30A}", "value": "\u6F6E\u{1F30A}" },\r  {"name":"b","value":"c"}\n ]\r\n}\n',
    '[1, -0, 0.5, -12.25e+10, 3E-9, 9007199254740991, 999999999999999999, 1e-400, true, false, null, {}, []]',
    '["\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\uD83C\\uDF0A", "\\ud800", "\u2028"]',
    '{"a":1,"a":2,"__proto__":{}}',
    ' 7 ',
    '\uFEFF{}',
    nest(1000),
  ];
  const left = [
    nest(1001), '[99999999999999999999]', '[-9223372036854775809]', '[1e400]', '\uFEFF\uFEFF{}', '', ' ', '{', '{}}',
    '[1,]', '{"a":1,}', '{a:1}', '// c\n{}', "['a']", '[01]', '[.5]', '[+1]', '["a\nb"]', '["\\x41"]', '["a\u0001"]', '[NaN]',
  ];
  // Mutations of the taken texts, code point by code point, from a fixed seed.
  let seed = 22;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const alphabet = [...'{}[]":,\\ \n\r0123456789eE.+-tfnlu/a\u{1F30A}\u6F6E\uFEFF'];
  const mutants = new Set();
  for (let k = 0; k < 4000; k += 1) {
    const points = [...taken[random(taken.length - 1)]];
    for (let edits = 1 + random(3); edits > 0; edits -= 1) {
      const at = random(points.length + 1);
      const kind = random(3);
      if (kind === 0) points.splice(at, 0, alphabet[random(alphabet.length)]);
      else if (kind === 1) points.splice(at, 1);
      else points.splice(at, 1, alphabet[random(alphabet.length)]);
    }
    mutants.add(points.join(''));
  }

  const work = tempDir(t);
  const root = path.join(work, 'res');
  const chain = resourceAt(path.join(work, 'project'), root);
  fs.mkdirSync(path.join(root, 'base', 'element'), { recursive: true });
  const elementDirectory = q.ElementDirectory.from(q.ResourceDirectory.create(chain.resource, hostPath(path.join(root, 'base'))));
  const filePath = path.join(root, 'base', 'element', 'check.json');
  // The file the bytes make, as the tool meets it.
  const fileOf = (bytes) => {
    fs.writeFileSync(filePath, bytes);
    return q.ElementJsonFile.create(elementDirectory, hostPath(filePath));
  };
  const takes = (file) => (textFacts(file) & 1) !== 0;

  await t.test('it takes JSON within the reader\'s bounds and nothing else', () => {
    for (const text of taken) assert.equal(takes(fileOf(text)), true, JSON.stringify(text).slice(0, 80));
    for (const text of left) assert.equal(takes(fileOf(text)), false, JSON.stringify(text).slice(0, 80));
  });

  // JSON.parse within the reader's bounds, less its range of integers: what surely reads.
  const DEEPEST = 1000;
  const within = (value, depth) => {
    if (typeof value === 'number') return Math.abs(value) <= Number.MAX_SAFE_INTEGER;
    if (value === null || typeof value !== 'object') return true;
    if (depth > DEEPEST) return false;
    return Object.values(value).every((v) => within(v, depth + 1));
  };
  const surelyReads = (text) => {
    try {
      return within(JSON.parse(text.startsWith('\uFEFF') ? text.slice(1) : text), 1);
    } catch {
      return false;
    }
  };

  await t.test('on the test data and the mutants it agrees with parse() and with the text', () => {
    const shipped = [];
    const visit = (dir) => {
      for (const item of fs.readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, item.name);
        if (item.isDirectory()) visit(full);
        else if (item.name.endsWith('.json') && path.basename(dir) === 'element') shipped.push(fs.readFileSync(full));
      }
    };
    visit(path.join(TESTDATA, 'workspaces'));
    assert.ok(shipped.length > 100);
    const invalid = [Buffer.from([0x5b, 0x22, 0xed, 0xa0, 0x80, 0x22, 0x5d]), Buffer.from([0x5b, 0x22, 0xf0, 0x9f, 0x22, 0x5d])];
    let fast = 0;
    for (const bytes of [...shipped, ...invalid, ...taken, ...left, ...mutants]) {
      const file = fileOf(bytes);
      const facts = textFacts(file);
      const text = file.getContent();
      const what = JSON.stringify(text).slice(0, 80);
      if (facts & 1) {
        fast += 1;
        assert.doesNotThrow(() => file.parse(), what);
      } else {
        assert.equal(surelyReads(text), false, `left to the reader: ${what}`);
      }
      assert.equal((facts & 2) !== 0, /[\uD800-\uDFFF]/.test(text), `beyond the BMP: ${what}`);
      assert.equal((facts & 4) !== 0, text.includes('\r'), `carriage return: ${what}`);
    }
    assert.ok(fast > shipped.length + 100, `only ${fast} texts took the quick way`);
  });

  await t.test('the reader refuses nesting one deeper than the deepest the check takes', () => {
    assert.throws(() => fileOf(nest(1001)).parse(), /nesting too deep/);
  });

  await t.test('it is for the tool alone: only a load that names it gets it, and gets just it', () => {
    assert.equal(Reflect.ownKeys(q).includes('_elementTextFacts'), false);
    assert.equal('_elementTextFacts' in q.ElementJsonFile.prototype, false);
    assert.equal(fs.readFileSync(path.join(REPO, 'index.d.ts'), 'utf8').includes('_elementTextFacts'), false);
    const tools = require(BIN).toolsOf(q);
    assert.deepEqual(Reflect.ownKeys(tools), ['_elementTextFacts']);
    // The tools' load left the classes as they were: objects made before and after it are alike.
    const after = fileOf('{}');
    assert.equal(after instanceof q.ElementJsonFile, true);
    assert.equal(textFacts(after) & 1, 1);
  });
});

// The text of refs has quick ways for element files the add-on's look finds to be strict JSON
// (names cut from the text, the type kept while no ']' comes between entries, lines walked).
// The same files behind a comment, which JSON has not, take the general way: the two must
// print the same, for every form the quick ways rely on.
test('refs text: element files read the quick way and the general way print the same', (t) => {
  const e = (name, value) => `{ "name": "${name}", "value": "${value}" }`;
  const files = {
    'string.json': `{\n  "string": [\n    ${e('a', 'b')},\n    { "value": "v\u{1F30A}", "name": "first_value" },\n    ${e('\u6F6E\u6C50', 'x\u{1F600}y')}\n  ],\n  "color": [\n    ${e('c', '#fff')}\n  ],\n  "string": [\n    ${e('again', '\\"q\\"')}\n  ]\n}`,
    'crlf.json': `{\r\n  "string": [\r\n    ${e('a\\u0062', 'x')},\r\n    ${e('e\u0301', '\u6F6E')}\r\n  ],\r\n  "float": [ ${e('f', '1.5')} ]\r\n}\r\n`,
    'cr.json': `{\r "integer": [\r ${e('i', '1')},\r ${e('j', '2')}\r ]\r}`,
    'nested.json': `{ "string": [ { "name": "outer", "value": "o", "attr": { "name": "inner", "value": "i" } }, { "name": "p", "value": [ "x" ] } ], "plural": [ ${e('pl', 'one')} ] }`,
  };
  const tree = (comment) => {
    const description = {
      'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
      'entry/build-profile.json5': moduleProfile(),
    };
    for (const [name, text] of Object.entries(files)) {
      description[`entry/src/main/resources/base/element/${name}`] = comment ? `${text}\n// the general way` : text;
    }
    return useTree(t, description);
  };
  const quick = tree(false);
  const general = tree(true);
  for (const args of [['refs'], ['refs', 'string'], ['refs', '\u6F6E']]) {
    const a = quorvel(args, { cwd: quick.root });
    const b = quorvel(args, { cwd: general.root });
    assert.equal(a.status, 0, a.stderr);
    assert.equal(a.stderr, '');
    assert.deepEqual(b, a, args.join(' '));
    assert.notEqual(a.stdout.trim(), '', args.join(' '));
  }
});

test('refs text: columns aligned by display width within a file, never padded to a long name', (t) => {
  const long = `x${'y'.repeat(200)}`;
  const entries = [['a', 'A'], ['\u6F6E\u6C50', 'tide'], [long, 'L'], ['bb', 'B']];
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile(),
    'entry/src/main/resources/base/element/string.json': JSON.stringify({ string: entries.map(([name, value]) => ({ name, value })) }),
  });
  const r = quorvel(['refs'], { cwd: tree.root });
  assert.equal(r.status, 0, r.stderr);
  const lines = r.stdout.trimEnd().split('\n');
  // Terminal columns: the two CJK characters take two each.
  const width = (text) => [...text].reduce((w, ch) => w + (ch.codePointAt(0) >= 0x1100 ? 2 : 1), 0);
  const jsonColumn = (line) => width(line.slice(0, line.indexOf('$string:')));
  const short = lines.filter((l) => !l.includes(long));
  assert.equal(short.length, 3);
  assert.deepEqual(short.map(jsonColumn), [17, 17, 17], short.join('\n'));
  const longLine = lines.find((l) => l.includes(long));
  assert.ok(longLine.startsWith(`app.string.${long}  $string:${long}  "L"  `), longLine);
  assert.ok(Math.max(...lines.map((l) => l.length)) < 2 * long.length + 100);
});

test('a workspace below a folder the module never reads says why it shows nothing', (t) => {
  const project = { 'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]) };
  const cases = [['node_modules/pkg/ws', 'node_modules'], ['a/.cache/ws', '.cache'], ['plain/ws', null]];
  const tree = useTree(t, Object.fromEntries(cases.map(([dir]) => [`${dir}/build-profile.json5`, project['build-profile.json5']])));
  for (const [dir, component] of cases) {
    const { stdout } = quorvel([tree.native(dir)]);
    if (component === null) assert.doesNotMatch(stdout, /goes through/);
    else assert.match(stdout, new RegExp(`\\(no projects\\)\n {2}why: the workspace path goes through '${component.replace('.', '\\.')}'`));
  }
});

test('qualifier names in words', async (t) => {
  await t.test('each piece with its kind and meaning', () => {
    const cases = [
      ['zh_CN', ['zh → LanguageCode  (language: Chinese)', 'CN → RegionCode    (country or region: China)']],
      ['mcc460_mnc00-phone', [
        'mcc460 → MCC         (mobile country code 460)',
        'mnc00  → MNC         (mobile network code 00 under MCC 460)',
        'phone  → DeviceType  (device type: phone)',
      ]],
      ['zh_Hans_CN-horizontal-dark-xxldpi', [
        'zh         → LanguageCode   (language: Chinese)',
        // Script names come from the runtime's locale data, whose wording varies between versions.
        // eslint-disable-next-line no-regex-spaces -- lined up with the lines around it
        /^Hans       → LanguageCode   \(script: Simplified.*\)$/,
        'CN         → RegionCode     (country or region: China)',
        'horizontal → Orientation    (screen orientation: horizontal, landscape)',
        'dark       → ColorMode      (colour mode: dark)',
        'xxldpi     → ScreenDensity  (screen density: xxldpi, up to 480 dpi)',
      ]],
      ['DARK', ['DARK → ColorMode  (colour mode: dark)']],
    ];
    for (const [name, pieces] of cases) {
      const r = quorvel(['qualifier', name]);
      assert.equal(r.status, 0, r.stderr);
      const lines = r.stdout.trimEnd().split('\n');
      assert.equal(lines.length, pieces.length + 1, r.stdout);
      assert.equal(lines[0], name);
      pieces.forEach((p, i) => (typeof p === 'string' ? assert.equal(lines[i + 1], `  ${p}`) : assert.match(lines[i + 1].slice(2), p)));
    }
  });

  await t.test('a two-letter language piece that is also a region code says both', () => {
    const r = quorvel(['qualifier', 'pt_PT', 'TW']);
    assert.equal(r.status, 0, r.stderr);
    const lines = r.stdout.split('\n');
    assert.ok(lines.includes('  pt → LanguageCode  (language: Portuguese)'), r.stdout);
    assert.ok(lines.includes('  PT → LanguageCode  (language: Portuguese; PT is also the region code of Portugal, but here it is read as a language)'), r.stdout);
    assert.match(r.stdout, /\n {2}TW → LanguageCode {2}\(language: .*; TW is also the region code of Taiwan, but here it is read as a language\)/);
  });

  await t.test('names that are not qualifier names say which piece is wrong and exit with 1', () => {
    const cases = [
      ['zh-CN', `'CN' is a language or region code, which may stand only in the first piece or in a group joined by "_", as in zh_CN`],
      ['base', 'it is the fixed directory of default resources'],
      ['mcc460', `'mcc460': mobile country and network codes stand only at the start, together, as in mcc460_mnc00`],
      ['mcc999_mnc01', `'mcc999' is not a known mobile country code (mcc followed by a number such as 460)`],
      ['mcc460_mnc1000', `'mnc1000' is not a mobile network code allowed under MCC 460`],
      ['mcc460__mnc00', `the piece after 'mcc460_' is empty: a network code such as mnc00 must follow`],
      ['dark-phone', `'phone' is a DeviceType, which must come before the ColorMode 'dark' (order: orientation, device type, colour mode, density)`],
      ['vertical-vertical', `'vertical' is a second Orientation: each kind may stand once`],
      ['vertical-zh_CN', `the group 'zh_CN' (language, script, region) comes after the Orientation piece 'vertical': groups must come first`],
      ['en_us', `'us' in 'en_us' is neither a language code, a region code, nor a three- or four-letter script or language code (region codes are upper case: US)`],
      ['zh_123', `'123' in 'zh_123' is neither a language code, a region code, nor a three- or four-letter script or language code`],
      ['Hant', `'Hant' may be a script or three-letter language code, which is read only inside a group joined by "_", as in zh_Hant_TW`],
      ['phone-blue', `'blue' is not a qualifier: expected dark or light, or sdpi, mdpi, ldpi, xldpi, xxldpi or xxxldpi`],
      ['_', 'it has no pieces: a qualifier name is made of pieces joined by "-" and "_"'],
    ];
    for (const [name, reason] of cases) {
      const r = quorvel(['qualifier', name]);
      assert.deepEqual([r.status, r.stdout, r.stderr], [1, `${name} is not a qualifier name (${reason})\n`, ''], name);
    }
  });

  await t.test('--json, several names at once', () => {
    const r = quorvel(['qualifier', '--json', 'en_US', 'element']);
    assert.equal(r.status, 1);
    assert.deepEqual(JSON.parse(r.stdout), [
      {
        name: 'en_US',
        qualifier: true,
        fixed: null,
        reason: null,
        pieces: [
          { type: 'LanguageCode', value: 'en', description: 'language: English' },
          { type: 'RegionCode', value: 'US', description: 'country or region: United States' },
        ],
      },
      {
        name: 'element',
        qualifier: false,
        fixed: null,
        reason: "'element' is not a qualifier: expected a language or region code, or vertical or horizontal, or phone, tablet, car, tv, wearable or 2in1, or dark or light, or sdpi, mdpi, ldpi, xldpi, xxldpi or xxxldpi",
        pieces: [],
      },
    ]);
  });
});

test('usage errors: one line and the usage on stderr, exit code 2', (t) => {
  const file = path.join(useTree(t, { 'a.txt': 'x' }).root, 'a.txt');
  const cases = [
    [['frobnicate'], /^quorvel: unknown command 'frobnicate'/],
    [['--frobnicate'], /^quorvel: unknown option '--frobnicate'$/],
    [['refs', '-x'], /^quorvel: unknown option '-x'$/],
    [['--json=yes'], /^quorvel: option '--json' takes no value$/],
    [['/no/such/workspace'], /^quorvel: workspace not found: \/no\/such\/workspace$/],
    [['refs', 'x', '-w', '/no/such/workspace'], /^quorvel: workspace not found/],
    [['refs', '-w'], /^quorvel: option '-w' needs a workspace folder$/],
    [['tree', '--workspace'], /^quorvel: option '--workspace' needs a workspace folder$/],
    [['-w', EXAMPLE, '-w', EXAMPLE], /^quorvel: option '-w' given twice$/],
    [['tree', '--stdio'], /^quorvel: unknown option '--stdio'$/],
    [['lsp'], /^quorvel: lsp speaks over standard input and output: start it as quorvel lsp --stdio$/],
    [['lsp', '--stdio', '-w', EXAMPLE], /^quorvel: lsp takes no workspace/],
    [['file:///no/such/workspace'], /^quorvel: workspace not found: file:\/\/\/no\/such\/workspace$/],
    [[file], /^quorvel: workspace is not a folder/],
    [['https://example.com/ws'], /^quorvel: not a file URL: https:\/\/example.com\/ws$/],
    [['qualifier'], /^quorvel: qualifier needs at least one directory name$/],
    [['tree', EXAMPLE, 'extra'], /^quorvel: too many arguments: extra$/],
    [['refs', EXAMPLE, 'x'], /^quorvel: too many arguments for refs: x \(give the workspace with -w\)$/],
    [['tree', 'extra', '-w', EXAMPLE], /^quorvel: too many arguments: extra$/],
  ];
  for (const [args, message] of cases) {
    const r = quorvel(args);
    assert.equal(r.status, 2, args.join(' '));
    assert.equal(r.stdout, '');
    const lines = r.stderr.trimEnd().split('\n');
    assert.equal(lines.length, 2, r.stderr);
    assert.match(lines[0], message);
    assert.match(lines[1], /^usage: quorvel /);
  }
});

test('--help and -h print the usage and exit 0, whatever else is given', () => {
  for (const args of [['--help'], ['-h'], ['refs', '-h'], ['qualifier', '--help', '--json']]) {
    const r = quorvel(args);
    assert.equal(r.status, 0);
    assert.match(r.stdout, /^usage: quorvel /);
    assert.match(r.stdout, /code points/);
    assert.equal(r.stderr, '');
  }
});
