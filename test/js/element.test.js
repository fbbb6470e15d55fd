'use strict';
// Element resources as a host sees them: the element directory of a resource directory, the
// .json files in it, and the named entries of those files with their code-point positions.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync, spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const {
  ResourceDirectory, ElementDirectory, ElementJsonFile, ElementJsonFileReference, Uri,
} = require('../..');
const { hostPath } = require('./helpers/host-path');
const { tempDir, resourceAt, listingOrder, cut } = require('./helpers/chain');
const { fifoSupported } = require('./helpers/fixture');

// A project whose resource root holds `base`; returns the chain down to its ResourceDirectory.
function baseDirIn(t) {
  const work = tempDir(t);
  const root = path.join(work, 'res');
  const chain = resourceAt(path.join(work, 'project'), root);
  const baseDir = path.join(root, 'base');
  fs.mkdirSync(baseDir);
  const resourceDirectory = ResourceDirectory.create(chain.resource, hostPath(baseDir));
  assert.ok(resourceDirectory, 'fixture: base is a resource directory');
  return { ...chain, work, root, baseDir, resourceDirectory };
}

// As baseDirIn, with an existing `element` directory and its ElementDirectory.
function elementDirIn(t) {
  const fixture = baseDirIn(t);
  const dir = path.join(fixture.baseDir, 'element');
  fs.mkdirSync(dir);
  const elementDirectory = ElementDirectory.from(fixture.resourceDirectory);
  assert.ok(elementDirectory, 'fixture: element is found');
  return { ...fixture, dir, elementDirectory };
}

// Writes `text` into the element directory and returns its ElementJsonFile.
function fileIn(fixture, name, text) {
  const filePath = path.join(fixture.dir, name);
  fs.writeFileSync(filePath, text);
  const file = ElementJsonFile.create(fixture.elementDirectory, hostPath(filePath));
  assert.ok(file, `fixture: ${name} is an element file`);
  return { file, filePath };
}

const entry = (ref) => [ref.getElementType(), ref.getNameText(), ref.getValueText()];
const fileNames = (files) => files.map((f) => path.posix.basename(f.getUri().fsPath()));

// Checks what every reference must satisfy: positions are integers that cut exactly the quoted
// name and value out of the file's code points.
function assertCuts(text, refs) {
  for (const ref of refs) {
    for (const getter of ['getNameStart', 'getNameEnd', 'getValueStart', 'getValueEnd']) {
      const value = ref[getter]();
      assert.equal(typeof value, 'number', getter);
      assert.ok(Number.isInteger(value) && value >= 0, `${getter} is a position`);
    }
    assert.equal(cut(text, ref.getNameStart(), ref.getNameEnd()), ref.getNameFullText());
    assert.equal(cut(text, ref.getValueStart(), ref.getValueEnd()), ref.getValueFullText());
    assert.equal(ref.getNameFullText(), `"${ref.getNameText()}"`);
    assert.equal(ref.getValueFullText(), `"${ref.getValueText()}"`);
    assert.equal(ref.getFullElementType(), `"${ref.getElementType()}"`);
  }
}

test('ElementDirectory.from finds the element subdirectory', async (t) => {
  await t.test('none, a regular file, a dangling link or a link to a file give null', (t) => {
    const { resourceDirectory, baseDir, work } = baseDirIn(t);
    const element = path.join(baseDir, 'element');
    assert.equal(ElementDirectory.from(resourceDirectory), null);
    fs.writeFileSync(element, '{}');
    assert.equal(ElementDirectory.from(resourceDirectory), null);
    fs.rmSync(element);
    fs.symlinkSync(path.join(work, 'nowhere'), element);
    assert.equal(ElementDirectory.from(resourceDirectory), null);
    fs.rmSync(element);
    fs.writeFileSync(path.join(work, 'file'), '');
    fs.symlinkSync(path.join(work, 'file'), element);
    assert.equal(ElementDirectory.from(resourceDirectory), null);
  });

  await t.test('a link to a directory is followed and keeps its own path', (t) => {
    const { resourceDirectory, baseDir, work } = baseDirIn(t);
    fs.mkdirSync(path.join(work, 'real'));
    fs.symlinkSync(path.join(work, 'real'), path.join(baseDir, 'element'));
    const found = ElementDirectory.from(resourceDirectory);
    assert.ok(found instanceof ElementDirectory);
    assert.equal(found.getUri().fsPath(), hostPath(path.join(baseDir, 'element')));
  });

  await t.test('the name is matched exactly', (t) => {
    const { resourceDirectory, baseDir } = baseDirIn(t);
    fs.mkdirSync(path.join(baseDir, 'Element'));
    fs.mkdirSync(path.join(baseDir, 'elements'));
    if (fs.existsSync(path.join(baseDir, 'element'))) {
      t.skip('case-insensitive file system');
      return;
    }
    assert.equal(ElementDirectory.from(resourceDirectory), null);
  });

  await t.test('two calls give distinct objects with equal Uris and one parent', (t) => {
    const { resourceDirectory, baseDir } = elementDirIn(t);
    const a = ElementDirectory.from(resourceDirectory);
    const b = ElementDirectory.from(resourceDirectory);
    assert.notEqual(a, b);
    assert.ok(a.getUri().isEqual(b.getUri()));
    assert.notEqual(a.getUri(), a.getUri());
    assert.equal(a.getUri().toString(), pathToFileURL(path.join(baseDir, 'element')).href);
    assert.equal(a.getResourceDirectory(), resourceDirectory);
    assert.equal(b.getResourceDirectory(), resourceDirectory);
  });

  await t.test('a resource directory named with a trailing slash gives one separator', (t) => {
    const { resource, baseDir } = elementDirIn(t);
    const slashed = ResourceDirectory.create(resource, hostPath(`${baseDir}/`));
    assert.ok(slashed);
    const found = ElementDirectory.from(slashed);
    assert.ok(found);
    assert.equal(found.getUri().fsPath(), hostPath(`${baseDir}/element`));
    assert.equal(found.getUri().toString(), `${pathToFileURL(baseDir).href}/element`);
  });

  await t.test('each call looks at the disk again', (t) => {
    const { resourceDirectory, baseDir } = baseDirIn(t);
    assert.equal(ElementDirectory.from(resourceDirectory), null);
    fs.mkdirSync(path.join(baseDir, 'element'));
    assert.ok(ElementDirectory.from(resourceDirectory));
  });
});

