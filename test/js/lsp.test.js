'use strict';
// `quorvel lsp --stdio` driven as an editor drives it, over stdio with the protocol library's
// client side: on a copy of the bundled example (which the tests change on disk) and on the
// shared `call` workspace (read in place).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');

const { startClient } = require('./helpers/lsp-client');
const { WORKSPACES, useTree } = require('./helpers/fixture');

const REPO = path.join(__dirname, '..', '..');
const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const CALL = path.join(WORKSPACES, 'call');

// The UTF-16 text of a protocol range, found by splitting lines on their own.
function cutRange(text, range) {
  const starts = [0];
  for (const m of text.matchAll(/\r\n|\r|\n/g)) starts.push(m.index + m[0].length);
  const at = (p) => starts[p.line] + p.character;
  return text.slice(at(range.start), at(range.end));
}

// The protocol position of the first `needle` in `text` (plus `delta` units).
function positionOf(text, needle, delta = 0) {
  const at = text.indexOf(needle);
  assert.ok(at >= 0, `${needle} not in the text`);
  const before = text.slice(0, at + delta).split(/\r\n|\r|\n/);
  return { line: before.length - 1, character: before[before.length - 1].length };
}

test('the language server on the example workspace', { timeout: 180_000 }, async (t) => {
  const tree = useTree(t, {});
  fs.cpSync(EXAMPLE, tree.root, { recursive: true });
  const project = path.join(tree.root, 'HarbourWeather');
  const res = path.join(project, 'entry', 'src', 'main', 'resources');
  const client = await startClient(tree.root);
  const { connection } = client;
  t.after(() => client.child.kill());
  const request = (method, params) => connection.sendRequest(method, params);

  const pagePath = path.join(project, 'entry', 'src', 'main', 'ets', 'pages', 'Index.ets');
  const page = pathToFileURL(pagePath).href;
  let pageText = fs.readFileSync(pagePath, 'utf8');
  let version = 1;
  const open = (uri, text, languageId) => connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId, version: 1, text } });
  // Replaces the first `needle` in the page and waits for the page's new diagnostics.
  const edit = async (needle, replacement) => {
    const range = { start: positionOf(pageText, needle), end: positionOf(pageText, needle, needle.length) };
    pageText = pageText.replace(needle, replacement);
    version += 1;
    const published = client.waitForDiagnostics(page, (p) => p.version === version);
    connection.sendNotification('textDocument/didChange', { textDocument: { uri: page, version }, contentChanges: [{ range, text: replacement }] });
    return (await published).diagnostics;
  };

  await t.test('initialize: the capabilities, then the workspace is read', async () => {
    const caps = client.initializeResult.capabilities;
    assert.equal(caps.definitionProvider, true);
    assert.equal(caps.referencesProvider, true);
    assert.equal(caps.hoverProvider, true);
    assert.ok(caps.completionProvider.triggerCharacters.includes("'"));
    assert.equal(client.initializeResult.serverInfo.name, 'quorvel');
    const indexed = await client.indexed;
    assert.ok(indexed.entries > 40 && indexed.elementFiles === 20, JSON.stringify(indexed));
  });

  await t.test('a page whose references all resolve has no diagnostics', async () => {
    const published = client.waitForDiagnostics(page);
    open(page, pageText, 'arkts');
    assert.deepEqual((await published).diagnostics, []);
  });

  await t.test('definition: every qualifier directory, base first, each range on the quoted name', async () => {
    const found = await request('textDocument/definition', { textDocument: { uri: page }, position: positionOf(pageText, 'today_title', 3) });
    assert.deepEqual(found.map((l) => path.relative(res, fileURLToPath(l.uri))), ['base', 'de', 'en_US', 'zh_CN'].map((d) => path.join(d, 'element', 'string.json')));
    for (const l of found) assert.equal(cutRange(fs.readFileSync(new URL(l.uri), 'utf8'), l.range), '"today_title"');
    // A plural, whose value is an array, and a colour.
    const plural = await request('textDocument/definition', { textDocument: { uri: page }, position: positionOf(pageText, 'app.plural.rain_in_hours') });
    assert.deepEqual(plural.map((l) => path.basename(path.dirname(path.dirname(fileURLToPath(l.uri))))), ['base', 'zh_CN']);
    assert.equal(await request('textDocument/definition', { textDocument: { uri: page }, position: { line: 0, character: 0 } }), null);
  });

  await t.test('references from a use and from the definition in the element file', async () => {
    const use = { uri: page, range: { start: positionOf(pageText, 'app.string.today_title'), end: positionOf(pageText, 'app.string.today_title', 22) } };
    const fromUse = await request('textDocument/references', { textDocument: { uri: page }, position: positionOf(pageText, 'today_title'), context: { includeDeclaration: false } });
    assert.deepEqual(fromUse, [use]);
    const base = path.join(res, 'base', 'element', 'string.json');
    const baseText = fs.readFileSync(base, 'utf8');
    const fromDefinition = await request('textDocument/references', {
      textDocument: { uri: pathToFileURL(base).href },
      position: positionOf(baseText, '"today_title"', 4),
      context: { includeDeclaration: true },
    });
    assert.equal(fromDefinition.length, 5);
    assert.deepEqual(fromDefinition[4], use);
  });

  await t.test('hover: the value in each qualifier directory', async () => {
    await edit("'app.string.today_title'", "'app.string.rain_banner'");
    const hover = await request('textDocument/hover', { textDocument: { uri: page }, position: positionOf(pageText, 'rain_banner') });
    assert.deepEqual(hover.contents.value.split('\n'), [
      '**app.string.rain_banner**  `$string:rain_banner`',
      '',
      '- `base (entry)`: "\u{1F327} Rain later"',
      '- `de (entry)`: "\u{1F327} Sp\u00E4ter Regen"',
      '- `zh_CN (entry)`: "\u{1F327} \u7A0D\u540E\u6709\u96E8"',
    ]);
    assert.deepEqual(hover.range, { start: positionOf(pageText, 'app.string.rain_banner'), end: positionOf(pageText, 'app.string.rain_banner', 22) });
  });

  await t.test('completion of types and names inside $r(\'…\')', async () => {
    await edit("Text($r('app.string.rain_banner'))", "Text($r('app.string.))");
    const names = await request('textDocument/completion', { textDocument: { uri: page }, position: positionOf(pageText, "app.string.))", 11) });
    const today = names.find((i) => i.label === 'today_title');
    assert.equal(today.detail, 'Today');
    assert.deepEqual(today.textEdit.range.start, positionOf(pageText, "app.string.))", 11));
    assert.ok(names.some((i) => i.label === 'app_name'), 'the application scope is offered too');
    await edit("Text($r('app.string.))", "Text($r('app.co'))");
    const types = await request('textDocument/completion', { textDocument: { uri: page }, position: positionOf(pageText, "app.co'", 6) });
    assert.ok(types.some((i) => i.textEdit.newText === 'app.color.'));
    assert.deepEqual(types.find((i) => i.label === 'app.color.').textEdit.range.start, positionOf(pageText, "app.co'"));
  });

  await t.test('diagnostics after an edit, and after the element file changes on disk', async () => {
    const diagnostics = await edit("Text($r('app.co'))", "Text($r('app.string.tide_at_noon'))");
    assert.deepEqual(diagnostics, [{
      range: { start: positionOf(pageText, 'app.string.tide_at_noon'), end: positionOf(pageText, 'app.string.tide_at_noon', 23) },
      severity: 2,
      source: 'quorvel',
      message: 'No element file defines app.string.tide_at_noon',
    }]);
    const base = path.join(res, 'base', 'element', 'string.json');
    fs.writeFileSync(base, fs.readFileSync(base, 'utf8').replace('"string": [', '"string": [\n    { "name": "tide_at_noon", "value": "High tide at noon" },'));
    const cleared = client.waitForDiagnostics(page, (p) => p.diagnostics.length === 0);
    connection.sendNotification('workspace/didChangeWatchedFiles', { changes: [{ uri: pathToFileURL(base).href, type: 2 }] });
    await cleared;
    const found = await request('textDocument/definition', { textDocument: { uri: page }, position: positionOf(pageText, 'tide_at_noon') });
    assert.equal(found.length, 1);
    assert.equal(cutRange(fs.readFileSync(base, 'utf8'), found[0].range), '"tide_at_noon"');
  });

  await t.test('raw files: definition, and a warning for one that is not there', async () => {
    const diagnostics = await edit('ForecastCard()', "Image($rawfile('harbours.json')); Image($rawfile('tides.json'))");
    assert.deepEqual(diagnostics.map((d) => [d.message, cutRange(pageText, d.range)]), [["No rawfile directory holds 'tides.json'", 'tides.json']]);
    const found = await request('textDocument/definition', { textDocument: { uri: page }, position: positionOf(pageText, 'harbours.json') });
    assert.deepEqual(found.map((l) => fileURLToPath(l.uri)), [path.join(res, 'rawfile', 'harbours.json')]);
  });

  await t.test('JSON files: $<type>:<name> references, definition, completion and warnings', async () => {
    const moduleJson = path.join(project, 'entry', 'src', 'main', 'module.json5');
    const uri = pathToFileURL(moduleJson).href;
    let text = fs.readFileSync(moduleJson, 'utf8');
    const published = client.waitForDiagnostics(uri);
    open(uri, text, 'json5');
    // The example has no media files: those references are to nothing.
    assert.deepEqual((await published).diagnostics.map((d) => [d.message, cutRange(text, d.range)]), [
      ["No media directory holds a file named 'layered_image' ($media:layered_image)", '$media:layered_image'],
      ["No media directory holds a file named 'startIcon' ($media:startIcon)", '$media:startIcon'],
    ]);
    const found = await request('textDocument/definition', { textDocument: { uri }, position: positionOf(text, '$string:module_desc', 9) });
    assert.deepEqual(found.map((l) => path.basename(path.dirname(path.dirname(fileURLToPath(l.uri))))), ['base', 'de', 'en_US', 'zh_CN']);
    const profile = await request('textDocument/definition', { textDocument: { uri }, position: positionOf(text, '$profile:main_pages', 10) });
    assert.deepEqual(profile.map((l) => fileURLToPath(l.uri)), [path.join(res, 'base', 'profile', 'main_pages.json')]);

    const range = { start: positionOf(text, '"$string:module_desc"', 1), end: positionOf(text, '"$string:module_desc"', 20) };
    text = text.replace('"$string:module_desc"', '"$co"');
    connection.sendNotification('textDocument/didChange', { textDocument: { uri, version: 2 }, contentChanges: [{ range, text: '$co' }] });
    const types = await request('textDocument/completion', { textDocument: { uri }, position: positionOf(text, '"$co"', 4) });
    assert.ok(types.some((i) => i.textEdit.newText === '$color:'), JSON.stringify(types.map((i) => i.label)));
  });

  await t.test('shutdown and exit', async () => {
    assert.equal(await client.close(), 0);
  });
});

