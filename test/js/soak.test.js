'use strict';
// How long objects live: a long road of objects dropped in cycles leaves memory flat and every
// object collected; a child keeps its parents alive exactly while it lives; ending a process
// or a worker with live objects, or mid-walk, crashes nothing.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const quorvel = require('../..');
const { makeTree, WORKSPACES } = require('./helpers/fixture');
const { writeWorkspace, walk } = require('./helpers/road');

const REPO = path.join(__dirname, '..', '..');
const ROAD = path.join(__dirname, 'helpers', 'road.js');
// scripts/test.js sets this for its pass on the sanitizer build, whose allocator keeps freed
// memory in quarantine and so says nothing about our own memory; that pass also makes fewer
// objects, the sanitizers being slow.
const SANITIZED = process.env.QUORVEL_TEST_SANITIZED === '1';
// Under wine or qemu (npm run test:win32, test:arm64) the soaks run a shorter round.
const EMULATED = Boolean(process.env.QUORVEL_TEST_EMULATOR);

const immediate = () => new Promise((resolve) => setImmediate(resolve));

// Full collections with the turns of the event loop in between in which the runtime runs the
// finalizers of wrapped objects and FinalizationRegistry callbacks; a finalizer releasing a
// parent makes the parent collectable only in the next collection.
async function settle(rounds = 3) {
  for (let i = 0; i < rounds; i += 1) {
    global.gc();
    await immediate();
  }
}

// Settles until `done()` holds, for at most `limitMs`; returns whether it held. Each round
// ends with a timer turn, after which the finalizers and registry callbacks that a collection
// scheduled have run. WeakRef.deref() keeps its target alive to the end of the current job,
// so a collection never follows a check within one job.
async function settleUntil(done, limitMs = 30_000) {
  const deadline = Date.now() + limitMs;
  do {
    await immediate();
    await settle(1);
    await new Promise((resolve) => setTimeout(resolve, 5));
    if (done()) return true;
  } while (Date.now() < deadline);
  return false;
}

const residentMiB = () => process.memoryUsage().rss / (1024 * 1024);

test('a million objects along the whole road are all collected; memory stays flat', async (t) => {
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root, { entries: 20 });
  const target = SANITIZED || EMULATED ? 100_000 : 1_000_000;

  let created = 0;
  let collected = 0;
  const registry = new FinalizationRegistry(() => { collected += 1; });
  const seen = (object) => registry.register(object, undefined);
  const kinds = new Set();
  let early;
  while (created < target) {
    for (let i = 0; i < 20; i += 1) {
      created += walk(quorvel, tree.root, {
        seen: kinds.size < 10 ? (object) => { kinds.add(object.constructor.name); seen(object); } : seen,
      });
    }
    await settle(1);
    // Warm-up: the runtime's heaps and the allocator's pools grow to their working size first.
    if (early === undefined && created >= target / 5) {
      await settle();
      early = residentMiB();
    }
  }
  assert.equal(kinds.size, 10, `objects of every class: ${[...kinds]}`);
  assert.ok(await settleUntil(() => collected === created),
    `${collected} of ${created} objects collected`);
  if (!SANITIZED) {
    const late = residentMiB();
    t.diagnostic(`resident ${early.toFixed(1)} MiB after warm-up, ${late.toFixed(1)} MiB at the end`);
    // 800,000 objects leaked even without their records would grow it by far more.
    assert.ok(late - early < 48, `resident memory grew from ${early.toFixed(1)} to ${late.toFixed(1)} MiB`);
  }
});

