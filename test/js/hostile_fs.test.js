'use strict';
// File systems that fight back: names that are not UTF-8, special files and links to them
// where files are expected, link loops, trees that change during a walk, unreadable
// directories and very large files. Every walk runs in a child process killed after a
// timeout, so a hang fails the test instead of hanging the suite.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');

const { makeTree, fifoSupported } = require('./helpers/fixture');
const { writeWorkspace } = require('./helpers/road');

const REPO = path.join(__dirname, '..', '..');
const ROAD = path.join(__dirname, 'helpers', 'road.js');
const SANITIZED = process.env.QUORVEL_TEST_SANITIZED === '1';

// Node code run with the module as `q`, the road's `walk`, `args`, and `counts(folder)`,
// which walks a workspace folder and tallies the objects of each class. The child prints its
// result as JSON on its last line.
function childArgs(code, args) {
  const prelude = `const q = require(${JSON.stringify(REPO)});
const { walk } = require(${JSON.stringify(ROAD)});
const args = ${JSON.stringify(args)};
function counts(folder) {
  const tally = {};
  walk(q, folder, { seen: (o) => { tally[o.constructor.name] = (tally[o.constructor.name] || 0) + 1; } });
  return tally;
}
const peak = () => Number(require('node:fs').readFileSync('/proc/self/status', 'utf8').match(/VmHWM:\\s+(\\d+)/)[1]) * 1024;\n`;
  return ['-e', prelude + code];
}

function parseResult(stdout) {
  const lines = (stdout || '').trim().split('\n');
  try {
    return JSON.parse(lines[lines.length - 1]);
  } catch {
    return undefined;
  }
}

function guarded(code, args = {}, { timeoutMs = 60_000, prefix = [] } = {}) {
  const argv = [...prefix, process.execPath, ...childArgs(code, args)];
  const r = spawnSync(argv[0], argv.slice(1), {
    encoding: 'utf8', timeout: timeoutMs, killSignal: 'SIGKILL', maxBuffer: 64 * 1024 * 1024,
  });
  assert.notEqual(r.error?.code, 'ETIMEDOUT', `child hung\n${r.stderr}`);
  assert.equal(r.signal, null, `child killed by ${r.signal}\n${r.stderr}`);
  assert.equal(r.status, 0, `child failed\n${r.stderr}`);
  return parseResult(r.stdout);
}

const COUNT = 'console.log(JSON.stringify(counts(args.folder)));';

// The workspace of the road helper in a fresh folder (made readable to every user, for the
// unprivileged run below).
function workspace(t, options) {
  const tree = makeTree();
  t.after(() => tree.remove());
  fs.chmodSync(tree.root, 0o755);
  return { tree, ...writeWorkspace(tree.root, options) };
}

test('names that are not UTF-8 at every level are left out, the rest is found', async (t) => {
  const { tree, project, module, resources } = workspace(t);
  const clean = guarded(COUNT, { folder: tree.root });
  assert.ok(clean.ElementJsonFileReference > 0);
  // Paths as bytes: the directory as given, then a name whose bytes are taken as they are.
  const bad = (dir, name) => Buffer.concat([Buffer.from(`${dir}/`), Buffer.from(name, 'latin1')]);
  const write = (file, text) => fs.writeFileSync(file, text);
  // A second project and module, resource directories and element files under names with 0xFF.
  const badProject = bad(tree.root, 'pro\xffject');
  fs.mkdirSync(badProject);
  write(Buffer.concat([badProject, Buffer.from('/build-profile.json5')]),
    fs.readFileSync(path.join(project, 'build-profile.json5')));
  const badModule = Buffer.concat([badProject, Buffer.from('/entry')]);
  fs.mkdirSync(badModule);
  write(Buffer.concat([badModule, Buffer.from('/build-profile.json5')]),
    fs.readFileSync(path.join(module, 'build-profile.json5')));
  fs.mkdirSync(bad(project, 'mod\xffule'));
  write(Buffer.concat([bad(project, 'mod\xffule'), Buffer.from('/build-profile.json5')]), '{ targets: [] }');
  fs.mkdirSync(bad(resources, 'en_\xffUS'));
  fs.mkdirSync(bad(resources, 'zh_CN\xff'));
  write(bad(path.join(resources, 'base', 'element'), 'str\xffing.json'), '{"string":[{"name":"a","value":"b"}]}');
  write(bad(path.join(resources, 'base', 'element'), '\xff.json'), '{}');
  assert.ok(fs.readdirSync(tree.root, { encoding: 'buffer' }).some((n) => n.includes(0xff)), 'fixture: raw 0xFF names');

  await t.test('below a good workspace', () => {
    assert.deepEqual(guarded(COUNT, { folder: tree.root }), clean);
  });
  await t.test('as the workspace folder itself', () => {
    const r = guarded(`const d = q.ProjectDetector.create(args.url);
console.log(JSON.stringify([d.getWorkspaceFolder().fsPath(), q.Project.findAll(d).length]));`,
    { url: `file://${encodeURI(tree.root)}/pro%FFject` });
    assert.deepEqual(r, [`${tree.root}/pro\uFFFDject`, 0]);
  });
});

