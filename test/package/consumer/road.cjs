'use strict';
// The whole road from a workspace folder down to every element entry, summed up as JSON so
// that two runs (two Node versions, two threads) can be compared. In a worker thread it walks
// the folders of its workerData and posts the summaries.
const crypto = require('node:crypto');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { isMainThread, parentPort, workerData } = require('node:worker_threads');
const {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference,
} = require('quorvel');

function road(folder) {
  const counts = { projects: 0, modules: 0, products: 0, resources: 0, directories: 0, files: 0, entries: 0 };
  const lines = [];
  const detector = ProjectDetector.create(pathToFileURL(folder).href);
  for (const project of Project.findAll(detector)) {
    counts.projects += 1;
    for (const module of Module.findAll(project)) {
      counts.modules += 1;
      for (const product of Product.findAll(module)) {
        counts.products += 1;
        for (const resource of Resource.findAll(product)) {
          counts.resources += 1;
          for (const directory of ResourceDirectory.findAll(resource)) {
            counts.directories += 1;
            const element = ElementDirectory.from(directory);
            if (element === null) continue;
            for (const file of ElementJsonFile.findAll(element)) {
              counts.files += 1;
              const where = path.relative(folder, file.getUri().fsPath());
              for (const ref of ElementJsonFileReference.findAll(file)) {
                counts.entries += 1;
                lines.push([product.getName(), where, ref.toEtsFormat(), ref.toJsonFormat(),
                  ref.getValueText(), ref.getNameStart(), ref.getNameEnd(), ref.getValueStart(),
                  ref.getValueEnd(), JSON.stringify(directory.getQualifiers())].join('\t'));
              }
            }
          }
        }
      }
    }
  }
  const digest = crypto.createHash('sha256').update(lines.sort().join('\n')).digest('hex');
  return { folder: path.basename(folder), ...counts, digest };
}

module.exports = road;

if (!isMainThread && parentPort) parentPort.postMessage(workerData.map(road));