test('ElementJsonFile.findAll lists the regular .json files', async (t) => {
  await t.test('files, a directory and a link', (t) => {
    const fixture = elementDirIn(t);
    const { dir, elementDirectory } = fixture;
    fs.writeFileSync(path.join(dir, 'string.json'), '{"string":[]}');
    fs.writeFileSync(path.join(dir, 'color.json'), '{"color":[]}');
    fs.writeFileSync(path.join(dir, 'notes.txt'), 'notes');
    fs.mkdirSync(path.join(dir, 'old.json'));
    fs.symlinkSync(path.join(dir, 'string.json'), path.join(dir, 'link.json'));
    const files = ElementJsonFile.findAll(elementDirectory);
    const expected = listingOrder(dir).filter((n) => n === 'string.json' || n === 'color.json');
    assert.deepEqual(fileNames(files), expected);
    files.forEach((file, i) => {
      assert.ok(file instanceof ElementJsonFile);
      assert.equal(file.getUri().fsPath(), hostPath(path.join(dir, expected[i])));
      assert.equal(file.getElementDirectory(), elementDirectory);
    });
    const string = files[expected.indexOf('string.json')];
    assert.equal(string.getContent(), '{"string":[]}');
  });

  await t.test('the extension is json exactly, after the last dot', (t) => {
    const { dir, elementDirectory } = elementDirIn(t);
    const listed = ['a.json', 'b.c.json', 'x.json.json', '..json'];
    const unlisted = ['STRING.JSON', 'a.Json', 'data.json5', '.json', 'json', 'a.json.bak', 'ajson', 'a.json '];
    for (const name of [...listed, ...unlisted]) fs.writeFileSync(path.join(dir, name), '{}');
    const expected = listingOrder(dir).filter((n) => listed.includes(n));
    assert.deepEqual(fileNames(ElementJsonFile.findAll(elementDirectory)), expected);
  });

  await t.test('a file name that is not UTF-8 is left out', (t) => {
    const { dir, elementDirectory } = elementDirIn(t);
    fs.writeFileSync(path.join(dir, 'good.json'), '{}');
    try {
      fs.writeFileSync(Buffer.concat([Buffer.from(`${dir}/bad`), Buffer.from([0xff]), Buffer.from('.json')]), '{}');
    } catch {
      t.skip('the file system refuses names that are not UTF-8');
      return;
    }
    assert.deepEqual(fileNames(ElementJsonFile.findAll(elementDirectory)), ['good.json']);
  });

  await t.test('an empty directory, or one that vanished, gives an empty array', (t) => {
    const { dir, elementDirectory } = elementDirIn(t);
    assert.deepEqual(ElementJsonFile.findAll(elementDirectory), []);
    fs.rmSync(dir, { recursive: true });
    assert.deepEqual(ElementJsonFile.findAll(elementDirectory), []);
  });

  await t.test('a FIFO named x.json neither blocks nor is listed, and create refuses it', (t) => {
    const work = tempDir(t);
    const dir = path.join(work, 'res', 'base', 'element');
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'a.json'), '{}');
    try {
      execFileSync('mkfifo', [path.join(dir, 'x.json')]);
    } catch {
      t.skip('mkfifo is not available');
      return;
    }
    // Opening a FIFO for reading waits for a writer, so the calls run in a child that can be
    // stopped instead of stalling the whole suite.
    const script = `
      const path = require('node:path');
      const q = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
      const { resourceAt } = require(${JSON.stringify(path.join(__dirname, 'helpers', 'chain.js'))});
      const [work] = process.argv.slice(1);
      const root = path.join(work, 'res');
      const { resource } = resourceAt(path.join(work, 'project'), root);
      const rd = q.ResourceDirectory.create(resource, path.join(root, 'base'));
      const ed = q.ElementDirectory.from(rd);
      const listed = q.ElementJsonFile.findAll(ed).map((f) => path.basename(f.getUri().fsPath()));
      const created = q.ElementJsonFile.create(ed, path.join(root, 'base', 'element', 'x.json'));
      process.stdout.write(JSON.stringify({ listed, created: created === null ? null : 'object' }));
    `;
    const run = spawnSync(process.execPath, ['-e', script, work], { encoding: 'utf8', timeout: 30000 });
    assert.equal(run.signal, null, `the child was stopped: ${run.stderr}`);
    assert.equal(run.status, 0, run.stderr);
    assert.deepEqual(JSON.parse(run.stdout), { listed: ['a.json'], created: null });
  });
});

