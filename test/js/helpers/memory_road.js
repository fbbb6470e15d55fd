'use strict';
// Run by memory.test.js in a child process of its own, so that its memory is this road's:
//
//   node --expose-gc --max-semi-space-size=1 memory_road.js main FOLDER [js]
//     the road on a small file, then on the big one, and the resident memory before and
//     after the big one, every result dropped: { before, after } in MiB
//   node --expose-gc memory_road.js workers FOLDER load|work|js
//     four workers that load the module and, with "work", take the road on the big file,
//     then idle: { resident } in MiB
// With "js" the road is JavaScript's own: the file read and parsed by node alone, and an object
// made for each entry, which shows what the engine itself keeps of as much work.
//
// FOLDER holds an application whose element directory has small.json and big.json. The
// engine's young generation is kept small in both, since it grows to tens of MiB under
// allocation and gives the memory back only when the engine sees the process idle.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Worker, isMainThread, workerData, parentPort } = require('node:worker_threads');

const quorvel = require(path.join(__dirname, '..', '..', '..'));

const residentMiB = () => process.memoryUsage().rss / (1024 * 1024);
const turn = () => new Promise((resolve) => setTimeout(resolve, 10));

// Collections and timer turns, in which the finalizers of dropped objects free their records,
// until the resident memory holds still, for at most ten seconds.
async function settle() {
  const deadline = Date.now() + 10_000;
  let last = Infinity;
  for (;;) {
    for (let i = 0; i < 3; i += 1) {
      global.gc();
      await turn();
    }
    const now = residentMiB();
    if (Math.abs(now - last) < 0.25 || Date.now() > deadline) return;
    last = now;
  }
}

// Every reference of the file and its parsed value; nothing of it is kept.
function road(folder, name, js) {
  if (js) {
    const file = path.join(folder, 'app', 'entry', 'src', 'main', 'resources', 'base', 'element', name);
    // An object for each entry as the references give, and the parsed value.
    const { string } = JSON.parse(fs.readFileSync(file, 'utf8'));
    return string.map((entry) => ({ ...entry })).length + string.length;
  }
  const { ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
    ElementJsonFile, ElementJsonFileReference } = quorvel;
  const detector = ProjectDetector.create(pathToFileURL(folder).href);
  const [project] = Project.findAll(detector);
  const [module] = Module.findAll(project);
  const [product] = Product.findAll(module);
  const [resource] = Resource.findAll(product);
  const base = ResourceDirectory.findAll(resource).find((d) => d.getUri().fsPath().endsWith('/base'));
  const file = ElementJsonFile.findAll(ElementDirectory.from(base))
    .find((f) => f.getUri().fsPath().endsWith(`/${name}`));
  const references = ElementJsonFileReference.findAll(file);
  const value = file.parse();
  return references.length + value.string.length;
}

async function main() {
  const [mode, folder, work] = process.argv.slice(2);
  if (mode === 'main') {
    const js = work === 'js';
    road(folder, 'small.json', js);
    await settle();
    const before = residentMiB();
    road(folder, 'big.json', js);
    await settle();
    console.log(JSON.stringify({ before, after: residentMiB() }));
    return;
  }
  const workers = Array.from({ length: 4 }, () => new Worker(__filename, {
    workerData: { folder, work },
    resourceLimits: { maxYoungGenerationSizeMb: 2 },
  }));
  try {
    await Promise.all(workers.map((worker) => new Promise((resolve, reject) => {
      worker.once('message', resolve);
      worker.once('error', reject);
    })));
    await settle();
    console.log(JSON.stringify({ resident: residentMiB() }));
  } finally {
    await Promise.all(workers.map((worker) => worker.terminate()));
  }
}

async function worker() {
  if (workerData.work !== 'load') road(workerData.folder, 'big.json', workerData.work === 'js');
  await settle();
  parentPort.postMessage('idle');
  // Idles until terminated.
  setInterval(() => {}, 1_000);
}

(isMainThread ? main() : worker()).catch((error) => {
  console.error(error);
  process.exit(1);
});
