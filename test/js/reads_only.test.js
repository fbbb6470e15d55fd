'use strict';
// The module reads and never writes: the whole road (every class, every method) under strace
// opens nothing for writing and creates, renames or removes nothing, compared with the same
// child that only loads the module. And it starts no thread of its own on that road.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { makeTree } = require('./helpers/fixture');
const { writeWorkspace } = require('./helpers/road');

const REPO = path.join(__dirname, '..', '..');
const ROAD = path.join(__dirname, 'helpers', 'road.js');

const WRITE_OPEN = /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/;
const CHANGING = /^(?:\d+\s+)?(mkdir|mkdirat|rename|renameat2?|unlink|unlinkat|rmdir|symlink|symlinkat|link|linkat|creat|truncate|chmod|fchmodat|chown|fchownat|lchown|mknod|mknodat|utimensat)\(/;

// The calls of a traced child that open for writing or change the file system, without pids
// and results, so that two runs compare.
function changes(log) {
  return log.split('\n')
    .map((line) => line.replace(/^\d+\s+/, '').replace(/\s+=\s+.*$/, ''))
    .filter((line) => (/^open(at)?\(/.test(line) && WRITE_OPEN.test(line)) || CHANGING.test(line));
}

function traced(t, code, trace = '%file,openat') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-strace-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const log = path.join(dir, 'log');
  // strace itself runs without a preloaded sanitizer runtime; the traced node gets it back,
  // without the leak check, which cannot run under ptrace.
  const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS || ''}:detect_leaks=0` };
  const preload = env.LD_PRELOAD;
  delete env.LD_PRELOAD;
  const r = spawnSync('strace', ['-f', '-qq', '-e', `trace=${trace}`, '-o', log,
    ...(preload ? ['-E', `LD_PRELOAD=${preload}`] : []), process.execPath, '-e', code], {
    encoding: 'utf8', env, timeout: 120_000, killSignal: 'SIGKILL',
  });
  assert.equal(r.status, 0, r.stderr);
  return { log: fs.readFileSync(log, 'utf8'), stdout: r.stdout };
}

test('the whole road opens nothing for writing and changes nothing', (t) => {
  if (spawnSync('strace', ['-V']).error) {
    t.skip('strace is not installed');
    return;
  }
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root, { entries: 3 });
  const load = `const q = require(${JSON.stringify(REPO)}); const { walk } = require(${JSON.stringify(ROAD)});\n`;
  const baseline = traced(t, `${load}console.log(0);`);
  const road = traced(t, `${load}console.log(walk(q, ${JSON.stringify(tree.root)}));`);
  assert.ok(Number(road.stdout) > 100, `the road made objects: ${road.stdout}`);
  assert.match(road.log, new RegExp(`openat\\(.*${tree.root}.*string\\.json`), 'strace saw the reads');

  const inTree = road.log.split('\n').filter((line) => line.includes(tree.root));
  assert.deepEqual(changes(inTree.join('\n')), [], 'nothing in the workspace written or changed');
  const extra = changes(road.log).filter((line) => !changes(baseline.log).includes(line));
  assert.deepEqual(extra, [], 'no write or change beyond what loading alone does');
});

test('the whole road starts no thread', (t) => {
  if (spawnSync('strace', ['-V']).error) {
    t.skip('strace is not installed');
    return;
  }
  const tree = makeTree();
  t.after(() => tree.remove());
  const { module } = writeWorkspace(tree.root, { entries: 3 });
  // Enough directories that a walk sharing big trees between threads would do so.
  for (let i = 0; i < 300; i += 1) fs.mkdirSync(path.join(module, 'src', 'main', 'ets', `p${i}`), { recursive: true });
  // Markers the trace shows around the road, the module's loading included: node's own
  // threads start before the first.
  const mark = (name) => `try { require('node:fs').statSync('/quorvel-road-${name}'); } catch {}\n`;
  const road = traced(t, `${mark('begin')}const q = require(${JSON.stringify(REPO)}); `
    + `const { walk } = require(${JSON.stringify(ROAD)});\nconst n = walk(q, ${JSON.stringify(tree.root)});\n`
    + `${mark('end')}console.log(n);`, '%process,%file');
  assert.ok(Number(road.stdout) > 100, `the road made objects: ${road.stdout}`);
  const lines = road.log.split('\n');
  const begin = lines.findIndex((line) => line.includes('/quorvel-road-begin'));
  const end = lines.findIndex((line) => line.includes('/quorvel-road-end'));
  assert.ok(begin >= 0 && end > begin, 'strace saw both markers');
  const threads = lines.slice(begin, end).filter((line) => /\bclone3?\(/.test(line) && /CLONE_THREAD/.test(line));
  assert.deepEqual(threads, [], 'no thread started between the markers');
});