test('ElementJsonFile.create tests the path it is given', async (t) => {
  await t.test('cases', (t) => {
    const fixture = elementDirIn(t);
    const { dir, work, elementDirectory } = fixture;
    fs.writeFileSync(path.join(dir, 'string.json'), '{"string":[]}');
    fs.writeFileSync(path.join(dir, '.json'), '{}');
    fs.writeFileSync(path.join(dir, 'STRING.JSON'), '{}');
    fs.writeFileSync(path.join(dir, 'data.json5'), '{}');
    fs.mkdirSync(path.join(dir, 'x.json'));
    fs.symlinkSync(path.join(dir, 'string.json'), path.join(dir, 'link.json'));
    fs.symlinkSync(path.join(dir, 'string.json'), path.join(dir, 'link.txt'));
    fs.symlinkSync(path.join(work, 'nowhere.json'), path.join(dir, 'dangling.json'));
    fs.writeFileSync(path.join(work, 'outside.json'), '{"outside":[]}');
    const cases = [
      [path.join(dir, 'string.json'), path.join(dir, 'string.json')],
      [path.join(dir, '.json'), path.join(dir, '.json')],
      [path.join(dir, 'link.json'), path.join(dir, 'link.json')],
      [pathToFileURL(path.join(dir, 'string.json')).href, path.join(dir, 'string.json')],
      // The file need not lie in the element directory.
      [path.join(work, 'outside.json'), path.join(work, 'outside.json')],
      [path.join(dir, 'x.json'), null],
      [path.join(dir, 'STRING.JSON'), null],
      [path.join(dir, 'data.json5'), null],
      [path.join(dir, 'link.txt'), null],
      [path.join(dir, 'dangling.json'), null],
      [path.join(dir, 'missing.json'), null],
      ['string.json', null],
    ];
    // Wine makes no links: their cases are left out there.
    const made = (input) => !/link|dangling/.test(input) || fs.lstatSync(input, { throwIfNoEntry: false })?.isSymbolicLink();
    for (const [input, fsPath] of cases.filter(([input]) => made(input))) {
      const file = ElementJsonFile.create(elementDirectory, hostPath(input));
      if (fsPath === null) {
        assert.equal(file, null, input);
      } else {
        assert.ok(file instanceof ElementJsonFile, input);
        assert.equal(file.getUri().fsPath(), hostPath(fsPath));
        assert.equal(file.getElementDirectory(), elementDirectory);
        assert.equal(file.getContent(), fs.readFileSync(fsPath, 'utf8'));
      }
    }
  });

  await t.test('content is the text as read, or empty when it is not UTF-8', (t) => {
    const fixture = elementDirIn(t);
    const text = '\uFEFF{ "string": [ { "name": "gr\u00FC\u00DFe", "value": "\u{1F600}" } ] }\r\n';
    assert.equal(fileIn(fixture, 'text.json', text).file.getContent(), text);
    // Long texts are decoded by the module itself: every script, at every alignment.
    const pieces = ['x', ' '.repeat(7), '\u00FC', '\u6F6E\u6C50', '\u{1F30A}', '"abcdefgh"', '\u0800\uFFFF\u{10FFFF}'];
    const long = Array.from({ length: 2000 }, (_, i) => pieces[(i * 5) % pieces.length].repeat(1 + (i % 3))).join('');
    assert.equal(fileIn(fixture, 'long.json', long).file.getContent(), long);
    assert.equal(fileIn(fixture, 'empty.json', '').file.getContent(), '');
    const bad = path.join(fixture.dir, 'bad.json');
    fs.writeFileSync(bad, Buffer.from([0x7b, 0x22, 0xff, 0xfe, 0x22, 0x7d]));
    assert.equal(ElementJsonFile.create(fixture.elementDirectory, hostPath(bad)).getContent(), '');
    const surrogate = path.join(fixture.dir, 'surrogate.json');
    fs.writeFileSync(surrogate, Buffer.from([0x22, 0xed, 0xa0, 0x80, 0x22]));
    assert.equal(ElementJsonFile.create(fixture.elementDirectory, hostPath(surrogate)).getContent(), '');
  });

  await t.test('getUri returns fresh copies', (t) => {
    const { file } = fileIn(elementDirIn(t), 'string.json', '{}');
    assert.notEqual(file.getUri(), file.getUri());
    assert.ok(file.getUri().isEqual(file.getUri()));
    assert.ok(file.getUri() instanceof Uri);
  });
});

test('ElementJsonFile.reload replaces the text it holds', async (t) => {
  await t.test('the text is stale until reload', (t) => {
    const { file, filePath } = fileIn(elementDirIn(t), 'string.json', 'old');
    fs.writeFileSync(filePath, 'new');
    assert.equal(file.getContent(), 'old');
    assert.equal(ElementJsonFile.reload(file), undefined);
    assert.equal(file.getContent(), 'new');
    fs.writeFileSync(filePath, Buffer.from([0xc3, 0x28]));
    ElementJsonFile.reload(file);
    assert.equal(file.getContent(), '');
  });

  await t.test('after deletion the text is empty', (t) => {
    const { file, filePath } = fileIn(elementDirIn(t), 'string.json', 'old');
    fs.rmSync(filePath);
    assert.equal(ElementJsonFile.reload(file), undefined);
    assert.equal(file.getContent(), '');
    fs.writeFileSync(filePath, 'back');
    ElementJsonFile.reload(file);
    assert.equal(file.getContent(), 'back');
  });

  await t.test('reload is static and takes an ElementJsonFile', (t) => {
    const fixture = elementDirIn(t);
    const { file } = fileIn(fixture, 'string.json', '{}');
    assert.equal(file.reload, undefined);
    const expected = { code: 'InvalidArg', message: 'Failed to recover `ElementJsonFile` type from napi value' };
    for (const value of [undefined, {}, fixture.elementDirectory, file.getUri(), 'string.json']) {
      assert.throws(() => ElementJsonFile.reload(value), expected);
    }
  });
});

