'use strict';
// The packed package installed as a user installs it, into a fresh folder from the npm cache,
// with install scripts on and off and no build tool on PATH: it loads from CommonJS and from ES
// modules, its command-line tool runs, its types check under --strict both ways, and without a
// binary for the platform it says which platform that is.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { REPO, HOST, run, mustRun, pack, install } = require('./helpers/consumer');

const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const WORKSPACE = path.join(REPO, 'test', 'data', 'workspaces', 'harmonydemo');
const TSC = path.join(REPO, 'node_modules', 'typescript', 'bin', 'tsc');
// Required here it resolves 'quorvel' to the repository itself.
const road = require('./consumer/road.cjs');

test('the tarball holds the loader, types, CLI, example, licences and binary, and nothing else', (t) => {
  const { files } = pack(t);
  const top = [...new Set(files.map((f) => f.split('/')[0]))].sort();
  assert.deepEqual(top, ['LICENSE', 'README.md', 'THIRD_PARTY_NOTICES.md', 'bin', 'editor', 'examples', 'index.d.ts',
    'index.js', 'index.mjs', 'package.json', 'prebuilds']);
  assert.ok(files.includes('editor/index.d.ts'));
  assert.ok(files.some((f) => f.startsWith(`prebuilds/${HOST}/`) && f.endsWith('.node')), files.join('\n'));
  assert.ok(files.includes('examples/workspace/HarbourWeather/build-profile.json5'));
});

