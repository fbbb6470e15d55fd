'use strict';
// The shortest road from a temporary folder to a `Resource`: a one-module project whose
// product can adopt any existing directory as a resource root.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { hostPath } = require('./host-path');

const quorvel = require('../../..');

// The public test data kept in the repository (each set with its licence and source).
const TESTDATA = path.join(__dirname, '..', '..', 'data');

// A fresh folder removed when the test (or subtest) `t` ends.
function tempDir(t, prefix = 'quorvel-') {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Builds the project in `dir` and returns every object on the way down to its product.
function productIn(dir) {
  const { ProjectDetector, Project, Module, Product } = quorvel;
  fs.mkdirSync(path.join(dir, 'entry'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'build-profile.json5'),
    '{ "app": {}, "modules": [{ "srcPath": "./entry" }] }\n');
  fs.writeFileSync(path.join(dir, 'entry', 'build-profile.json5'),
    '{ "targets": [{ "name": "default" }] }\n');
  const detector = ProjectDetector.create(pathToFileURL(dir).href);
  const project = Project.create(detector, hostPath(dir));
  if (project === null) throw new Error(`no project in ${dir}`);
  const [module] = Module.findAll(project);
  if (!module) throw new Error(`no module in ${dir}`);
  const [product] = Product.findAll(module);
  if (!product) throw new Error(`no product in ${dir}`);
  return { detector, project, module, product };
}

// A `Resource` for `rootDir` (created when missing), made under a project built in `projectDir`.
function resourceAt(projectDir, rootDir) {
  fs.mkdirSync(rootDir, { recursive: true });
  const chain = productIn(projectDir);
  const resource = quorvel.Resource.create(chain.product, hostPath(rootDir));
  if (resource === null) throw new Error(`Resource.create refused ${rootDir}`);
  return { ...chain, resource };
}

// Directory entries in the order the operating system returns them. fs.readdirSync sorts its
// result, so it cannot stand in for a listing order.
function listingOrder(dir) {
  const handle = fs.opendirSync(dir);
  const names = [];
  try {
    for (let entry = handle.readSync(); entry !== null; entry = handle.readSync()) {
      names.push(entry.name);
    }
  } finally {
    handle.closeSync();
  }
  return names;
}

// The quoted text between two code-point positions of `text`.
// The code points of the last text cut from, kept because callers cut many entries out of
// one file in a row.
let lastText = null;
let lastCodePoints = [];

function cut(text, start, end) {
  if (text !== lastText) {
    lastText = text;
    lastCodePoints = [...text];
  }
  return lastCodePoints.slice(start, end).join('');
}

module.exports = { TESTDATA, tempDir, productIn, resourceAt, listingOrder, cut };