test('ElementJsonFile.parse reads the text as JSON5', async (t) => {
  await t.test('a JSON5 value, keys in byte order', (t) => {
    const text = [
      '// element file with JSON5 extras',
      '{',
      "  zeta: 0x10,",
      "  'alpha': 'single',",
      '  "B": [1, 2.5, -3,],',
      '  "\u00E9": null,',
      '  dup: 1, dup: "two",',
      '  nan: NaN,',
      '  nested: { b: true, a: false },',
      '}',
    ].join('\n');
    const { file } = fileIn(elementDirIn(t), 'value.json', text);
    const value = file.parse();
    assert.deepEqual(Object.keys(value), ['B', 'alpha', 'dup', 'nan', 'nested', 'zeta', '\u00E9']);
    assert.deepEqual(value, {
      B: [1, 2.5, -3], alpha: 'single', dup: 'two', nan: null, nested: { a: false, b: true }, zeta: 16, '\u00E9': null,
    });
    assert.deepEqual(Object.keys(value.nested), ['a', 'b']);
    const again = file.parse();
    assert.notEqual(again, value);
    assert.deepEqual(again, value);
  });

  await t.test('other top-level values', (t) => {
    const fixture = elementDirIn(t);
    const cases = [['[1, "x", null]', [1, 'x', null]], ['"text"', 'text'], ['42', 42], ['true', true], ['null', null]];
    cases.forEach(([text, expected], i) => {
      assert.deepEqual(fileIn(fixture, `v${i}.json`, text).file.parse(), expected, text);
    });
  });

  await t.test('parse reads the held text, not the disk', (t) => {
    const { file, filePath } = fileIn(elementDirIn(t), 'string.json', '{"a": 1}');
    fs.writeFileSync(filePath, '{"a": 2}');
    assert.deepEqual(file.parse(), { a: 1 });
    ElementJsonFile.reload(file);
    assert.deepEqual(file.parse(), { a: 2 });
  });

  await t.test('invalid text throws an error naming the file, line and column', (t) => {
    const fixture = elementDirIn(t);
    // The fault, '@', stands on line 4 (1-based) at column 16 (1-based; 15 counted from 0).
    const text = '{\n  "string": [\n    { "name": "a",\n      "value": @ }\n  ]\n}\n';
    const { file, filePath } = fileIn(fixture, 'broken.json', text);
    assert.throws(() => file.parse(), (e) => {
      assert.ok(e instanceof Error);
      assert.equal(e.code, 'GenericFailure');
      assert.ok(e.message.includes(hostPath(filePath)), e.message);
      const rest = e.message.replace(filePath, '');
      assert.match(rest, /\b4\b/, 'line');
      assert.match(rest, /\b1[56]\b/, 'column');
      return true;
    });
  });

  await t.test('a file that gave no text says why', (t) => {
    const fixture = elementDirIn(t);
    // [case, what happens to the file after it is made and read, what parse() says]
    const cases = [
      ['not UTF-8', (p) => fs.writeFileSync(p, Buffer.from([0x7b, 0x22, 0xff, 0x22, 0x7d])), 'not UTF-8 text'],
      ['a directory now', (p) => { fs.rmSync(p); fs.mkdirSync(p); }, 'not a regular file'],
      ['removed', (p) => fs.rmSync(p), 'could not be read'],
    ];
    if (fifoSupported()) cases.push(['a FIFO now', (p) => { fs.rmSync(p); execFileSync('mkfifo', [p]); }, 'not a regular file']);
    for (const [what, change, reason] of cases) {
      const { file, filePath } = fileIn(fixture, `${what.replace(/ /g, '_')}.json`, '{"a": 1}');
      change(filePath);
      ElementJsonFile.reload(file);
      assert.equal(file.getContent(), '', what);
      assert.throws(() => file.parse(), { code: 'GenericFailure', message: `Failed to parse ${hostPath(filePath)}: ${reason}` }, what);
      // Readable again, it parses again.
      fs.rmSync(filePath, { recursive: true, force: true });
      fs.writeFileSync(filePath, '{"a": 2}');
      ElementJsonFile.reload(file);
      assert.deepEqual(file.parse(), { a: 2 }, what);
    }
    // Not UTF-8 when it is made, too.
    const bad = path.join(fixture.dir, 'bad.json');
    fs.writeFileSync(bad, Buffer.from([0xff]));
    assert.throws(() => ElementJsonFile.create(fixture.elementDirectory, hostPath(bad)).parse(),
      { code: 'GenericFailure', message: `Failed to parse ${hostPath(bad)}: not UTF-8 text` });
    // A file that is empty was read: its text is not JSON5.
    const { file: empty, filePath } = fileIn(fixture, 'empty.json', '');
    assert.throws(() => empty.parse(), (e) => e.code === 'GenericFailure'
      && e.message.startsWith(`Failed to parse ${hostPath(filePath)}:1:1: `), 'empty file');
  });
});

test('ElementJsonFileReference.findAll: the one-line example', (t) => {
  const text = '{"string":[{"name":"hi","value":"Gr\u00FC\u00DFe"},{"name":"bye","value":"Tsch\u00FCs"}]}';
  const { file } = fileIn(elementDirIn(t), 'string.json', text);
  const refs = ElementJsonFileReference.findAll(file);
  assert.equal(refs.length, 2);
  const [hi, bye] = refs;
  assert.ok(hi instanceof ElementJsonFileReference);
  assert.deepEqual({
    fullType: hi.getFullElementType(), type: hi.getElementType(),
    name: hi.getNameText(), nameFull: hi.getNameFullText(), nameStart: hi.getNameStart(), nameEnd: hi.getNameEnd(),
    value: hi.getValueText(), valueFull: hi.getValueFullText(), valueStart: hi.getValueStart(), valueEnd: hi.getValueEnd(),
    ets: hi.toEtsFormat(), json: hi.toJsonFormat(),
  }, {
    fullType: '"string"', type: 'string',
    name: 'hi', nameFull: '"hi"', nameStart: 19, nameEnd: 23,
    value: 'Gr\u00FC\u00DFe', valueFull: '"Gr\u00FC\u00DFe"', valueStart: 32, valueEnd: 39,
    ets: 'app.string.hi', json: '$string:hi',
  });
  assert.deepEqual(
    [bye.getNameText(), bye.getNameStart(), bye.getNameEnd(), bye.getValueText(), bye.getValueStart(), bye.getValueEnd()],
    ['bye', 49, 54, 'Tsch\u00FCs', 63, 71]);
  assert.deepEqual([bye.toEtsFormat(), bye.toJsonFormat()], ['app.string.bye', '$string:bye']);
  assertCuts(text, refs);
  // What a reference holds is out of sight: no own keys to list, copy or serialise.
  assert.deepEqual(Reflect.ownKeys(hi), []);
  assert.equal(JSON.stringify(refs), '[{},{}]');
  // A method read off one reference and called on another answers for that other.
  assert.equal(hi.getNameText.call(bye), 'bye');
});

