'use strict';
// The package as a CommonJS host loads it: the road through each folder given, on the main
// thread and again in a worker thread, printed as one line of JSON.
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { QualifierUtils, Uri } = require('quorvel');
const road = require('./road.cjs');

const folders = process.argv.slice(2);
const worker = new Worker(path.join(__dirname, 'road.cjs'), { workerData: folders });
worker.once('error', (error) => {
  console.error(error);
  process.exitCode = 1;
});
worker.once('message', (inWorker) => {
  console.log(JSON.stringify({
    node: process.version,
    roads: folders.map(road),
    inWorker,
    qualifier: QualifierUtils.analyzeQualifier('mcc460_mnc00-zh_Hans_CN-dark'),
    fsPath: Uri.parse('file:///home/dev/my%20app/a.json').fsPath(),
  }));
});