for (const ignoreScripts of [false, true]) {
  test(`installed offline with install scripts ${ignoreScripts ? 'off' : 'on'} and no toolchain on PATH`, async (t) => {
    const { tarball } = pack(t);
    const consumer = install(t, tarball, { ignoreScripts });
    const node = path.join(consumer.bin, 'node');
    const inConsumer = { cwd: consumer.dir, env: consumer.env };
    const installed = path.join(consumer.dir, 'node_modules', 'quorvel');

    await t.test('no build happened and no build tree came along', () => {
      assert.deepEqual(fs.readdirSync(installed).filter((n) => /^(build|src|test|bench|fuzz|scripts|node_modules)/.test(n)), []);
    });

    await t.test('require: the road through the example and a real workspace, also in a worker', () => {
      const r = mustRun(node, ['smoke.cjs', EXAMPLE, WORKSPACE], inConsumer);
      const out = JSON.parse(r.stdout);
      assert.deepEqual(out.inWorker, out.roads);
      // The same as the add-on built in the repository finds.
      assert.deepEqual(out.roads, [road(EXAMPLE), road(WORKSPACE)]);
      assert.ok(out.roads.every((r) => r.entries > 0), JSON.stringify(out.roads));
      assert.deepEqual(out.qualifier.map((q) => q.qualifierType),
        ['MCC', 'MNC', 'LanguageCode', 'LanguageCode', 'RegionCode', 'ColorMode']);
      assert.equal(out.fsPath, '/home/dev/my app/a.json');
    });

    await t.test('import: all twelve names, the same objects as require gives', () => {
      const out = JSON.parse(mustRun(node, ['smoke.mjs', EXAMPLE], inConsumer).stdout);
      assert.deepEqual(out.differing, []);
      assert.equal(out.defaultIsRequire, true);
      assert.ok(out.entries > 0);
      assert.deepEqual([out.colorMode, out.isColorMode, out.basename], ['ColorMode', true, 'string.json']);
    });

    await t.test('npx quorvel: help, a workspace, and why the bundled example shows nothing here', () => {
      const npx = (...args) => mustRun(path.join(consumer.bin, 'npx'), ['--offline', 'quorvel', ...args], inConsumer).stdout;
      assert.match(npx('--help'), /^usage: quorvel /);
      assert.match(npx('-w', WORKSPACE), /^ {2}Project \S+/m);
      assert.match(npx('-w', path.join('node_modules', 'quorvel', 'examples', 'workspace')), /^ {2}why: the workspace path goes through 'node_modules'/m);
      // The current folder by default: the consumer's own, which holds no project.
      assert.match(npx(), /^ {2}why: there is no build-profile\.json5 below it/m);
    });

    await t.test('quorvel lsp --stdio: the language server loads from the installed package and answers', () => {
      const frame = (message) => {
        const body = JSON.stringify({ jsonrpc: '2.0', ...message });
        return `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;
      };
      const input = [
        frame({ id: 1, method: 'initialize', params: { processId: null, rootUri: null, capabilities: {} } }),
        frame({ id: 2, method: 'shutdown' }),
        frame({ method: 'exit' }),
      ].join('');
      const r = run(node, [path.join(installed, 'bin', 'quorvel.js'), 'lsp', '--stdio'], { ...inConsumer, input });
      assert.equal(r.status, 0, r.stderr);
      assert.match(r.stdout, /"serverInfo":\{"name":"quorvel"/);
      assert.match(r.stdout, /"definitionProvider":true/);
    });

    await t.test('quorvel/editor: the subpath export loads, by require and by import', () => {
      const code = "const e = require('quorvel/editor'); console.log(JSON.stringify(new e.LineIndex('a\\u{1F30A}b').positionAt(2)))";
      assert.equal(mustRun(node, ['-e', code], inConsumer).stdout.trim(), '{"line":0,"character":3}');
      const esm = "import { ResourceIndex } from 'quorvel/editor'; console.log(new ResourceIndex(process.argv[1]).scan().entries('string', 'app_name').length)";
      assert.equal(mustRun(node, ['--input-type=module', '-e', esm, EXAMPLE], inConsumer).stdout.trim(), '1');
    });
  });
}

test('TypeScript --strict on a host program, as ESM and CommonJS under nodenext and under commonjs', async (t) => {
  const { tarball } = pack(t);
  const consumer = install(t, tarball, { ignoreScripts: true });
  const program = fs.readFileSync(path.join(consumer.dir, 'program.ts'), 'utf8');
  const cases = [
    { module: 'nodenext', file: 'program.mts', output: 'program.mjs' },
    { module: 'nodenext', file: 'program.cts', output: 'program.cjs' },
    { module: 'commonjs', file: 'program.ts', output: 'program.js' },
  ];
  for (const { module, file, output } of cases) {
    await t.test(`${file} with --module ${module}`, () => {
      const dir = path.join(consumer.dir, `ts-${module}-${path.extname(file).slice(1)}`);
      fs.mkdirSync(dir);
      fs.writeFileSync(path.join(dir, file), program);
      const compilerOptions = { strict: true, module, target: 'es2022', types: [], outDir: 'out', pretty: false };
      fs.writeFileSync(path.join(dir, 'tsconfig.json'), JSON.stringify({ compilerOptions, files: [file] }));
      const r = run(path.join(consumer.bin, 'node'), [TSC, '-p', dir], { cwd: consumer.dir, env: consumer.env });
      assert.equal(r.status, 0, r.stdout + r.stderr);
      const out = JSON.parse(mustRun(path.join(consumer.bin, 'node'), [path.join(dir, 'out', output), EXAMPLE], { cwd: consumer.dir, env: consumer.env }).stdout);
      assert.deepEqual(out, { names: out.names, code: 'StringExpected', kind: 'ColorMode', dark: true });
      assert.ok(out.names > 0);
    });
  }
});

test('without a binary for this platform the error names the platform and what the package has', async (t) => {
  const { tarball } = pack(t);
  const consumer = install(t, tarball, { ignoreScripts: true });
  const prebuilds = path.join(consumer.dir, 'node_modules', 'quorvel', 'prebuilds');
  const cases = [
    // A platform no prebuild is for, since the tarball may carry the cross-built ones too.
    { name: 'only another platform packed', move: 'freebsd-x64', env: {}, says: [`${HOST}`, 'freebsd-x64'] },
    { name: 'a C library the binary is not for', env: { LIBC: 'musl' }, says: [`${HOST} (musl)`, HOST] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      if (c.move) fs.renameSync(path.join(prebuilds, HOST), path.join(prebuilds, c.move));
      try {
        const code = "try { require('quorvel'); } catch (e) { console.log(JSON.stringify({ code: e.code, message: e.message })); }";
        const r = mustRun(path.join(consumer.bin, 'node'), ['-e', code], { cwd: consumer.dir, env: { ...consumer.env, ...c.env } });
        const { code: errorCode, message } = JSON.parse(r.stdout);
        assert.equal(errorCode, 'MODULE_NOT_FOUND');
        for (const text of c.says) assert.ok(message.includes(text), message);
        assert.match(message, /^quorvel has no binary for /);
      } finally {
        if (c.move) fs.renameSync(path.join(prebuilds, c.move), path.join(prebuilds, HOST));
      }
    });
  }
});