test('ElementJsonFileReference.findAll: which entries yield references', async (t) => {
  const fixture = elementDirIn(t);
  const e = (name, value, type = 'string') => [type, name, value];
  const cases = [
    ['name then value', '{"string":[{"name":"n","value":"v"}]}', [e('n', 'v')]],
    ['value then name', '{"string":[{"value":"v","name":"n"}]}', [e('n', 'v')]],
    ['number value', '{"string":[{"name":"n","value":1}]}', []],
    ['boolean value', '{"string":[{"name":"n","value":true}]}', []],
    ['null value', '{"string":[{"name":"n","value":null}]}', []],
    ['array value', '{"string":[{"name":"n","value":["v"]}]}', []],
    ['object value', '{"string":[{"name":"n","value":{"v":"w"}}]}', []],
    ['number name', '{"string":[{"name":1,"value":"v"}]}', []],
    ['name only', '{"string":[{"name":"n"}]}', []],
    ['value only', '{"string":[{"value":"v"}]}', []],
    ['keys compared exactly', '{"string":[{"Name":"n","value":"v"},{"name":"n","VALUE":"v"},{" name":"n","value":"v"}]}', []],
    ['escaped key', '{"string":[{"n\\u0061me":"n","value":"v"}]}', []],
    ['later name wins', '{"string":[{"name":"first","value":"v","name":"second"}]}', [e('second', 'v')]],
    ['later value wins', '{"string":[{"value":"first","name":"n","value":"second"}]}', [e('n', 'second')]],
    ['other members ignored', '{"string":[{"attr":{"k":"x"},"name":"n","quantity":"one","value":"v","list":["a","b"]}]}', [e('n', 'v')]],
    ['array inside the array', '{"string":[[{"name":"n","value":"v"}]]}', []],
    ['object inside an entry', '{"string":[{"inner":{"name":"n","value":"v"}}]}', []],
    ['type member holds an object', '{"string":{"name":"n","value":"v"}}', []],
    ['types one level down', '{"outer":{"string":[{"name":"n","value":"v"}]}}', []],
    ['root is an array', '[{"string":[{"name":"n","value":"v"}]}]', []],
    ['root array of entries', '[{"name":"n","value":"v"}]', []],
    ['non-objects in the array', '{"string":["x",1,null,[],{"name":"n","value":"v"}]}', [e('n', 'v')]],
    ['entries in text order across types', '{"color":[{"name":"c","value":"#fff"}],"string":[{"name":"a","value":"1"},{"name":"b","value":"2"}],"plural":[]}',
      [e('c', '#fff', 'color'), e('a', '1'), e('b', '2')]],
    ['a repeated type key keeps both', '{"string":[{"name":"a","value":"1"}],"string":[{"name":"b","value":"2"}]}', [e('a', '1'), e('b', '2')]],
    ['two documents', '{"string":[{"name":"a","value":"1"}]}\n{"color":[{"name":"b","value":"2"}]}', [e('a', '1'), e('b', '2', 'color')]],
    ['an incomplete entry beside a complete one', '{"string":[{"name":"a"},{"name":"b","value":"2"},{"value":"3"}]}', [e('b', '2')]],
    ['any key is a type', '{"my type":[{"name":"n","value":"v"}],"":[{"name":"m","value":"w"}]}', [e('n', 'v', 'my type'), e('m', 'w', '')]],
    ['empty texts', '{"string":[{"name":"","value":""}]}', [e('', '')]],
    ['whitespace everywhere', ' \n{ "string" :\t[\r\n { "name" : "n" ,\n "value" : "v" } ] }\n', [e('n', 'v')]],
    ['empty text', '', []],
    ['whitespace only', ' \n\t ', []],
    ['empty object', '{}', []],
    ['empty array', '[]', []],
  ];
  for (const [label, text, expected] of cases) {
    await t.test(label, () => {
      const { file } = fileIn(fixture, `${label.replace(/\W+/g, '_')}.json`, text);
      const refs = ElementJsonFileReference.findAll(file);
      assert.ok(Array.isArray(refs));
      assert.deepEqual(refs.map(entry), expected);
      assertCuts(text, refs);
    });
  }
});

