'use strict';
// quorvel/editor: protocol positions from code points and back, the resource index of a
// workspace (the bundled example, a copy of it that changes, and the shared `call` workspace),
// and the resource references found in source texts.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const editor = require('quorvel/editor');
const quorvel = require('quorvel');
const { LineIndex, ResourceIndex, findReferences, completionContext } = editor;
const { WORKSPACES, useTree, projectProfile, moduleProfile } = require('./helpers/fixture');

const REPO = path.join(__dirname, '..', '..');
const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const PROJECT = path.join(EXAMPLE, 'HarbourWeather');
const ENTRY_RES = path.join(PROJECT, 'entry', 'src', 'main', 'resources');

// The UTF-16 text of a protocol range, found by splitting lines on their own (the line starts
// of the last text are kept: callers cut many ranges out of one file in a row).
let lastText = null;
let lastStarts = null;
function cutRange(text, range) {
  if (text !== lastText) {
    lastText = text;
    lastStarts = [0];
    for (const m of text.matchAll(/\r\n|\r|\n/g)) lastStarts.push(m.index + m[0].length);
  }
  const starts = lastStarts;
  const at = (p) => starts[p.line] + p.character;
  return text.slice(at(range.start), at(range.end));
}

test('the package exports: the main export keeps its twelve names, the editor helpers are apart', () => {
  assert.deepEqual(Object.keys(quorvel).sort(), [
    'ElementDirectory', 'ElementJsonFile', 'ElementJsonFileReference', 'Module', 'Product', 'Project',
    'ProjectDetector', 'QualifierType', 'QualifierUtils', 'Resource', 'ResourceDirectory', 'Uri',
  ]);
  for (const name of ['LineIndex', 'ResourceIndex', 'findReferences', 'completionContext']) assert.equal(typeof editor[name], 'function', name);
});

