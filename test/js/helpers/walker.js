'use strict';
// Walks a workspace from the workspace folder down to the entries of its element files and
// sums up what it found. Used by the main thread directly and, as a worker script, by
// worker threads, which take their orders from workerData:
//   { folder, mode: 'walk' }   post { report } and end, every object still held by a global
//   { folder, mode: 'hold' }   walk, keep every object alive, post { holding: report }, then wait
//   { folder, mode: 'loop', counter }
//                              walk once, post { looping: true }, then call findAll at every
//                              level forever, adding 1 to counter[0] per call
const crypto = require('node:crypto');
const { pathToFileURL } = require('node:url');
const { isMainThread, parentPort, workerData } = require('node:worker_threads');

const quorvel = require('../../..');

const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, QualifierUtils,
} = quorvel;

// Every object of the workspace, one list per class, plus a report: counts, a digest of
// what the entries say, and whether every parent getter gave back the very parent object.
function walk(folder) {
  const detector = ProjectDetector.create(pathToFileURL(folder).href);
  const all = {
    projects: [], modules: [], products: [], resources: [], resourceDirectories: [],
    elementDirectories: [], files: [], references: [],
  };
  const lines = [];
  let parentsKept = true;
  const child = (list, object, parent, getter) => {
    list.push(object);
    if (object[getter]() !== parent) parentsKept = false;
  };
  for (const project of Project.findAll(detector)) {
    child(all.projects, project, detector, 'getProjectDetector');
    lines.push(JSON.stringify(project.getParsedBuildProfile()));
    for (const module of Module.findAll(project)) {
      child(all.modules, module, project, 'getProject');
      for (const product of Product.findAll(module)) {
        child(all.products, product, module, 'getModule');
        for (const resource of Resource.findAll(product)) {
          child(all.resources, resource, product, 'getProduct');
          for (const directory of ResourceDirectory.findAll(resource)) {
            child(all.resourceDirectories, directory, resource, 'getResource');
            lines.push(`${directory.getUri()} ${JSON.stringify(directory.getQualifiers())}`);
            const elements = ElementDirectory.from(directory);
            if (elements === null) continue;
            child(all.elementDirectories, elements, directory, 'getResourceDirectory');
            for (const file of ElementJsonFile.findAll(elements)) {
              child(all.files, file, elements, 'getElementDirectory');
              for (const reference of ElementJsonFileReference.findAll(file)) {
                child(all.references, reference, file, 'getElementJsonFile');
                lines.push(describe(file, reference));
              }
            }
          }
        }
      }
    }
  }
  const counts = Object.fromEntries(Object.entries(all).map(([k, v]) => [k, v.length]));
  const digest = crypto.createHash('sha256').update(lines.join('\n')).digest('hex');
  // Results of more than eight qualifiers are built another way than shorter ones.
  const qualifiers = JSON.stringify(['mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi', 'zh_CN-dark']
    .map((name) => QualifierUtils.analyzeQualifier(name)));
  return { detector, all, report: { counts, digest, parentsKept, qualifiers } };
}

// One line per element entry: where it is and everything it says.
function describe(file, reference) {
  return [
    file.getUri().fsPath(), reference.toEtsFormat(), reference.toJsonFormat(),
    reference.getFullElementType(), reference.getNameFullText(), reference.getValueFullText(),
    reference.getNameStart(), reference.getNameEnd(), reference.getValueStart(), reference.getValueEnd(),
  ].join(' ');
}

// findAll at every level below the detector, forever.
function loop(folder, counter) {
  const detector = ProjectDetector.create(pathToFileURL(folder).href);
  for (;;) {
    for (const project of Project.findAll(detector)) {
      for (const module of Module.findAll(project)) {
        for (const product of Product.findAll(module)) {
          for (const resource of Resource.findAll(product)) {
            for (const directory of ResourceDirectory.findAll(resource)) {
              const elements = ElementDirectory.from(directory);
              if (elements === null) continue;
              for (const file of ElementJsonFile.findAll(elements)) {
                ElementJsonFileReference.findAll(file);
                Atomics.add(counter, 0, 1);
              }
            }
          }
        }
      }
    }
    if (Atomics.load(counter, 1) === 0) {
      Atomics.store(counter, 1, 1);
      parentPort.postMessage({ looping: true });
    }
  }
}

if (!isMainThread && workerData && workerData.mode) {
  const { folder, mode } = workerData;
  if (mode === 'walk') {
    globalThis.held = walk(folder);
    parentPort.postMessage({ report: globalThis.held.report });
  } else if (mode === 'hold') {
    globalThis.held = walk(folder);
    parentPort.postMessage({ holding: globalThis.held.report });
    // A listener keeps the thread (and every object) alive until it is terminated.
    parentPort.on('message', () => {});
  } else if (mode === 'loop') {
    loop(folder, new Int32Array(workerData.counter));
  }
}

module.exports = { walk, describe };