test('ElementJsonFileReference.findAll: texts and positions', async (t) => {
  await t.test('positions cut the quoted texts out of the code points', (t) => {
    const text = [
      '{',
      '  "string": [',
      '    { "name": "\u6B22\u8FCE", "value": "\u4F60\u597D\uFF0C\u4E16\u754C" },\r',
      '    { "name": "emoji_\u{1F600}", "value": "\u{1F468}\u200D\u{1F469}\u200D\u{1F467} and \u{10348}" },',
      '    { "value": "caf\u00E9 \u0301", "name": "combining" }',
      '  ],',
      '  "color": [ { "name": "c", "value": "#FF\u00DF" } ]',
      '}',
    ].join('\n');
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const refs = ElementJsonFileReference.findAll(file);
    assert.deepEqual(refs.map((r) => r.getNameText()), ['\u6B22\u8FCE', 'emoji_\u{1F600}', 'combining', 'c']);
    assertCuts(text, refs);
  });

  await t.test('code points, not UTF-16 units, before the entry', (t) => {
    const text = '// \u{1F600}\u{1F601}\u{1F602}\n{"string":[{"name":"wide","value":"\u{1F603}\u{1F604}"},{"name":"after","value":"v"}]}';
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const [wide, after] = ElementJsonFileReference.findAll(file);
    const utf16 = text.indexOf('"after"');
    const codePoints = [...text.slice(0, utf16)].length;
    assert.equal(after.getNameStart(), codePoints);
    assert.ok(after.getNameStart() < utf16);
    assert.equal(after.getNameEnd() - after.getNameStart(), 7);
    assert.equal(wide.getValueEnd() - wide.getValueStart(), 4);
    assert.equal(wide.getNameStart(), [...text.slice(0, text.indexOf('"wide"'))].length);
  });

  await t.test('the later of two names gives the text and the positions', (t) => {
    const text = '{"string":[{"name":"first","value":"v","name":"second"}]}';
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const [ref] = ElementJsonFileReference.findAll(file);
    assert.equal(ref.getNameStart(), text.indexOf('"second"'));
    assert.equal(ref.getNameEnd(), text.indexOf('"second"') + 8);
  });

  await t.test('escapes stay as written', (t) => {
    const text = String.raw`{"string":[{"name":"a\"b","value":"x\\\"y"},{"name":"caf\u00e9","value":"\n"}]}`;
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const [quoted, escaped] = ElementJsonFileReference.findAll(file);
    assert.equal(quoted.getNameText(), String.raw`a\"b`);
    assert.equal(quoted.getNameFullText(), String.raw`"a\"b"`);
    assert.equal(quoted.getValueText(), String.raw`x\\\"y`);
    assert.equal(quoted.toEtsFormat(), String.raw`app.string.a\"b`);
    assert.equal(quoted.toJsonFormat(), String.raw`$string:a\"b`);
    assert.equal(escaped.getNameText(), String.raw`caf\u00e9`);
    assert.equal(escaped.toEtsFormat(), String.raw`app.string.caf\u00e9`);
    assert.equal(escaped.getValueText(), String.raw`\n`);
    assertCuts(text, [quoted, escaped]);
  });

  await t.test('comments are passed over', (t) => {
    const text = [
      '// a leading comment with "name": "x"',
      '{',
      '  /* "string": [{"name":"hidden","value":"h"}] */',
      '  "string": [ // after the bracket',
      '    { "name": /* inside a member */ "a", // trailing',
      '      /* "value": "fake" */ "value": "v" },',
      '    /* between entries */',
      '    { "value": "w", /* "name": "fake" */ "name": "b" } // at the end',
      '  ]',
      '}',
    ].join('\n');
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const refs = ElementJsonFileReference.findAll(file);
    assert.deepEqual(refs.map(entry), [['string', 'a', 'v'], ['string', 'b', 'w']]);
    assertCuts(text, refs);
  });

  await t.test('syntax errors never throw and yield only well-formed entries', (t) => {
    const fixture = elementDirIn(t);
    const cases = [
      ['not json at all', [], []],
      ['{', [], []],
      ['{"string":[{"name":"a",', [], []],
      ['{"string":[{"name":"a","value":"1"}]}\n{"broken": [', ['a'], ['a']],
      ['{"string":[{"name":"a","value":"1"},{"name":"b" "value":"2"}]}', [], ['a', 'b']],
      ['{"string":[{"name":"a","value":"1"},{"name":"b","value":}]}', [], ['a']],
      ['{"string":[{"name":"a","value":"1",,}], "color": [{"name": "c", "value": "2"}]}', [], ['a', 'c']],
    ];
    cases.forEach(([text, required, allowed], i) => {
      const { file } = fileIn(fixture, `broken${i}.json`, text);
      let refs;
      assert.doesNotThrow(() => { refs = ElementJsonFileReference.findAll(file); }, text);
      assert.ok(Array.isArray(refs));
      const found = refs.map((r) => r.getNameText());
      for (const name of found) assert.ok(allowed.includes(name), `${name} from ${text}`);
      for (const name of required) assert.ok(found.includes(name), `${name} missing from ${text}`);
      assertCuts(text, refs);
    });
  });

  await t.test('a file that is not UTF-8 has no entries', (t) => {
    const fixture = elementDirIn(t);
    const bad = path.join(fixture.dir, 'bad.json');
    fs.writeFileSync(bad, Buffer.concat([Buffer.from('{"string":[{"name":"a","value":"'), Buffer.from([0xff]), Buffer.from('"}]}')]));
    assert.deepEqual(ElementJsonFileReference.findAll(ElementJsonFile.create(fixture.elementDirectory, hostPath(bad))), []);
  });
});