test('LineIndex', async (t) => {
  // 🌊 is one code point and two UTF-16 units; é one of each.
  const text = 'a\u{1F30A}b\r\n\u00E9\u{1F30A}\u{1F30A}\rx\n\ny';
  const lines = new LineIndex(text);

  await t.test('code points to protocol positions and back, by hand', () => {
    const cases = [
      // [code point, { line, character }]
      [0, 0, 0], [1, 0, 1], [2, 0, 3], [3, 0, 4], // a 🌊 b, then \r\n
      [5, 1, 0], [6, 1, 1], [7, 1, 3], [8, 1, 5], // é 🌊 🌊, then \r
      [9, 2, 0], [10, 2, 1], // x, then \n
      [11, 3, 0], // the empty line
      [12, 4, 0], [13, 4, 1], // y and the end of the text
    ];
    assert.equal(lines.lineCount, 5);
    for (const [point, line, character] of cases) {
      assert.deepEqual(lines.positionAt(point), { line, character }, `positionAt(${point})`);
      assert.equal(lines.offsetAt({ line, character }), point, `offsetAt(${line}:${character})`);
    }
    assert.equal(lines.codePointLength, [...text].length);
  });

  await t.test('positions the text does not have are clamped as the protocol says', () => {
    const cases = [
      [{ line: 0, character: 99 }, 3, 'past the end of a line: its end, before the break'],
      [{ line: 0, character: 2 }, 1, 'inside a surrogate pair: the start of the character'],
      [{ line: 1, character: 4 }, 7, 'inside the second pair of a line'],
      [{ line: 9, character: 0 }, 13, 'past the last line: the end of the text'],
      [{ line: -1, character: 5 }, 0, 'before the first line: the start'],
    ];
    for (const [position, point, label] of cases) assert.equal(lines.offsetAt(position), point, label);
    // The offset between \r and \n of a CRLF belongs to the end of its line.
    assert.deepEqual(lines.positionAtUtf16(4), { line: 0, character: 4 });
    assert.deepEqual(lines.positionAt(-3), { line: 0, character: 0 });
    assert.deepEqual(lines.positionAt(1000), { line: 4, character: 1 });
  });

  await t.test('ranges of every entry in an element file with emoji and CRLF', () => {
    const file = ['{', '  "string": [', '    { "value": "\u{1F30A}\u{1F30A}", "name": "waves" },', '    { "name": "\u6F6E", "value": "\u{1F30A}" }', '  ]', '}'].join('\r\n');
    const l = new LineIndex(file);
    const cp = (needle) => [...file.slice(0, file.indexOf(needle))].length;
    // "waves" starts at code point 29 of line 2 and UTF-16 column 31: the two emoji before it
    // take two units each.
    assert.equal(cp('"waves"') - cp('    { "value"'), 29);
    assert.deepEqual(l.rangeOf(cp('"waves"'), cp('"waves"') + 7), { start: { line: 2, character: 31 }, end: { line: 2, character: 38 } });
    assert.deepEqual(l.positionAt(cp('"\u6F6E"')), { line: 3, character: 14 });
    assert.deepEqual(l.positionAt(cp('"\u{1F30A}" }')), { line: 3, character: 28 });
  });

  await t.test('lone surrogates count as one character each, as the classes count them', () => {
    const l = new LineIndex('\uD800x\uDC00\u{1F30A}');
    assert.deepEqual([0, 1, 2, 3, 4].map((p) => l.positionAt(p).character), [0, 1, 2, 3, 5]);
    assert.equal(new LineIndex('').lineCount, 1);
    assert.throws(() => new LineIndex(42), TypeError);
  });

  await t.test('built in one pass: a long single line with many emoji converts quickly both ways', () => {
    const long = '\u{1F30A}x'.repeat(200000);
    const l = new LineIndex(long);
    // Code point 399999 is the last x, after 200,000 emoji of two units each.
    assert.deepEqual(l.positionAt(399999), { line: 0, character: 599999 });
    assert.equal(l.offsetAt({ line: 0, character: 599999 }), 399999);
    assert.equal(l.offsetAt({ line: 0, character: 599998 }), 399998);
  });
});