// Every object from a workspace's detector down to one element entry, held only through
// WeakRefs, except the entry (and whatever `keep` picks) which the caller owns.
function chainTo(tree) {
  const q = quorvel;
  const detector = q.ProjectDetector.create(tree.url());
  const [project] = q.Project.findAll(detector);
  const [module] = q.Module.findAll(project);
  const [product] = q.Product.findAll(module);
  const [resource] = q.Resource.findAll(product);
  const directory = q.ResourceDirectory.findAll(resource).find((d) => q.Uri.basename(d.getUri()) === 'base');
  const elements = q.ElementDirectory.from(directory);
  const [file] = q.ElementJsonFile.findAll(elements);
  const references = q.ElementJsonFileReference.findAll(file);
  const ancestors = [file, elements, directory, resource, product, module, project, detector];
  return { references, weak: ancestors.map((object) => new WeakRef(object)) };
}

const GETTERS = ['getElementJsonFile', 'getElementDirectory', 'getResourceDirectory', 'getResource',
  'getProduct', 'getModule', 'getProject', 'getProjectDetector'];

test('a child keeps its whole chain of parents alive, and only while it lives', async (t) => {
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root, { entries: 2 });
  let { references: [first, second], weak } = chainTo(tree);
  const alive = () => weak.map((w) => w.deref() !== undefined);

  await settle(10);
  assert.deepEqual(alive(), weak.map(() => true), 'all ancestors alive while two entries live');
  let object = first;
  for (const [i, getter] of GETTERS.entries()) {
    object = object[getter]();
    assert.equal(object, weak[i].deref(), `${getter} gives the very parent object`);
  }
  object = null;

  // One of two children gone: the shared parent is still held by the other.
  first = null;
  await settle(10);
  assert.deepEqual(alive(), weak.map(() => true), 'all ancestors alive while one entry lives');
  assert.equal(second.getElementJsonFile(), weak[0].deref());

  second = null;
  assert.ok(await settleUntil(() => alive().every((a) => !a)),
    `ancestors still alive after the last child went: ${alive()}`);
});

test('a parent dropped by its caller is collected when it has no children', async (t) => {
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root);
  let weak = (() => {
    const detector = quorvel.ProjectDetector.create(tree.url());
    quorvel.Project.findAll(detector);  // children made and dropped at once
    return new WeakRef(detector);
  })();
  assert.ok(await settleUntil(() => weak.deref() === undefined), 'detector collected');
  weak = null;
});

// Runs `code` in a fresh node with the module as `q`, the road helper's functions, and `root`;
// killed after `timeoutMs` so that a hang fails the test.
function runChild(code, root, { timeoutMs = 120_000, env = process.env } = {}) {
  const prelude = `const q = require(${JSON.stringify(REPO)});
const { writeWorkspace, walk } = require(${JSON.stringify(ROAD)});
const root = ${JSON.stringify(root)};\n`;
  const r = spawnSync(process.execPath, ['--expose-gc', '-e', prelude + code], {
    encoding: 'utf8', timeout: timeoutMs, killSignal: 'SIGKILL', maxBuffer: 16 * 1024 * 1024, env,
  });
  return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr, error: r.error };
}

function assertCleanEnd(r, status, what) {
  assert.equal(r.error, undefined, `${what}: ${r.error}`);
  assert.equal(r.signal, null, `${what}: killed by ${r.signal}\n${r.stderr}`);
  assert.equal(r.status, status, `${what}: exit status\n${r.stderr}`);
}

