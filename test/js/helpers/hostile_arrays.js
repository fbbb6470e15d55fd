'use strict';
// Run by hostile_arrays.test.js in a child of its own: puts setters on the indices of
// Array.prototype and read-only values on those of Object.prototype, then calls every method
// that returns an array on the fixture whose description it is given (argv[2], JSON), first
// with the JSON decoder and then with it removed, and prints what it found once the
// prototypes are clean again: { failures: [...], checked, swallowed }.
//
// While the prototypes are hostile, this code assigns no array element of its own: results go
// into plain objects under keys that are not indices.
const fs = require('node:fs');
const path = require('node:path');
const { nativePath } = require('./host-path');

const q = require(path.join(__dirname, '..', '..', '..', 'build', 'quorvel_test_addon.node'));

const fixture = JSON.parse(process.argv[2]);
const HOSTILE = 'hostile';
const INDICES = 128;
let swallowed = 0;

function makeHostile() {
  for (let i = 0; i < INDICES; i += 1) {
    if (i % 2 === 0) {
      Object.defineProperty(Array.prototype, i, {
        get() { return HOSTILE; }, set() { swallowed += 1; }, configurable: true,
      });
    } else {
      Object.defineProperty(Object.prototype, i, { value: HOSTILE, writable: false, configurable: true });
    }
  }
}

function makeClean() {
  for (let i = 0; i < INDICES; i += 1) delete (i % 2 === 0 ? Array.prototype : Object.prototype)[i];
}

const failures = { count: 0 };
let checked = 0;
const hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);

function fail(what) {
  failures[`f${failures.count}`] = what;
  failures.count += 1;
}

// An array of `length` own elements, none of them the prototypes' values; arrays inside JSON
// values are checked all the way down.
function checkArray(what, value, length, deep = false) {
  checked += 1;
  if (!Array.isArray(value)) return fail(`${what}: not an array`);
  if (length !== undefined && value.length !== length) return fail(`${what}: length ${value.length}, not ${length}`);
  for (let i = 0; i < value.length; i += 1) {
    if (!hasOwn(value, i)) return fail(`${what}: no own element ${i}`);
    if (value[i] === HOSTILE) return fail(`${what}: element ${i} is the prototype's`);
    if (deep) checkJson(`${what}[${i}]`, value[i]);
  }
  return undefined;
}

function checkJson(what, value) {
  if (Array.isArray(value)) {
    checkArray(what, value, undefined, true);
  } else if (value !== null && typeof value === 'object') {
    for (const key of Object.keys(value)) checkJson(`${what}.${key}`, value[key]);
  }
}

// The objects of the fixture, made while the prototypes are still clean.
function parents() {
  const detectorOf = (folder) => q.ProjectDetector.create(`file://${folder}`);
  const anyProject = q.Project.create(detectorOf(fixture.root), fixture.anyProject);
  const moduleAt = (dir) => q.Module.create(anyProject, dir);
  const productOf = (dir) => q.Product.findAll(moduleAt(dir))[0];
  const rootOf = (dir) => q.Resource.create(productOf(fixture.anyModule), dir);
  const elementsOf = (dir) => q.ElementDirectory.from(q.ResourceDirectory.create(rootOf(path.dirname(dir)), dir));
  return { detectorOf, anyProject, moduleAt, productOf, rootOf, elementsOf };
}

function road(label) {
  const p = parents();
  const made = {};
  for (const n of fixture.sizes) {
    made[`s${n}`] = {
      workspace: p.detectorOf(fixture.workspaces[n]),
      project: q.Project.create(p.detectorOf(fixture.root), fixture.projects[n]),
      module: p.moduleAt(fixture.modules[n]),
      product: p.productOf(fixture.products[n]),
      root: p.rootOf(fixture.roots[n]),
      elements: p.elementsOf(fixture.elementDirs[n]),
      file: q.ElementJsonFile.create(p.elementsOf(fixture.elementDirs[1]), fixture.entryFiles[n]),
    };
  }
  const dirs = {};
  for (const [name, dir] of Object.entries(fixture.qualifierDirs)) {
    dirs[name] = q.ResourceDirectory.create(p.rootOf(path.dirname(dir)), dir);
  }
  const json = q.ElementJsonFile.create(p.elementsOf(fixture.elementDirs[1]), fixture.jsonFile);
  // A product whose target its module's profile no longer has.
  const emptiedProfile = path.join(nativePath(fixture.emptied), 'build-profile.json5');
  fs.writeFileSync(emptiedProfile, '{ targets: [{ name: "default" }] }');
  const emptied = p.productOf(fixture.emptied);
  fs.writeFileSync(emptiedProfile, '{ targets: [] }');
  q.Module.reload(emptied.getModule());

  makeHostile();
  try {
    for (const n of fixture.sizes) {
      const m = made[`s${n}`];
      checkArray(`${label} Project.findAll ${n}`, q.Project.findAll(m.workspace), n);
      checkArray(`${label} Module.findAll ${n}`, q.Module.findAll(m.project), n);
      checkArray(`${label} Product.findAll ${n}`, q.Product.findAll(m.module), n);
      checkArray(`${label} Resource.findAll ${n}`, q.Resource.findAll(m.product), n);
      checkArray(`${label} ResourceDirectory.findAll ${n}`, q.ResourceDirectory.findAll(m.root), n);
      checkArray(`${label} ElementJsonFile.findAll ${n}`, q.ElementJsonFile.findAll(m.elements), n);
      checkArray(`${label} ElementJsonFileReference.findAll ${n}`, q.ElementJsonFileReference.findAll(m.file), n);
      if (n > 0) {
        checkArray(`${label} getSourceDirectories ${n}`, m.product.getSourceDirectories(), n);
        checkArray(`${label} getResourceDirectories ${n}`, m.product.getResourceDirectories(), n);
      }
    }
    checkArray(`${label} getSourceDirectories 0`, emptied.getSourceDirectories(), 0);
    checkArray(`${label} getResourceDirectories 0`, emptied.getResourceDirectories(), 0);
    for (const [name, pieces] of Object.entries(fixture.qualifierNames)) {
      checkArray(`${label} analyzeQualifier ${name}`, q.QualifierUtils.analyzeQualifier(name), pieces, true);
    }
    for (const [name, dir] of Object.entries(dirs)) {
      checkArray(`${label} getQualifiers ${name}`, dir.getQualifiers(), fixture.qualifierNames[name], true);
    }
    const parsed = json.parse();
    for (const n of fixture.sizes) checkArray(`${label} parse() a${n}`, parsed[`a${n}`], n, true);
    checkJson(`${label} getParsedBuildProfile`, made.s100.project.getParsedBuildProfile());
    checkJson(`${label} getCurrentTargetConfig`, made.s100.product.getCurrentTargetConfig());
    for (const n of fixture.sizes) {
      checkArray(`${label} getParsedBuildProfile arrays a${n}`, made.s100.project.getParsedBuildProfile().arrays[`a${n}`], n, true);
    }
  } finally {
    makeClean();
  }
}

road('decoder');
q.useJsonDecoder(false);
road('fallback');
q.useJsonDecoder(true);

const list = [];
for (let i = 0; i < failures.count; i += 1) list.push(failures[`f${i}`]);
console.log(JSON.stringify({ failures: list, checked, swallowed }));