test('ResourceIndex of the example workspace', async (t) => {
  const index = new ResourceIndex(EXAMPLE).scan();
  assert.equal(index.complete, true);

  await t.test('every definition of a name, base first, each with file, qualifiers, value and both ranges', () => {
    const found = index.entries('string', 'today_title');
    assert.deepEqual(found.map((e) => [e.directory, e.qualifiers, e.value]), [
      ['base', 'base', 'Today'],
      ['de', [{ type: 'LanguageCode', value: 'de' }], 'Heute'],
      ['en_US', [{ type: 'LanguageCode', value: 'en' }, { type: 'RegionCode', value: 'US' }], 'Today'],
      ['zh_CN', [{ type: 'LanguageCode', value: 'zh' }, { type: 'RegionCode', value: 'CN' }], '\u4ECA\u5929'],
    ]);
    for (const e of found) {
      const text = fs.readFileSync(e.path, 'utf8');
      assert.equal(cutRange(text, e.nameRange), '"today_title"');
      assert.equal(cutRange(text, e.valueRange), JSON.stringify(e.value));
      assert.equal([...text].slice(e.nameStart, e.nameEnd).join(''), '"today_title"');
      assert.equal(e.uri, pathToFileURL(e.path).href);
      assert.deepEqual([e.ets, e.json, e.module, e.scope], ['app.string.today_title', '$string:today_title', 'entry', 'module']);
    }
    assert.deepEqual(index.files('string', 'today_title'), found.map((e) => e.uri));
    assert.deepEqual(index.entries('string', 'no_such'), []);
  });

  await t.test('a resource root shared by two products is read once and names both', () => {
    const [base] = index.entries('string', 'today_title');
    assert.deepEqual(base.products, ['default', 'free']);
    const uris = [...index.allEntries()].map((e) => `${e.uri}#${e.nameStart}`);
    assert.equal(new Set(uris).size, uris.length);
    // The free product's own root adds its entries once.
    assert.deepEqual(index.entries('string', 'upgrade_hint').map((e) => [path.relative(PROJECT, e.path), e.products]), [
      [path.join('entry', 'src', 'free', 'resources', 'base', 'element', 'string.json'), ['free']],
    ]);
  });

  await t.test('emoji before a name: the protocol character is the UTF-16 column', () => {
    const [e] = index.entries('string', 'rain_banner');
    assert.deepEqual(e.nameRange, { start: { line: 18, character: 40 }, end: { line: 18, character: 53 } });
    const text = fs.readFileSync(e.path, 'utf8');
    assert.equal(e.nameStart, [...text.slice(0, text.indexOf('"rain_banner"'))].length);
    assert.equal(e.nameStart + 1, text.indexOf('"rain_banner"'));
  });

  await t.test('values that are not strings, the application scope, media and profile files, raw files', () => {
    const [plural] = index.entries('plural', 'rain_in_hours');
    assert.equal(plural.kind, 'other');
    assert.equal(cutRange(fs.readFileSync(plural.path, 'utf8'), plural.nameRange), '"rain_in_hours"');
    assert.match(plural.value, /^\[\s*\{ "quantity": "one"/);
    assert.deepEqual(index.entries('plural', 'rain_in_hours').map((e) => e.directory), ['base', 'zh_CN']);
    const [app] = index.entries('string', 'app_name');
    assert.deepEqual([app.scope, app.module, app.value, app.products], ['app', null, 'Harbour Weather', []]);
    const [profile] = index.entries('profile', 'main_pages');
    assert.deepEqual([profile.kind, profile.path, profile.nameRange], ['file', path.join(ENTRY_RES, 'base', 'profile', 'main_pages.json'), null]);
    assert.deepEqual(index.rawfileNames(), ['harbours.json']);
    assert.deepEqual(index.rawfiles('harbours.json').map((f) => f.path), [path.join(ENTRY_RES, 'rawfile', 'harbours.json')]);
    assert.deepEqual(index.rawfiles('nothing.json'), []);
  });

  await t.test('names and types', () => {
    assert.deepEqual(index.names('color'), ['accent', 'card_background', 'start_window_background', 'text_primary']);
    assert.ok(index.types().includes('plural') && index.types().includes('profile'));
    assert.deepEqual(index.names('nothing'), []);
  });

  await t.test('a workspace given as a file URL is the same workspace; a bare path is never read as a URL', () => {
    const byUrl = new ResourceIndex(pathToFileURL(EXAMPLE).href).scan();
    assert.equal(byUrl.entryCount, index.entryCount);
    const relative = new ResourceIndex(path.relative(process.cwd(), EXAMPLE) || '.');
    assert.equal(relative.workspaceUrl, pathToFileURL(EXAMPLE).href);
  });
});

test('ResourceIndex.refresh reads one file again and leaves the rest alone', (t) => {
  const element = 'entry/src/main/resources/base/element';
  const tree = useTree(t, {
    'build-profile.json5': projectProfile([{ name: 'entry', srcPath: './entry' }]),
    'entry/build-profile.json5': moduleProfile(),
    [`${element}/string.json`]: '{ "string": [{ "name": "a", "value": "1" }] }',
    [`${element}/color.json`]: '{ "color": [{ "name": "c", "value": "#fff" }] }',
    'entry/src/main/resources/zh_CN/element/string.json': '{ "string": [{ "name": "a", "value": "\u4E00" }] }',
  });
  const index = new ResourceIndex(tree.root).scan();
  const record = index.elementFile(tree.path(element, 'string.json'));
  const file = record.file;
  const [color] = index.entries('color', 'c');

  fs.writeFileSync(tree.native(element, 'string.json'), '{ "string": [{ "name": "\u{1F30A}b", "value": "2" }, { "name": "a", "value": "3" }] }');
  assert.equal(index.refresh(tree.url(element, 'string.json')), 'changed');
  assert.equal(index.elementFile(tree.path(element, 'string.json')).file, file, 'reloaded, not made anew');
  assert.deepEqual(index.entries('string', 'a').map((e) => e.value), ['3', '\u4E00']);
  assert.deepEqual(index.entries('string', '\u{1F30A}b')[0].nameRange, { start: { line: 0, character: 23 }, end: { line: 0, character: 28 } });
  assert.equal(index.entries('color', 'c')[0], color, 'other files are not read again');

  fs.writeFileSync(tree.native(element, 'float.json'), '{ "float": [{ "name": "f", "value": "1vp" }] }');
  assert.equal(index.refresh(tree.path(element, 'float.json')), 'added');
  assert.deepEqual(index.entries('float', 'f').map((e) => [e.value, e.products]), [['1vp', ['default']]]);

  fs.rmSync(tree.native(element, 'color.json'));
  assert.equal(index.refresh(tree.path(element, 'color.json')), 'removed');
  assert.deepEqual(index.entries('color', 'c'), []);
  assert.deepEqual(index.names('color'), []);

  fs.mkdirSync(tree.native('entry/src/main/resources/base/media'));
  fs.writeFileSync(tree.native('entry/src/main/resources/base/media/icon.png'), 'png');
  assert.equal(index.refresh(tree.path('entry/src/main/resources/base/media/icon.png')), 'changed');
  assert.deepEqual(index.entries('media', 'icon').map((e) => e.value), ['icon.png']);

  fs.mkdirSync(tree.native('entry/src/main/resources/rawfile'));
  fs.writeFileSync(tree.native('entry/src/main/resources/rawfile/a.txt'), 'a');
  assert.equal(index.refresh(tree.path('entry/src/main/resources/rawfile/a.txt')), 'unknown', 'a new resource directory needs a new scan');
  assert.equal(index.refresh(tree.path('build-profile.json5')), 'unknown');
  assert.equal(index.refresh('https://example.com/x.json'), 'unknown');
});

test('ResourceIndex in slices gives what one scan gives', () => {
  const whole = new ResourceIndex(EXAMPLE).scan();
  const sliced = new ResourceIndex(EXAMPLE);
  let steps = 0;
  for (const step of sliced.scanSteps()) {
    void step;
    steps += 1;
    if (steps === 1) assert.equal(sliced.complete, false);
  }
  assert.ok(steps > 10);
  assert.equal(sliced.complete, true);
  const summary = (ix) => [...ix.allEntries()].map((e) => `${e.uri}#${e.nameStart}=${e.value}`).sort();
  assert.deepEqual(summary(sliced), summary(whole));
});

test('ResourceIndex of the call workspace: every range cuts the quoted name out of the UTF-16 text', () => {
  const index = new ResourceIndex(path.join(WORKSPACES, 'call')).scan();
  assert.ok(index.entryCount > 20000, `${index.entryCount} entries`);
  const texts = new Map();
  const textOf = (p) => texts.get(p) ?? texts.set(p, fs.readFileSync(p, 'utf8')).get(p);
  let checked = 0;
  // File by file, so that each file's line starts are found once.
  for (const e of [...index.allEntries()].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0))) {
    if (e.kind === 'file') continue;
    const text = textOf(e.path);
    assert.equal(cutRange(text, e.nameRange), `"${e.name}"`, `${e.path} ${e.ets}`);
    if (e.kind === 'string') assert.equal(cutRange(text, e.valueRange), `"${e.value}"`, `${e.path} ${e.ets} value`);
    checked += 1;
  }
  assert.ok(checked > 20000);
  // Each element file once, though products share roots.
  const places = [...index.allEntries()].filter((e) => e.kind !== 'file').map((e) => `${e.uri}#${e.nameStart}`);
  assert.equal(new Set(places).size, places.length);
  const app = index.entries('string', 'app_name');
  assert.ok(app.length >= 5 && app.every((e) => e.scope === 'app'));

  // Five applications reuse names; each project's own definitions can be asked for.
  const callui = path.join(WORKSPACES, 'call', 'callui');
  assert.equal(index.projectOf(path.join(callui, 'entry', 'src', 'main', 'ets', 'X.ets')), callui);
  assert.equal(index.projectOf(pathToFileURL(path.join(callui, 'AppScope')).href), callui);
  assert.equal(index.projectOf(path.join(WORKSPACES, 'call')), null);
  assert.deepEqual(index.entries('string', 'app_name', { project: callui }).map((e) => path.relative(callui, e.path)),
    ['base', 'en_US', 'zh_CN'].map((d) => path.join('AppScope', 'resources', d, 'element', 'string.json')));
  const own = index.names('string', { project: callui });
  assert.ok(own.length > 0 && own.length < index.names('string').length);
  assert.ok(own.every((name) => index.entries('string', name).some((e) => e.project === callui)));
});

