'use strict';
// The language server on the shared `call` workspace (about 21,000 entries): how long it takes
// to answer `initialize`, how long until the workspace is read, and the longest time any
// request waited for its answer while the reading went on. A request (hover, completion or
// definition in turn) is sent every 5 ms without waiting for the previous answer, from the
// moment `initialized` is sent until the server says it has read everything.
// Run with `node bench/lsp_bench.js [rounds] [workspace]`.
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { pathToFileURL } = require('node:url');

const { startClient } = require('../test/js/helpers/lsp-client');
const { WORKSPACES } = require('../test/js/helpers/fixture');

const rounds = Number(process.argv[2]) || 5;
const workspace = process.argv[3] ? path.resolve(process.argv[3]) : path.join(WORKSPACES, 'call');

async function round() {
  const spawned = performance.now();
  let sending = true;
  const latencies = [];
  const pending = [];
  const client = await startClient(workspace);
  const initialized = performance.now();
  const { connection } = client;
  const uri = pathToFileURL(path.join(workspace, 'Probe.ets')).href;
  const text = "Text($r('app.string.app_name'))\nText($r('app.color.";
  connection.sendNotification('textDocument/didOpen', { textDocument: { uri, languageId: 'arkts', version: 1, text } });
  const requests = [
    ['textDocument/hover', { textDocument: { uri }, position: { line: 0, character: 20 } }],
    ['textDocument/completion', { textDocument: { uri }, position: { line: 1, character: 20 } }],
    ['textDocument/definition', { textDocument: { uri }, position: { line: 0, character: 20 } }],
  ];
  let n = 0;
  const timer = setInterval(() => {
    if (!sending) return;
    const [method, params] = requests[n++ % requests.length];
    const sent = performance.now();
    pending.push(connection.sendRequest(method, params).then(() => latencies.push(performance.now() - sent)));
  }, 5);
  const summary = await client.indexed;
  const read = performance.now();
  sending = false;
  clearInterval(timer);
  await Promise.all(pending);
  await client.close();
  latencies.sort((a, b) => a - b);
  return {
    initialize: initialized - spawned,
    read: read - spawned,
    entries: summary.entries,
    requests: latencies.length,
    median: latencies[latencies.length >> 1] ?? NaN,
    longest: latencies[latencies.length - 1] ?? NaN,
  };
}

(async () => {
  const results = [];
  for (let i = 0; i < rounds; i += 1) results.push(await round());
  const med = (key) => results.map((r) => r[key]).sort((a, b) => a - b)[results.length >> 1];
  const max = (key) => Math.max(...results.map((r) => r[key]));
  console.log(`workspace ${workspace}: ${results[0].entries} entries, ${rounds} rounds`);
  console.log(`start-up to the initialize answer   median ${med('initialize').toFixed(0)} ms  worst ${max('initialize').toFixed(0)} ms`);
  console.log(`start-up to the workspace read      median ${med('read').toFixed(0)} ms  worst ${max('read').toFixed(0)} ms`);
  console.log(`requests answered while reading     median ${med('requests')} per round`);
  console.log(`answer time while reading           median ${med('median').toFixed(1)} ms  longest ${max('longest').toFixed(1)} ms (median of the rounds' longest ${med('longest').toFixed(1)} ms)`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
