'use strict';
// The quorvel command as a user runs it: on the bundled example workspace and on small
// workspaces made for one fault each.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const { useTree, projectProfile, moduleProfile } = require('./helpers/fixture');

const REPO = path.join(__dirname, '..', '..');
const BIN = path.join(REPO, 'bin', 'quorvel.js');
const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const PROJECT = path.join(EXAMPLE, 'HarbourWeather');
const ENTRY_RES = path.join(PROJECT, 'entry', 'src', 'main', 'resources');

function quorvel(args, options = {}) {
  const r = spawnSync(process.execPath, [BIN, ...args], { encoding: 'utf8', cwd: REPO, ...options });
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
  const r = quorvel([]);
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

  await t.test('the default command is tree, and it works from any folder', () => {
    assert.equal(quorvel(['tree']).stdout, r.stdout);
    assert.equal(quorvel([], { cwd: '/' }).stdout, r.stdout);
  });
});

test('tree --json of the example workspace', () => {
  const tree = quorvelJson([]);
  assert.equal(tree.workspace, pathToFileURL(EXAMPLE).href);
  assert.deepEqual(tree.projects.map((p) => p.path), [PROJECT]);
  const [project] = tree.projects;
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
  const all = quorvelJson(['refs']);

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
      const { entries, filter: echoed } = quorvelJson(['refs', filter]);
      assert.equal(echoed, filter);
      assert.deepEqual([...new Set(entries.map((x) => x.ets))].sort(), expected, filter);
    }
  });

  await t.test('text output: both forms, the value as written and a clickable location', () => {
    const r = quorvel(['refs', EXAMPLE, 'tide_warning']);
    assert.equal(r.status, 0, r.stderr);
    const lines = r.stdout.trimEnd().split('\n');
    assert.deepEqual(lines.map((l) => l.split(/\s{2,}/)), [
      ['app.string.tide_warning', '$string:tide_warning', '"High tide at %s \\u2013 mind the pier"',
        'examples/workspace/HarbourWeather/entry/src/main/resources/base/element/string.json:25:15'],
      ['app.string.tide_warning', '$string:tide_warning', '"Hochwasser um %s \u2013 Vorsicht am Steg, Gr\u00FC\u00DFe vom Hafenmeister"',
        'examples/workspace/HarbourWeather/entry/src/main/resources/de/element/string.json:13:15'],
    ]);
    assert.equal(quorvel(['refs', 'no_such_entry']).stdout, '(no entries)\n');
  });
});

test('the workspace argument: relative path, absolute path and file URL agree', (t) => {
  const expected = quorvelJson(['refs', EXAMPLE, 'accent']);
  const cases = [
    [['refs', 'workspace', 'accent'], { cwd: path.join(REPO, 'examples') }],
    [['refs', './examples/workspace', 'accent'], {}],
    [['refs', pathToFileURL(EXAMPLE).href, 'accent'], { cwd: '/' }],
  ];
  for (const [args, options] of cases) {
    const got = quorvelJson(args, options);
    assert.deepEqual(got.entries, expected.entries, args.join(' '));
  }
  // A lone argument that names a folder is the workspace, not a filter.
  const tree = useTree(t, {});
  assert.deepEqual(quorvelJson(['refs', tree.root]).entries, []);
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
  const { entries } = quorvelJson(['refs', tree.root]);
  assert.equal(entries.length, 6);
  for (const e of entries) {
    const where = [e.name, e.line, e.column, e.valueLine, e.valueColumn];
    assert.deepEqual(where, e.name === 'waves' ? ['waves', 3, 30, 3, 16] : ['tide', 5, 15, 6, 16], `${e.directory}: ${where}`);
  }
});

test('a workspace without projects', (t) => {
  const tree = useTree(t, { 'notes/readme.txt': 'nothing here' });
  assert.deepEqual(quorvelJson([tree.root]).projects, []);
  assert.match(quorvel([tree.root]).stdout, /\(no projects\)/);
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

  await t.test('names that are not qualifier names exit with 1', () => {
    const cases = [
      ['zh-CN', 'zh-CN is not a qualifier name'],
      ['base', 'base is not a qualifier name (it is the fixed directory of default resources)'],
      ['mcc460', 'mcc460 is not a qualifier name'],
      ['dark-phone', 'dark-phone is not a qualifier name'],
    ];
    for (const [name, line] of cases) {
      const r = quorvel(['qualifier', name]);
      assert.deepEqual([r.status, r.stdout, r.stderr], [1, `${line}\n`, ''], name);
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
        pieces: [
          { type: 'LanguageCode', value: 'en', description: 'language: English' },
          { type: 'RegionCode', value: 'US', description: 'country or region: United States' },
        ],
      },
      { name: 'element', qualifier: false, fixed: null, pieces: [] },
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
    [['refs', '/no/such/workspace', 'x'], /^quorvel: workspace not found/],
    [['file:///no/such/workspace'], /^quorvel: workspace not found: file:\/\/\/no\/such\/workspace$/],
    [[file], /^quorvel: workspace is not a folder/],
    [['https://example.com/ws'], /^quorvel: not a file URL: https:\/\/example.com\/ws$/],
    [['qualifier'], /^quorvel: qualifier needs at least one directory name$/],
    [['tree', EXAMPLE, 'extra'], /^quorvel: too many arguments: extra$/],
    [['refs', EXAMPLE, 'x', 'y'], /^quorvel: too many arguments for refs: y$/],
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