test('references in source texts', async (t) => {
  await t.test('code: $r, $rawfile and app.<type>.<name>, not in comments nor on other objects', () => {
    const code = [
      "Text($r('app.string.title')).fontColor($r(\"app.color.text\"))",
      "Image($rawfile('img/sea.png')) // $r('app.string.commented')",
      '/* app.string.blocked */ let size = app.float.gap; this.app.string.no; app.context.no',
      "const s = `$r('x')`; Text($r('sys.string.ohos_id')); Text($r('app.media.\u{1F30A}'))",
    ].join('\n');
    const found = findReferences(code, 'code').map((r) => [r.kind, r.type, r.name, code.slice(r.start, r.end)]);
    assert.deepEqual(found, [
      ['resource', 'string', 'title', 'app.string.title'],
      ['resource', 'color', 'text', 'app.color.text'],
      ['rawfile', 'rawfile', 'img/sea.png', 'img/sea.png'],
      ['resource', 'float', 'gap', 'app.float.gap'],
      ['resource', 'media', '\u{1F30A}', 'app.media.\u{1F30A}'],
    ]);
  });

  await t.test('JSON: strings that are a whole $<type>:<name>', () => {
    const json = `{ "label": "$string:EntryAbility_label", icon: '$media:icon', "text": "costs $string:x", "$string:key": 1 }`;
    const found = findReferences(json, 'json').map((r) => [r.type, r.name, json.slice(r.start, r.end)]);
    assert.deepEqual(found, [
      ['string', 'EntryAbility_label', '$string:EntryAbility_label'],
      ['media', 'icon', '$media:icon'],
      ['string', 'key', '$string:key'],
    ]);
  });

  await t.test('what is being typed, for completion', () => {
    const cases = [
      ["Text($r('", 'code', { kind: 'type', form: 'call', partial: '', start: 9 }],
      ["Text($r('app.str", 'code', { kind: 'type', form: 'call', partial: 'app.str', start: 9 }],
      ["Text($r('app.string.to", 'code', { kind: 'name', form: 'call', type: 'string', partial: 'to', start: 20 }],
      ["Image($rawfile(\"im", 'code', { kind: 'rawfile', partial: 'im', start: 16 }],
      ['"icon": "$me', 'json', { kind: 'type', form: 'json', partial: '$me', start: 9 }],
      ['"icon": "$media:ic', 'json', { kind: 'name', form: 'json', type: 'media', partial: 'ic', start: 16 }],
      ["Text('app.string.", 'code', null],
      ['"icon": "me', 'json', null],
    ];
    for (const [before, language, expected] of cases) assert.deepEqual(completionContext(before, before.length, language), expected, before);
  });
});