test('ending the process with live objects of every class crashes nothing', async (t) => {
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root);
  // Kept: everything, or only the leaves (whose parents then live only through them), so
  // that the runtime finalizes children and parents in whatever order it likes.
  const keeps = {
    everything: 'const kept = []; walk(q, root, { seen: (o) => kept.push(o) }); globalThis.kept = kept;',
    'only the leaves': `const kept = [];
walk(q, root, { seen: (o) => { if (o instanceof q.ElementJsonFileReference || o instanceof q.Uri) kept.push(o); } });
globalThis.kept = kept; gc();`,
  };
  // Only the end of the script tears the environment down and finalizes what is alive; the
  // other endings leave the process without freeing anything, which a leak check under the
  // sanitizer build would count against us.
  const abrupt = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS || ''}:detect_leaks=0` };
  const endings = [
    ['the end of the script', '', 0, process.env],
    ['process.exit', 'process.exit(0);', 0, abrupt],
    ['an uncaught exception', 'throw new Error("planned end");', 1, abrupt],
    ['process.exit from a pending timer', 'setTimeout(() => process.exit(3), 10);', 3, abrupt],
  ];
  for (const [keepName, keep] of Object.entries(keeps)) {
    for (const [name, end, status, env] of endings) {
      await t.test(`${keepName}, ended by ${name}`, () => {
        const r = runChild(`${keep}\n${end}`, tree.root, { env });
        assertCleanEnd(r, status, name);
        if (status === 1) assert.match(r.stderr, /planned end/);
        else assert.equal(r.stderr, '');
      });
    }
  }
});

test('workers: ended mid-walk, ending with live objects, or walking side by side', async (t) => {
  const tree = makeTree();
  t.after(() => tree.remove());
  writeWorkspace(tree.root, { entries: 20 });
  // Each worker loads the module into its own environment and walks the shared workspaces
  // and the fixture over and over, telling the main thread once it has started.
  const worker = `
const { parentPort, workerData } = require('node:worker_threads');
const q = require(${JSON.stringify(REPO)});
const { walk } = require(${JSON.stringify(ROAD)});
const kept = [];
let rounds = 0;
parentPort.postMessage('walking');
for (;;) {
  for (const folder of workerData.folders) walk(q, folder, { seen: (o) => { if (kept.length < 5000) kept.push(o); } });
  rounds += 1;
  if (workerData.rounds !== 0 && rounds >= workerData.rounds) break;
}
if (workerData.exit) process.exit(0);
`;
  const folders = [path.join(WORKSPACES, 'codelabs'), path.join(WORKSPACES, 'harmonydemo'), tree.root];
  const code = `
const { Worker } = require('node:worker_threads');
const folders = ${JSON.stringify(folders)};
const start = (data) => new Worker(${JSON.stringify(worker)}, { eval: true, workerData: { folders, ...data } });
const started = (w) => new Promise((resolve, reject) => { w.once('message', resolve); w.once('error', reject); });
const ended = (w) => new Promise((resolve, reject) => { w.once('exit', resolve); w.once('error', reject); });
(async () => {
  // The main thread's own objects must outlive all of it unchanged.
  const mine = []; walk(q, root, { seen: (o) => mine.push(o) });
  const reference = mine.find((o) => o instanceof q.ElementJsonFileReference);
  const file = reference.getElementJsonFile();
  for (let i = 0; i < ${EMULATED ? 4 : 12}; i += 1) {
    // Ended while walking: after a pause that grows, so termination lands at many points.
    const walkers = [0, 1, 2].map(() => start({ rounds: 0 }));
    await Promise.all(walkers.map(started));
    await new Promise((resolve) => setTimeout(resolve, i * 7));
    const codes = await Promise.all(walkers.map((w) => { const e = ended(w); w.terminate(); return e; }));
    if (codes.some((c) => c !== 1)) throw new Error('terminated worker exit codes ' + codes);
  }
  // Ending by themselves with live objects, by returning or by process.exit.
  const finishers = [start({ rounds: 2 }), start({ rounds: 1, exit: true }), start({ rounds: 1 })];
  const codes = await Promise.all(finishers.map(ended));
  if (codes.some((c) => c !== 0)) throw new Error('finished worker exit codes ' + codes);
  gc();
  if (reference.getElementJsonFile() !== file) throw new Error('main thread parent changed');
  if (walk(q, root, {}) !== walk(q, root, {})) throw new Error('walks differ');
  console.log('ok');
})().catch((error) => { console.error(error); process.exit(1); });
`;
  const r = runChild(code, tree.root, { timeoutMs: 240_000 });
  assertCleanEnd(r, 0, 'workers');
  assert.equal(r.stdout.trim(), 'ok');
});