test('references belong to their file and keep what they were made from', async (t) => {
  await t.test('parent identity and fresh objects', (t) => {
    const text = '{"string":[{"name":"a","value":"1"},{"name":"b","value":"2"}]}';
    const { file } = fileIn(elementDirIn(t), 'string.json', text);
    const refs = ElementJsonFileReference.findAll(file);
    for (const ref of refs) assert.equal(ref.getElementJsonFile(), file);
    const again = ElementJsonFileReference.findAll(file);
    assert.notEqual(again[0], refs[0]);
    assert.deepEqual(again.map(entry), refs.map(entry));
  });

  await t.test('old references keep their texts and positions after reload', (t) => {
    const { file, filePath } = fileIn(elementDirIn(t), 'string.json', '{"string":[{"name":"a","value":"1"}]}');
    const [old] = ElementJsonFileReference.findAll(file);
    const next = '\n\n{"color":[{"name":"longer_name","value":"#000"}]}';
    fs.writeFileSync(filePath, next);
    assert.equal(ElementJsonFileReference.findAll(file)[0].getNameText(), 'a', 'findAll parses the held text');
    ElementJsonFile.reload(file);
    assert.deepEqual([old.getElementType(), old.getNameText(), old.getValueText(), old.getNameStart(), old.getValueEnd()],
      ['string', 'a', '1', 19, 34]);
    assert.equal(old.toEtsFormat(), 'app.string.a');
    const [fresh] = ElementJsonFileReference.findAll(file);
    assert.deepEqual([fresh.toEtsFormat(), fresh.getNameStart()], ['app.color.longer_name', next.indexOf('"longer_name"')]);
  });

  await t.test('old references keep every text and position when the file goes empty', (t) => {
    const text = '{"str\u00FCng":[{"name":"n\u00E4me","value":"v\u00E4lue"},{"value":"2","name":"b"}]}';
    const { file, filePath } = fileIn(elementDirIn(t), 'string.json', text);
    const old = ElementJsonFileReference.findAll(file);
    const everything = (r) => [r.getElementType(), r.getFullElementType(), r.getNameText(), r.getNameFullText(),
      r.getNameStart(), r.getNameEnd(), r.getValueText(), r.getValueFullText(), r.getValueStart(), r.getValueEnd(),
      r.toEtsFormat(), r.toJsonFormat()];
    const before = old.map(everything);
    assert.deepEqual(before[0], ['str\u00FCng', '"str\u00FCng"', 'n\u00E4me', '"n\u00E4me"', 19, 25, 'v\u00E4lue', '"v\u00E4lue"', 34, 41,
      'app.str\u00FCng.n\u00E4me', '$str\u00FCng:n\u00E4me']);
    fs.rmSync(filePath);
    ElementJsonFile.reload(file);
    assert.equal(file.getContent(), '');
    assert.deepEqual(ElementJsonFileReference.findAll(file), []);
    assert.deepEqual(old.map(everything), before);
  });

  await t.test('one reference of many keeps what it reads', { skip: typeof global.gc !== 'function' && 'needs --expose-gc' }, (t) => {
    const entries = Array.from({ length: 50 }, (_, i) => ({ name: `n${i}`, value: `v${i}` }));
    const last = (() => {
      const { file } = fileIn(elementDirIn(t), 'string.json', JSON.stringify({ string: entries }));
      return ElementJsonFileReference.findAll(file).at(-1);
    })();
    global.gc();
    global.gc();
    assert.deepEqual([last.getNameText(), last.getValueText(), last.toJsonFormat()], ['n49', 'v49', '$string:n49']);
    assert.equal(last.getElementJsonFile().getContent(), JSON.stringify({ string: entries }));
  });

  await t.test('a reference keeps its whole chain alive', { skip: typeof global.gc !== 'function' && 'needs --expose-gc' }, (t) => {
    const work = tempDir(t);
    const refs = (() => {
      const root = path.join(work, 'res');
      const { resource } = resourceAt(path.join(work, 'project'), root);
      fs.mkdirSync(path.join(root, 'base', 'element'), { recursive: true });
      const filePath = path.join(root, 'base', 'element', 'string.json');
      fs.writeFileSync(filePath, '{"string":[{"name":"kept","value":"alive"}]}');
      const ed = ElementDirectory.from(ResourceDirectory.create(resource, hostPath(path.join(root, 'base'))));
      return ElementJsonFileReference.findAll(ElementJsonFile.create(ed, hostPath(filePath)));
    })();
    global.gc();
    global.gc();
    const file = refs[0].getElementJsonFile();
    assert.equal(file.getContent(), '{"string":[{"name":"kept","value":"alive"}]}');
    const detector = file.getElementDirectory().getResourceDirectory().getResource().getProduct()
      .getModule().getProject().getProjectDetector();
    assert.equal(detector.getWorkspaceFolder().fsPath(), hostPath(path.join(work, 'project')));
  });
});

// References as findAll makes them and as their methods read them, whatever the host did to
// the built-ins after loading the module. Each case runs in a child process, since some
// cannot be undone.
test('findAll and the reference methods ignore what the host did to the built-ins', async (t) => {
  const setups = [
    ['nothing', ''],
    ['index setters on the prototypes', `for (const p of [Array.prototype, Object.prototype]) for (const i of ['0', '1', '2'])
       Object.defineProperty(p, i, { set() { calls.push('set ' + i); }, configurable: true });`],
    ['a frozen Object.prototype', 'Object.freeze(Object.prototype);'],
    ['replaced built-ins', `Object.create = () => calls.push('create');
       Array.from = () => calls.push('from');
       Function.prototype.call = () => calls.push('call');
       globalThis.Array = function () { calls.push('Array'); return []; };`],
  ];
  const work = tempDir(t);
  const text = JSON.stringify({ string: [{ name: 'a', value: '1' }, { name: 'b', value: '\u00FC' }], color: [{ name: 'c', value: '#000' }] });
  const run = (setup) => {
    const script = `'use strict';
      const fs = require('node:fs');
      const path = require('node:path');
      const { resourceAt } = require(${JSON.stringify(require.resolve('./helpers/chain'))});
      const { hostPath } = require(${JSON.stringify(require.resolve('./helpers/host-path'))});
      const q = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
      const [work, text] = process.argv.slice(1);
      const root = path.join(work, 'res');
      const { resource } = resourceAt(path.join(work, 'project'), root);
      fs.mkdirSync(path.join(root, 'base', 'element'), { recursive: true });
      const filePath = path.join(root, 'base', 'element', 'string.json');
      fs.writeFileSync(filePath, text);
      const ed = q.ElementDirectory.from(q.ResourceDirectory.create(resource, hostPath(path.join(root, 'base'))));
      const file = q.ElementJsonFile.create(ed, hostPath(filePath));
      const proto = q.ElementJsonFileReference.prototype;
      const { getPrototypeOf } = Object;
      const { isArray } = Array;
      const { stringify } = JSON;
      const { writeSync } = fs;
      let active = false;
      const seen = new Map();
      const calls = { push: (what) => { if (active) seen.set(seen.size, what); } };
      ${setup}
      active = true;
      const refs = q.ElementJsonFileReference.findAll(file);
      let read = '';
      for (let i = 0; i < refs.length; i++) {
        const r = refs[i];
        read += stringify([getPrototypeOf(r) === proto, r.getElementType(), r.getNameText(), r.getValueEnd(), r.toEtsFormat(),
          r.getElementJsonFile() === file]);
      }
      active = false;
      writeSync(1, stringify({ calls: [...seen.values()], array: isArray(refs), length: refs.length, read }));`;
    const child = spawnSync(process.execPath, ['-e', script, work, text], { encoding: 'utf8', timeout: 30000 });
    assert.equal(child.status, 0, child.stderr);
    return JSON.parse(child.stdout);
  };
  const expected = run('');
  assert.deepEqual([expected.array, expected.length], [true, 3]);
  assert.equal(expected.read, '[true,"string","a",34,"app.string.a",true][true,"string","b",59,"app.string.b",true]' +
    '[true,"color","c",97,"app.color.c",true]');
  for (const [name, setup] of setups.slice(1)) {
    await t.test(name, () => assert.deepEqual(run(setup), { ...expected, calls: [] }));
  }
});