// Special files stand where a file or directory is expected; each must count as if the entry
// were not there at all.
test('FIFOs, sockets, devices and links to them count as absent', async (t) => {
  if (!fifoSupported()) {
    t.skip('mkfifo is not available here');
    return;
  }
  const root = os.userInfo().uid === 0;
  const kinds = {
    fifo: (p) => spawnSync('mkfifo', [p]).status === 0,
    'link to a fifo': (p) => spawnSync('mkfifo', [`${p}.target`]).status === 0 && (fs.symlinkSync(`${p}.target`, p), true),
    socket: async (p) => {
      const server = net.createServer();
      await new Promise((resolve) => server.listen(p, resolve));
      sockets.push(server);
      return true;
    },
    'link to /dev/null': (p) => (fs.symlinkSync('/dev/null', p), true),
    'link to /dev/zero': (p) => (fs.symlinkSync('/dev/zero', p), true),
    'character device': (p) => root && spawnSync('mknod', [p, 'c', '1', '5']).status === 0,
  };
  const sockets = [];
  t.after(() => sockets.forEach((s) => s.close()));
  const places = {
    'project profile': ({ project }) => path.join(project, 'build-profile.json5'),
    'module profile': ({ module }) => path.join(module, 'build-profile.json5'),
    'resource root': ({ resources }) => resources,
    'resource directory': ({ resources }) => path.join(resources, 'en_US'),
    'element directory': ({ resources }) => path.join(resources, 'base', 'element'),
    'element file': ({ resources }) => path.join(resources, 'base', 'element', 'string.json'),
  };
  for (const [place, where] of Object.entries(places)) {
    await t.test(place, async (tt) => {
      const removed = workspace(tt);
      fs.rmSync(where(removed), { recursive: true });
      const expected = guarded(COUNT, { folder: removed.tree.root });
      for (const [kind, make] of Object.entries(kinds)) {
        const w = workspace(tt);
        fs.rmSync(where(w), { recursive: true });
        if (!(await make(where(w)))) {
          tt.diagnostic(`${kind} cannot be made here`);
          continue;
        }
        // Also through Project.create on the directory around it, which reads a profile there
        // without the walk's regular-file test.
        const r = guarded(`const c = counts(args.folder);
const d = q.ProjectDetector.create('file://' + args.folder);
if (q.Project.create(d, require('node:path').dirname(args.where)) === undefined) throw new Error();
console.log(JSON.stringify(c));`, { folder: w.tree.root, where: where(w) });
        assert.deepEqual(r, expected, kind);
      }
    });
  }
});

test('link loops at and below the workspace folder', async (t) => {
  const { tree, project, resources } = workspace(t, { entries: 2 });
  const clean = guarded(COUNT, { folder: tree.root });
  fs.symlinkSync('b', path.join(tree.root, 'a'));
  fs.symlinkSync('a', path.join(tree.root, 'b'));
  fs.symlinkSync('.', path.join(project, 'self'));
  fs.symlinkSync('..', path.join(project, 'entry', 'up'));
  fs.symlinkSync('/', path.join(project, 'slash'));
  fs.symlinkSync('loop', path.join(resources, 'loop'));
  fs.symlinkSync('.', path.join(resources, 'zh_CN'));
  fs.symlinkSync('..', path.join(resources, 'base', 'element', 'up.json'));

  await t.test('below the folder, links are not followed', () => {
    assert.deepEqual(guarded(COUNT, { folder: tree.root }), clean);
  });
  await t.test('the folder itself a loop, a link to its parent, or a loop as a path given to create', () => {
    const r = guarded(`const out = [];
for (const folder of args.folders) out.push(q.Project.findAll(q.ProjectDetector.create('file://' + folder)).length);
const d = q.ProjectDetector.create('file://' + args.root);
const [p] = q.Project.findAll(d); const [m] = q.Module.findAll(p); const [pr] = q.Product.findAll(m);
out.push(q.Project.create(d, args.folders[0]), q.Module.create(p, args.folders[0]), q.Resource.create(pr, args.folders[0]));
console.log(JSON.stringify(out));`, { root: tree.root, folders: [path.join(tree.root, 'a'), path.join(resources, 'loop')] });
    assert.deepEqual(r, [0, 0, null, null, null]);
  });
});

