'use strict';
// Every array the module returns has its elements as its own, whatever code put on
// Array.prototype and Object.prototype: each findAll, the directory lists of a product,
// qualifier analyses and JSON values, of 0, 1, 4, 5 and 100 elements, with the JSON decoder
// and with the converter that works without it.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const { QualifierUtils } = require('../..');
const { useTree, projectProfile, moduleProfile } = require('./helpers/fixture');

const CHILD = path.join(__dirname, 'helpers', 'hostile_arrays.js');
const SIZES = [0, 1, 4, 5, 100];
const range = (n) => Array.from({ length: n }, (_, i) => i);
const arrays = Object.fromEntries(SIZES.map((n) => [`a${n}`, range(n).map((i) => (i % 3 ? { i, l: [i] } : `v${i}`))]));
const STRINGS = (n) => JSON.stringify({ string: range(n).map((i) => ({ name: `s${i}`, value: `v${i}` })) });
// Resource directory names: base, then language codes of two letters.
const letters = 'abcdefghijklmnopqrstuvwxyz';
const NAMES = ['base', ...range(26 * 26).map((i) => letters[Math.floor(i / 26)] + letters[i % 26])
  .filter((name) => QualifierUtils.analyzeQualifier(name).length > 0)];
const QUALIFIERS = ['xyz', 'zh', 'mcc460_mnc00-zh_CN', 'mcc460_mnc00-zh_CN-dark',
  'mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xldpi'];

function fixture(t) {
  const d = {};
  const fx = { sizes: SIZES, workspaces: {}, projects: {}, modules: {}, products: {}, roots: {},
    elementDirs: {}, entryFiles: {}, qualifierDirs: {}, qualifierNames: {} };
  for (const n of SIZES) {
    for (const i of range(n)) d[`ws${n}/p${i}/build-profile.json5`] = projectProfile();
    d[`projects/p${n}/build-profile.json5`] = projectProfile(range(n).map((i) => ({ name: `m${i}`, srcPath: `./m${i}` })),
      n === 100 ? { arrays } : {});
    for (const i of range(n)) d[`projects/p${n}/m${i}/build-profile.json5`] = moduleProfile();
    d[`modules/m${n}/build-profile.json5`] = moduleProfile(range(n).map((i) => ({ name: `t${i}` })));
    const target = { name: 'default', source: { sourceRoots: range(n).map((i) => `./s${i}`) },
      resource: { directories: n === 0 ? ['./missing'] : range(n).map((i) => `./r${i}`) } };
    d[`products/p${n}/build-profile.json5`] = moduleProfile([n === 100 ? { ...target, arrays } : target]);
    for (const i of range(n)) d[`products/p${n}/r${i}`] = { dir: true };
    d[`roots/r${n}/readme.txt`] = 'x';
    for (const name of NAMES.slice(0, n)) d[`roots/r${n}/${name}`] = { dir: true };
    d[`elements/e${n}/base/element/readme.txt`] = 'x';
    for (const i of range(n)) d[`elements/e${n}/base/element/f${i}.json`] = STRINGS(1);
    d[`entries/e${n}.json`] = STRINGS(n);
  }
  for (const name of QUALIFIERS.slice(1, 4)) d[`qualified/${name}`] = { dir: true };
  d['values.json'] = JSON.stringify(arrays);
  d['emptied/build-profile.json5'] = moduleProfile();
  const tree = useTree(t, d);
  for (const n of SIZES) {
    fx.workspaces[n] = tree.path(`ws${n}`);
    fx.projects[n] = tree.path(`projects/p${n}`);
    fx.modules[n] = tree.path(`modules/m${n}`);
    fx.products[n] = tree.path(`products/p${n}`);
    fx.roots[n] = tree.path(`roots/r${n}`);
    fx.elementDirs[n] = tree.path(`elements/e${n}/base`);
    fx.entryFiles[n] = tree.path(`entries/e${n}.json`);
  }
  for (const name of QUALIFIERS) fx.qualifierNames[name] = QualifierUtils.analyzeQualifier(name).length;
  for (const name of QUALIFIERS.slice(1, 4)) fx.qualifierDirs[name] = tree.path(`qualified/${name}`);
  Object.assign(fx, { root: tree.root, anyProject: fx.projects[1], anyModule: fx.modules[1],
    jsonFile: tree.path('values.json'), emptied: tree.path('emptied') });
  return fx;
}

test('arrays keep their elements under hostile Array.prototype and Object.prototype', (t) => {
  assert.ok(NAMES.length > 100, 'enough resource directory names');
  const fx = fixture(t);
  assert.deepEqual(Object.values(fx.qualifierNames), [0, 1, 4, 5, 9]);
  const r = spawnSync(process.execPath, [CHILD, JSON.stringify(fx)], {
    encoding: 'utf8', timeout: 120_000, killSignal: 'SIGKILL', maxBuffer: 16 << 20,
  });
  assert.equal(r.status, 0, `${r.signal ?? ''} ${r.stderr}`);
  const { failures, checked, swallowed } = JSON.parse(r.stdout.trim().split('\n').pop());
  assert.deepEqual(failures, []);
  assert.equal(swallowed, 0, 'no element went through a setter');
  assert.ok(checked > 2 * 50, `${checked} arrays checked`);
});
