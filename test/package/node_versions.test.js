'use strict';
// The installed package on every maintained Node release (the pinned binaries of
// scripts/node-versions.js, each run directly): the whole road on the bundled example and a
// real workspace, in a worker too, the ES module import and the command-line tool, with results
// equal to those of the Node running the tests.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { REPO, mustRun, pack, install, toolchainFreeBin, cleanEnv, tempDir } = require('./helpers/consumer');
const { supported, allBinaries } = require('../../scripts/node-versions');

const EXAMPLE = path.join(REPO, 'examples', 'workspace');
const WORKSPACE = path.join(REPO, 'test', 'data', 'workspaces', 'harmonydemo');

test('the installed package on Node 20, 22, 24 and the current release', {
  skip: !supported && 'the pinned Node binaries are for linux-x64',
}, async (t) => {
  const nodes = allBinaries();
  const { tarball } = pack(t);
  const consumer = install(t, tarball, { ignoreScripts: true });
  const smoke = (env) => ({
    cjs: JSON.parse(mustRun('node', ['smoke.cjs', EXAMPLE, WORKSPACE], { cwd: consumer.dir, env }).stdout),
    esm: JSON.parse(mustRun('node', ['smoke.mjs', EXAMPLE], { cwd: consumer.dir, env }).stdout),
  });
  const expected = smoke(consumer.env);
  for (const { version, binary } of nodes) {
    await t.test(`Node ${version}`, () => {
      // PATH offers this release as node, to the smoke programs and to the tool's #! line.
      const env = cleanEnv(toolchainFreeBin(tempDir(t, `quorvel-node-${version}-`), binary));
      const got = smoke(env);
      assert.equal(got.cjs.node, `v${version}`);
      assert.equal(got.esm.node, `v${version}`);
      assert.deepEqual({ ...got.cjs, node: null }, { ...expected.cjs, node: null });
      assert.deepEqual(got.cjs.inWorker, got.cjs.roads);
      assert.deepEqual({ ...got.esm, node: null }, { ...expected.esm, node: null });
      const help = mustRun('node', [path.join('node_modules', '.bin', 'quorvel'), '--help'], { cwd: consumer.dir, env });
      assert.match(help.stdout, /^usage: quorvel /);
      t.diagnostic(`Node ${version}: ${got.cjs.roads.map((r) => `${r.folder} ${r.entries} entries`).join(', ')}`);
    });
  }
});