test('a tree churned by another process during many walks', async (t) => {
  const { tree, resources } = workspace(t, { entries: 4 });
  const full = guarded(COUNT, { folder: tree.root });
  // Renames, deletes and re-creations of files, directories and links at every level, for a
  // fixed number of rounds.
  const churn = `
const fs = require('node:fs'); const path = require('node:path');
const [root, resources] = process.argv.slice(1);
const app = path.join(root, 'app');
const profile = fs.readFileSync(path.join(app, 'build-profile.json5'));
const element = path.join(resources, 'base', 'element');
const text = fs.readFileSync(path.join(element, 'string.json'));
const tryIt = (f) => { try { f(); } catch {} };
for (let i = 0; i < 4000; i += 1) {
  tryIt(() => fs.renameSync(path.join(resources, 'en_US'), path.join(resources, 'en_GB')));
  tryIt(() => fs.renameSync(path.join(resources, 'en_GB'), path.join(resources, 'en_US')));
  tryIt(() => fs.rmSync(path.join(element, 'string.json')));
  tryIt(() => fs.symlinkSync('color.json', path.join(element, 'string.json')));
  tryIt(() => fs.rmSync(path.join(element, 'string.json')));
  tryIt(() => fs.mkdirSync(path.join(element, 'string.json')));
  tryIt(() => fs.rmdirSync(path.join(element, 'string.json')));
  tryIt(() => fs.writeFileSync(path.join(element, 'string.json'), text.subarray(0, i % text.length)));
  tryIt(() => fs.writeFileSync(path.join(element, 'string.json'), text));
  tryIt(() => fs.renameSync(path.join(resources, 'dark'), path.join(root, 'dark-away')));
  tryIt(() => fs.renameSync(path.join(root, 'dark-away'), path.join(resources, 'dark')));
  tryIt(() => fs.rmSync(path.join(app, 'build-profile.json5')));
  tryIt(() => fs.writeFileSync(path.join(app, 'build-profile.json5'), profile));
  tryIt(() => fs.renameSync(element, element + '.old'));
  tryIt(() => fs.symlinkSync('base', path.join(resources, 'zh_CN')));
  tryIt(() => fs.renameSync(element + '.old', element));
  tryIt(() => fs.rmSync(path.join(resources, 'zh_CN')));
}`;
  const churner = spawn(process.execPath, ['-e', churn, tree.root, resources], { stdio: 'ignore' });
  const churned = new Promise((resolve) => churner.on('exit', resolve));
  const walker = spawn(process.execPath, childArgs(`
const results = [];
for (let i = 0; i < 400; i += 1) {
  let c;
  try {
    c = counts(args.folder);
  } catch (error) {
    // A file cut short at the moment it was read is text that is not JSON5, which parse()
    // reports; nothing else may throw.
    if (!/^Failed to parse /.test(error.message)) throw error;
    c = {};
  }
  for (const [kind, n] of Object.entries(c)) if (n > (args.full[kind] || 0) * 2) throw new Error(kind + ' ' + n);
  results.push(c.ElementJsonFileReference || 0);
}
console.log(JSON.stringify(results.length));`, { folder: tree.root, full }), { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '';
  let stderr = '';
  walker.stdout.on('data', (d) => { stdout += d; });
  walker.stderr.on('data', (d) => { stderr += d; });
  const timer = setTimeout(() => { walker.kill('SIGKILL'); churner.kill('SIGKILL'); }, 120_000);
  const [code, signal] = await new Promise((resolve) => walker.on('exit', (c, s) => resolve([c, s])));
  churner.kill('SIGKILL');
  await churned;
  clearTimeout(timer);
  assert.equal(signal, null, `walker killed by ${signal}\n${stderr}`);
  assert.equal(code, 0, stderr);
  assert.equal(parseResult(stdout), 400);
});

test('unreadable directories and files, walked by an unprivileged user', async (t) => {
  const setpriv = spawnSync('setpriv', ['--version']);
  if (setpriv.error || os.userInfo().uid !== 0) {
    t.skip('needs setpriv and root to run the walk as an unprivileged user');
    return;
  }
  const { tree, project, module, resources } = workspace(t, { entries: 2 });
  const asNobody = { prefix: ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups'] };
  const readable = guarded(COUNT, { folder: tree.root }, asNobody);
  assert.ok(readable.ElementJsonFileReference > 0, 'fixture: nobody can read the workspace');
  const locked = [
    path.join(resources, 'base', 'element', 'string.json'),
    path.join(resources, 'en_US', 'element'),
    path.join(resources, 'dark'),
    path.join(module, 'build-profile.json5'),
  ];
  fs.mkdirSync(path.join(tree.root, 'sealed', 'app'), { recursive: true });
  fs.copyFileSync(path.join(project, 'build-profile.json5'), path.join(tree.root, 'sealed', 'app', 'build-profile.json5'));
  locked.push(path.join(tree.root, 'sealed'));
  // Root removes the tree afterwards whatever the modes.
  for (const p of locked) fs.chmodSync(p, 0o000);
  const r = guarded(COUNT, { folder: tree.root }, asNobody);
  // Only the readable parts are found: the project, but not the module whose profile is
  // unreadable, and so nothing below it; nor the project in the sealed directory.
  assert.deepEqual(r, { ProjectDetector: 1, Project: readable.Project, Uri: r.Uri });
});

test('a 100 MB build profile and a 100 MB element file keep memory near their size', async (t) => {
  const { tree, project, resources } = workspace(t);
  const MB = 100 * 1024 * 1024;
  const item = '{ "name": "x", "n": 12345, "list": [1, 2, 3] },\n';
  const profile = path.join(project, 'build-profile.json5');
  fs.writeFileSync(profile, `{ "app": {}, "modules": [{ "srcPath": "./entry" }], "pad": [\n${item.repeat(Math.ceil(MB / item.length))}] }`);
  const values = [];
  const value = 'v'.repeat(MB / 1000 - 40);
  for (let i = 0; i < 1000; i += 1) values.push(`{"name":"s${i}","value":"${value}"}`);
  const element = path.join(resources, 'base', 'element', 'string.json');
  fs.writeFileSync(element, `{"string":[${values.join(',\n')}]}`);

  // Bounds: the parsed tree of a profile made of small objects is some ten times its text.
  const cases = [
    ['build profile', profile, 12, `const before = peak();
const d = q.ProjectDetector.create('file://' + args.folder);
const [p] = q.Project.findAll(d);
const n = q.Module.findAll(p).length;
console.log(JSON.stringify({ n, before, after: peak() }));`, 1],
    ['element file', element, 8, `const d = q.ProjectDetector.create('file://' + args.folder);
const [p] = q.Project.findAll(d); const [m] = q.Module.findAll(p); const [pr] = q.Product.findAll(m);
const [r] = q.Resource.findAll(pr);
const rd = q.ResourceDirectory.findAll(r).find((x) => q.Uri.basename(x.getUri()) === 'base');
const before = peak();
const f = q.ElementJsonFile.create(q.ElementDirectory.from(rd), args.file);
const n = q.ElementJsonFileReference.findAll(f).length;
console.log(JSON.stringify({ n, before, after: peak() }));`, 1000],
  ];
  for (const [name, file, bound, code, entries] of cases) {
    await t.test(name, () => {
      // The build profile is first kept whole as text; the element file is read by a fresh
      // project, so the project's profile is small there.
      if (name === 'element file') fs.writeFileSync(profile, '{ "app": {}, "modules": [{ "srcPath": "./entry" }] }');
      const size = fs.statSync(file).size;
      const r = guarded(code, { folder: tree.root, file }, { timeoutMs: 240_000 });
      assert.equal(r.n, entries);
      const multiple = (r.after - r.before) / size;
      t.diagnostic(`${name}: peak resident grew by ${multiple.toFixed(2)} times the file's ${size} bytes`);
      if (!SANITIZED) assert.ok(multiple < bound, `${name}: ${multiple.toFixed(2)} times the file size`);
    });
  }
});