test('the language server on the call workspace', { timeout: 180_000 }, async (t) => {
  const client = await startClient(CALL);
  const { connection } = client;
  t.after(() => client.child.kill());
  const probe = pathToFileURL(path.join(CALL, 'callui', 'entry', 'src', 'main', 'ets', 'Probe.ets')).href;
  const stringsPath = path.join(CALL, 'callui', 'entry', 'src', 'main', 'resources', 'base', 'element', 'string.json');
  const [name] = JSON.parse(fs.readFileSync(stringsPath, 'utf8')).string.map((e) => e.name);
  const text = `Text($r('app.string.${name}'))\nText($r('app.string.no_such_name_anywhere'))\nText($r('app.color.`;

  await t.test('it answers while the workspace is still being read', async () => {
    let indexed = false;
    client.indexed.then(() => (indexed = true));
    connection.sendNotification('textDocument/didOpen', { textDocument: { uri: probe, languageId: 'arkts', version: 1, text } });
    let answeredEarly = 0;
    // Bounded: a request every 10 ms until the reading ends, at most 30 s.
    for (let i = 0; i < 3000 && !indexed; i += 1) {
      const answer = await Promise.race([
        connection.sendRequest('textDocument/hover', { textDocument: { uri: probe }, position: { line: 0, character: 12 } }),
        new Promise((_, reject) => setTimeout(() => reject(new Error('no answer within 20 s')), 20000)),
      ]);
      assert.ok(answer === null || typeof answer.contents.value === 'string');
      if (!indexed) answeredEarly += 1;
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    assert.ok(answeredEarly > 0, 'answers came before the reading ended');
    const summary = await client.indexed;
    assert.ok(summary.entries > 20000, JSON.stringify(summary));
  });

  await t.test('diagnostics, definition and completion against 20,000 entries', async () => {
    const diagnostics = client.latest.get(probe)?.diagnostics ?? (await client.waitForDiagnostics(probe)).diagnostics;
    assert.deepEqual(diagnostics.map((d) => [d.message, d.range.start.line]), [['No element file defines app.string.no_such_name_anywhere', 1]]);
    const found = await connection.sendRequest('textDocument/definition', { textDocument: { uri: probe }, position: { line: 0, character: 12 } });
    assert.ok(found.length > 1, JSON.stringify(found));
    assert.equal(fileURLToPath(found[0].uri).split(path.sep).includes('base'), true, 'base first');
    for (const l of found) assert.equal(cutRange(fs.readFileSync(new URL(l.uri), 'utf8'), l.range), `"${name}"`);
    // Only the definitions of the probe's own application, though others reuse the name.
    assert.ok(found.every((l) => fileURLToPath(l.uri).startsWith(path.join(CALL, 'callui') + path.sep)), JSON.stringify(found));
    const colours = await connection.sendRequest('textDocument/completion', { textDocument: { uri: probe }, position: { line: 2, character: 20 } });
    assert.ok(colours.length > 10);
    assert.equal(new Set(colours.map((i) => i.label)).size, colours.length);
    const hover = await connection.sendRequest('textDocument/hover', { textDocument: { uri: probe }, position: { line: 0, character: 12 } });
    assert.equal(hover.contents.value.split('\n').length, found.length + 2, 'one line per definition');
    // An edit that names an existing entry clears the warning.
    const cleared = client.waitForDiagnostics(probe, (p) => p.version === 2);
    connection.sendNotification('textDocument/didChange', {
      textDocument: { uri: probe, version: 2 },
      contentChanges: [{ range: { start: { line: 1, character: 20 }, end: { line: 1, character: 42 } }, text: name }],
    });
    assert.deepEqual((await cleared).diagnostics, []);
  });

  await t.test('references from JSON files on disk', async () => {
    const searchPage = path.join(CALL, 'CommunicationSetting', 'entry', 'src', 'main', 'resources', 'rawfile', 'searchConfig', 'searchPage.json');
    const pageText = fs.readFileSync(searchPage, 'utf8');
    const [, ref] = /"\$string:([A-Za-z0-9_]+)"/.exec(pageText);
    const uri = pathToFileURL(searchPage).href;
    const found = await connection.sendRequest('textDocument/references', { textDocument: { uri }, position: positionOf(pageText, `$string:${ref}`, 3), context: { includeDeclaration: false } });
    assert.ok(found.some((l) => l.uri === uri && cutRange(pageText, l.range) === `$string:${ref}`), JSON.stringify(found));
    for (const l of found) assert.equal(cutRange(fs.readFileSync(new URL(l.uri), 'utf8'), l.range), `$string:${ref}`);
  });

  await t.test('shutdown and exit', async () => {
    assert.equal(await client.close(), 0);
  });
});

test('a client without a root folder gets a server that answers with nothing', { timeout: 180_000 }, async (t) => {
  const client = await startClient(null);
  t.after(() => client.child.kill());
  const uri = 'untitled:Untitled-1';
  client.connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'arkts', version: 1, text: "$r('app.string.x')" } });
  assert.equal(await client.connection.sendRequest('textDocument/definition', { textDocument: { uri }, position: { line: 0, character: 8 } }), null);
  assert.equal(await client.close(), 0);
});

test('started as editor clients start it: options of their own are passed over', () => {
  const { spawnSync } = require('node:child_process');
  const frame = (message) => {
    const body = JSON.stringify({ jsonrpc: '2.0', ...message });
    return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
  };
  const input = [
    frame({ id: 1, method: 'initialize', params: { processId: null, rootPath: EXAMPLE, capabilities: {} } }),
    frame({ id: 2, method: 'shutdown' }),
    frame({ method: 'exit' }),
  ].join('');
  const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS || ''}:detect_leaks=0` };
  const r = spawnSync(process.execPath, [path.join(REPO, 'bin', 'quorvel.js'), 'lsp', '--stdio', `--clientProcessId=${process.pid}`], { input, env, encoding: 'utf8', timeout: 60000 });
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, /"id":1,"result":\{"capabilities"/);
  assert.match(r.stdout, /"id":2,"result":null/);
});
