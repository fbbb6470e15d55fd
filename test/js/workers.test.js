'use strict';
// The module loaded in several worker threads at once beside the main thread: each thread
// has its own classes and tables, sees the same workspace, and tearing a thread down with
// live objects (or in the middle of a call) leaves the other threads untouched.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');

const { walk, describe } = require('./helpers/walker');
const { TESTDATA } = require('./helpers/chain');

// Only read, never changed.
const WORKSPACE = path.join(TESTDATA, 'workspaces', 'harmonydemo');
const WALKER = path.join(__dirname, 'helpers', 'walker.js');

// Time limits: a test whose worker hangs fails instead of holding up the run.
const LIMIT = { timeout: 120_000 };
// Every worker a test starts is terminated when that test ends, however it ends: a looping
// worker left behind by a failed assertion would keep the process spinning for ever.
function workersOf(t) {
  const started = new Set();
  t.after(() => Promise.all([...started].map((worker) => worker.terminate())));
  // A worker running the walker in `mode`; `first` settles with its first message, `exit`
  // with its exit code. An error inside the worker rejects both.
  return (mode, extra = {}) => {
    const worker = new Worker(WALKER, { workerData: { folder: WORKSPACE, mode, ...extra } });
    started.add(worker);
    const exit = new Promise((resolve, reject) => {
      worker.once('error', reject);
      worker.once('exit', resolve);
    });
    exit.finally(() => started.delete(worker)).catch(() => {});
    const first = new Promise((resolve, reject) => {
      worker.once('message', resolve);
      exit.then(() => reject(new Error(`worker (${mode}) ended without a message`)), reject);
    });
    first.catch(() => {});
    return { worker, first, exit };
  };
}

// Collects the tree's objects until the registry has seen all of them finalized: collections
// with timer turns between them, in which finalizers and the registry's callbacks run, for
// at most `limitMs`.
async function collectAll(register, limitMs = 30_000) {
  const finalized = new Set();
  const registry = new FinalizationRegistry((token) => finalized.add(token));
  const count = register(registry);
  const deadline = Date.now() + limitMs;
  while (finalized.size < count && Date.now() < deadline) {
    global.gc();
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  return { count, finalized: finalized.size };
}

const expected = walk(WORKSPACE);

test('the workspace has entries all the way down', () => {
  const { counts, parentsKept } = expected.report;
  for (const [level, n] of Object.entries(counts)) assert.ok(n > 0, `${level}: ${n}`);
  assert.ok(parentsKept);
});

test('workers walking at the same time as the main thread find the same tree', LIMIT, async (t) => {
  const start = workersOf(t);
  const workers = Array.from({ length: 4 }, () => start('walk'));
  const again = walk(WORKSPACE).report;
  const messages = await Promise.all(workers.map((w) => w.first));
  assert.deepEqual(again, expected.report);
  for (const message of messages) assert.deepEqual(message.report, expected.report);
  // Each worker ends on its own with its whole tree still referenced from a global.
  assert.deepEqual(await Promise.all(workers.map((w) => w.exit)), [0, 0, 0, 0]);
});

test('terminating workers that hold objects or are inside calls leaves the process healthy', LIMIT, async (t) => {
  const held = walk(WORKSPACE);
  const before = held.all.references.map((r) => describe(r.getElementJsonFile(), r));

  for (let round = 0; round < 3; round++) {
    await t.test(`round ${round + 1}`, async (t) => {
      const start = workersOf(t);
      const counter = new Int32Array(new SharedArrayBuffer(8));
      const holder = start('hold');
      const looper = start('loop', { counter: counter.buffer });
      const finisher = start('walk');
      const early = start('walk');
      // Terminated while it is still starting up, perhaps while the module is being loaded.
      const earlyExit = early.worker.terminate();

      assert.deepEqual((await holder.first).holding, expected.report);
      assert.deepEqual(await looper.first, { looping: true });
      assert.deepEqual((await finisher.first).report, expected.report);
      const calls = Atomics.load(counter, 0);
      assert.ok(calls > 0);

      // The looping worker is terminated in the middle of its findAll calls.
      assert.deepEqual(await Promise.all([holder.worker.terminate(), looper.worker.terminate()]), [1, 1]);
      assert.ok(Atomics.load(counter, 0) >= calls);
      assert.equal(await finisher.exit, 0);
      assert.ok([0, 1].includes(await earlyExit));
    });
  }

  await t.test('main-thread objects made before the workers still answer the same', () => {
    const after = held.all.references.map((r) => describe(r.getElementJsonFile(), r));
    assert.deepEqual(after, before);
    const [reference] = held.all.references;
    const detector = reference.getElementJsonFile().getElementDirectory().getResourceDirectory()
      .getResource().getProduct().getModule().getProject().getProjectDetector();
    assert.equal(detector, held.detector);
    assert.deepEqual(walk(WORKSPACE).report, expected.report);
  });

  await t.test('a new worker loads the module and walks again', async (t) => {
    const worker = workersOf(t)('walk');
    assert.deepEqual((await worker.first).report, expected.report);
    assert.equal(await worker.exit, 0);
  });
});

test('after workers are torn down, main-thread objects are still collected', LIMIT, async (t) => {
  const holder = workersOf(t)('hold');
  await holder.first;
  assert.equal(await holder.worker.terminate(), 1);

  const result = await collectAll((registry) => {
    // The objects exist only inside this function; every one of them must be finalized.
    const { detector, all } = walk(WORKSPACE);
    const objects = [detector, detector.getWorkspaceFolder(), ...Object.values(all).flat()];
    objects.forEach((object, i) => registry.register(object, i));
    return objects.length;
  });
  assert.equal(result.finalized, result.count);
});
