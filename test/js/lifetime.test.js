'use strict';
// Object lifetime as a host sees it: a child keeps its whole parent chain alive, parent
// getters give back the very objects passed in, dropped objects are collected, and
// repeated use does not make memory grow. Needs `node --expose-gc`.
const test = require('node:test');
const assert = require('node:assert/strict');

const { ProjectDetector, Project, Module, Product, Resource, Uri } = require('../..');
const { makeTree, fileUrl, projectProfile, moduleProfile } = require('./helpers/fixture');

const hasGc = typeof global.gc === 'function';
const skip = !hasGc && 'needs node --expose-gc';

// Collections and the native finalizers that release parent handles run between turns
// of the event loop, so each round gives the loop a chance to run them. With `done`, rounds
// go on until it holds, for at most 30 seconds, however long the collector takes on a busy
// machine; without, `rounds` of them.
async function settle(rounds = 8, done = undefined) {
  const deadline = Date.now() + 30_000;
  for (let i = 0; done ? !done() && Date.now() < deadline : i < rounds; i += 1) {
    global.gc();
    await new Promise((resolve) => setImmediate(resolve));
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  global.gc();
}

let tree;
test.before(() => {
  tree = makeTree({
    'w/app/build-profile.json5': projectProfile([{ srcPath: './entry' }]),
    'w/app/entry/build-profile.json5': moduleProfile([{ name: 'default' }], { name: 'entry' }),
    'w/app/entry/src/main/resources/base': { dir: true },
  });
});
test.after(() => tree && tree.remove());

const workspace = () => fileUrl(tree.path('w'));

// The two ways to reach a resource: the findAll chain and the create chain.
const chains = {
  findAll() {
    const detector = ProjectDetector.create(workspace());
    const [project] = Project.findAll(detector);
    const [module] = Module.findAll(project);
    const [product] = Product.findAll(module);
    const [resource] = Resource.findAll(product);
    return { detector, project, module, product, resource };
  },
  create() {
    const detector = ProjectDetector.create(workspace());
    const project = Project.create(detector, tree.path('w/app'));
    const module = Module.create(project, tree.path('w/app/entry'));
    const [product] = Product.findAll(module);
    const resource = Resource.create(product, tree.path('w/app/entry/src/main/resources'));
    return { detector, project, module, product, resource };
  },
};

test('a live child keeps its whole parent chain alive, and lets it go when dropped', { skip }, async (t) => {
  for (const [name, build] of Object.entries(chains)) {
    await t.test(`through ${name}`, async () => {
      const collected = new Set();
      const registry = new FinalizationRegistry((label) => collected.add(label));
      // Only the leaf leaves this function; the parents are marked so that the objects
      // seen later can be told apart from look-alikes.
      let leaf = (() => {
        const objects = build();
        for (const [label, object] of Object.entries(objects)) {
          assert.ok(object, `${label} was made`);
          object.marker = label;
          registry.register(object, label);
        }
        return objects.resource;
      })();

      await settle(12);
      assert.deepEqual([...collected], [], 'nothing above a live child is collected');
      // Checked in a function of its own so that no parent stays referenced from here.
      (() => {
        const product = leaf.getProduct();
        const module = product.getModule();
        const project = module.getProject();
        const detector = project.getProjectDetector();
        assert.deepEqual([product.marker, module.marker, project.marker, detector.marker],
          ['product', 'module', 'project', 'detector']);
        assert.equal(detector.getWorkspaceFolder().toString(), workspace());
        assert.equal(project.getUri().fsPath(), tree.path('w/app'));
        assert.equal(module.getModuleName(), 'entry');
        assert.equal(product.getName(), 'default');
        assert.equal(leaf.getUri().fsPath(), tree.path('w/app/entry/src/main/resources'));
      })();

      leaf = null;
      await settle(0, () => collected.size === 5);
      assert.deepEqual([...collected].sort(), ['detector', 'module', 'product', 'project', 'resource']);
    });
  }
});

test('a middle object alone keeps what is above it, not what is below', { skip }, async () => {
  const collected = new Set();
  const registry = new FinalizationRegistry((label) => collected.add(label));
  let module = (() => {
    const objects = chains.findAll();
    for (const [label, object] of Object.entries(objects)) registry.register(object, label);
    return objects.module;
  })();
  await settle(0, () => collected.size === 2);
  assert.deepEqual([...collected].sort(), ['product', 'resource']);
  assert.equal(module.getProject().getProjectDetector().getWorkspaceFolder().toString(), workspace());
  module = null;
  await settle(0, () => collected.size === 5);
  assert.equal(collected.size, 5);
});

test('parent getters give back the very objects passed in', { skip }, async () => {
  const detector = ProjectDetector.create(workspace());
  const projects = Project.findAll(detector).concat(Project.findAll(detector));
  assert.equal(projects.length, 2);
  for (const project of projects) assert.equal(project.getProjectDetector(), detector);

  const [project] = projects;
  const modules = Module.findAll(project).concat([Module.create(project, tree.path('w/app/entry'))]);
  for (const module of modules) assert.equal(module.getProject(), project);

  const [module] = modules;
  const products = Product.findAll(module).concat(Product.findAll(module));
  for (const product of products) assert.equal(product.getModule(), module);

  const [product] = products;
  const resources = Resource.findAll(product).concat([Resource.create(product, tree.path('w/app'))]);
  for (const resource of resources) assert.equal(resource.getProduct(), product);

  // Still the same objects after collections have run.
  await settle(8);
  assert.equal(resources[1].getProduct().getModule().getProject().getProjectDetector(), detector);
  assert.equal(resources[0].getProduct(), product);
});

test('Uris handed out outlive the object they came from', { skip }, async () => {
  let uris = (() => {
    const { project, module, product, resource, detector } = chains.findAll();
    return [detector.getWorkspaceFolder(), project.getUri(), project.getBuildProfileUri(),
      module.getUri(), ...product.getSourceDirectories(), resource.getUri()];
  })();
  await settle(60);
  assert.deepEqual(uris.map((u) => u.fsPath()), [
    tree.path('w'), tree.path('w/app'), tree.path('w/app/build-profile.json5'), tree.path('w/app/entry'),
    tree.path('w/app/entry/src/main'), tree.path('w/app/entry/src/main/resources'),
  ]);
  for (const u of uris) assert.ok(u instanceof Uri);
  uris = null;
});

test('memory stays flat over many create-and-drop rounds', { skip }, async (t) => {
  // Large profiles make a record that is never freed show up in the process size.
  const bigProject = (modules) => projectProfile(modules, { padding: 'p'.repeat(256 * 1024) });
  const bigModule = (name) => moduleProfile([
    { name: 'default' },
    { name: 'lite', resource: { directories: ['./src/main/resources', './res'] } },
  ], { name, padding: 'm'.repeat(64 * 1024) });
  const description = {};
  for (let p = 0; p < 4; p += 1) {
    description[`ws/p${p}/build-profile.json5`] = bigProject([{ srcPath: './a' }, { srcPath: './b' }]);
    for (const m of ['a', 'b']) {
      description[`ws/p${p}/${m}/build-profile.json5`] = bigModule(m);
      description[`ws/p${p}/${m}/src/main/resources/base`] = { dir: true };
      description[`ws/p${p}/${m}/res`] = { dir: true };
    }
  }
  const big = makeTree(description);
  t.after(() => big.remove());
  const url = fileUrl(big.path('ws'));

  function round() {
    for (let pass = 0; pass < 2; pass += 1) {
      const detector = ProjectDetector.create(url);
      for (const project of Project.findAll(detector)) {
        project.getParsedBuildProfile();
        project.getBuildProfileContent();
        Project.reload(project);
        for (const module of Module.findAll(project)) {
          Module.reload(module);
          for (const product of Product.findAll(module)) {
            product.getCurrentTargetConfig();
            product.getSourceDirectories();
            product.getResourceDirectories();
            for (const resource of Resource.findAll(product)) {
              resource.getUri();
              resource.getProduct();
            }
          }
        }
      }
    }
  }

  const sample = async () => {
    await settle(8);
    return process.memoryUsage();
  };
  const rounds = 30;
  let early;
  for (let i = 1; i <= rounds; i += 1) {
    round();
    await settle(2);
    if (i === 10) early = await sample();
  }
  const late = await sample();
  const mb = (n) => Math.round(n / 1024 / 1024);
  // Records that are never freed would add about 6 MB a round, some 120 MB over these 20 rounds.
  assert.ok(late.rss - early.rss < 64 * 1024 * 1024,
    `rss grew from ${mb(early.rss)} MB to ${mb(late.rss)} MB`);
  assert.ok(late.heapUsed - early.heapUsed < 32 * 1024 * 1024,
    `heap grew from ${mb(early.heapUsed)} MB to ${mb(late.heapUsed)} MB`);
});

test('objects made after every earlier one was collected work as the first ones did', { skip }, async () => {
  // Thousands at once, so that their bookkeeping spans many blocks; between rounds all of
  // them go, so what was given back is handed out again.
  for (let round = 0; round < 3; round += 1) {
    let collected = 0;
    const registry = new FinalizationRegistry(() => { collected += 1; });
    let made = (() => {
      const chain = chains.findAll();
      const uris = [];
      for (let i = 0; i < 5000; i += 1) {
        const uri = Uri.file(`/r${round}/u${i}`);
        registry.register(uri, i);
        uris.push(uri);
      }
      const resources = [];
      for (let i = 0; i < 500; i += 1) resources.push(...Resource.findAll(chain.product));
      for (const r of resources) registry.register(r, 'resource');
      for (const o of Object.values(chain)) registry.register(o, 'chain');
      return { chain, uris, resources };
    })();
    const expected = 5000 + 500 + 5;
    // Checked in a function of its own: what an async function touches can stay referenced
    // from its suspended frame.
    ((m) => {
      m.uris.forEach((u, i) => assert.equal(u.fsPath(), `/r${round}/u${i}`));
      for (const r of m.resources) assert.equal(r.getProduct(), m.chain.product);
      assert.equal(m.resources[499].getProduct().getModule().getProject().getProjectDetector(), m.chain.detector);
    })(made);
    made = null;
    await settle(0, () => collected === expected);
    assert.equal(collected, expected, `round ${round}`);
  }
});