test('findAll gives arrays of fresh instances whatever their length', async (t) => {
  const fileOf = (t, count) => fileIn(elementDirIn(t), 'string.json', JSON.stringify({
    string: Array.from({ length: count }, (_, i) => ({ name: `n${i}`, value: `${i}` })),
  })).file;
  for (const count of [0, 1, 4, 5, 6, 40]) {
    await t.test(`${count} entries`, (t) => {
      const file = fileOf(t, count);
      const refs = ElementJsonFileReference.findAll(file);
      assert.ok(Array.isArray(refs));
      assert.equal(refs.length, count);
      assert.equal(new Set(refs).size, count);
      refs.forEach((ref, i) => {
        assert.ok(ref instanceof ElementJsonFileReference);
        assert.equal(ref.getElementJsonFile(), file);
        assert.equal(ref.getNameText(), `n${i}`);
      });
    });
  }

  // Objects made one at a time and those made together alike keep the prototype that
  // construction gave them first, whatever the class's `prototype` holds later.
  await t.test('a replaced prototype', (t) => {
    const files = [fileOf(t, 2), fileOf(t, 9)];
    const original = ElementJsonFileReference.prototype;
    t.after(() => { ElementJsonFileReference.prototype = original; });
    for (const replacement of [{ tag: 1 }, 5]) {
      ElementJsonFileReference.prototype = replacement;
      for (const file of files) {
        for (const ref of ElementJsonFileReference.findAll(file)) {
          assert.equal(Object.getPrototypeOf(ref), original);
          assert.equal(typeof ref.getNameText(), 'string');
        }
      }
    }
  });
});

test('wrong arguments and a wrong this throw', (t) => {
  const fixture = elementDirIn(t);
  const { resource, resourceDirectory, elementDirectory } = fixture;
  const { file } = fileIn(fixture, 'string.json', '{"string":[{"name":"a","value":"1"}]}');
  const [ref] = ElementJsonFileReference.findAll(file);
  const parent = (type) => ({ code: 'InvalidArg', message: `Unwrap value [${type}] from class Reference failed` });
  const calls = [
    [(v) => ElementDirectory.from(v), 'quorvel::resource_directory::ResourceDirectory', [resource, elementDirectory]],
    [(v) => ElementJsonFile.findAll(v), 'quorvel::element_directory::ElementDirectory', [resourceDirectory, file]],
    [(v) => ElementJsonFile.create(v, hostPath(fixture.dir)), 'quorvel::element_directory::ElementDirectory', [resourceDirectory, file]],
    [(v) => ElementJsonFileReference.findAll(v), 'quorvel::files::element_json_file::ElementJsonFile', [elementDirectory, ref]],
  ];
  for (const [call, type, wrong] of calls) {
    for (const value of [...wrong, {}, undefined, null, 'x']) assert.throws(() => call(value), parent(type), type);
  }
  for (const value of [1, undefined, null, Uri.file(hostPath(fixture.dir))]) {
    assert.throws(() => ElementJsonFile.create(elementDirectory, value), { code: 'StringExpected' });
  }
  const methods = {
    ElementDirectory: [ElementDirectory, ['getResourceDirectory', 'getUri'], resourceDirectory],
    ElementJsonFile: [ElementJsonFile, ['getContent', 'getElementDirectory', 'getUri', 'parse'], elementDirectory],
    ElementJsonFileReference: [ElementJsonFileReference, ['getElementJsonFile', 'getElementType', 'getFullElementType',
      'getNameEnd', 'getNameFullText', 'getNameStart', 'getNameText', 'getValueEnd', 'getValueFullText',
      'getValueStart', 'getValueText', 'toEtsFormat', 'toJsonFormat'], file],
  };
  // Nothing passes for a reference that findAll did not make: not an object inheriting from
  // one, nor a proxy of one.
  const lookalikes = { ElementJsonFileReference: [{ __proto__: ref }, new Proxy(ref, {})] };
  for (const [name, [cls, names, other]] of Object.entries(methods)) {
    const expected = { code: 'InvalidArg', message: `Failed to unwrap exclusive reference of \`${name}\` type from napi value` };
    const selves = [other, {}, undefined, 1, 'x', Object.create(cls.prototype), ...(lookalikes[name] || [])];
    for (const method of names) {
      for (const self of selves) assert.throws(() => cls.prototype[method].call(self), expected, `${name}.${method}`);
    }
  }
});
