'use strict';
// A language client for the tests and the benchmark: starts `quorvel lsp --stdio` as an
// editor would and speaks to it through the protocol library's client side.
const path = require('node:path');
const { spawn } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const {
  createProtocolConnection,
  StreamMessageReader,
  StreamMessageWriter,
  InitializeRequest,
  InitializedNotification,
  ShutdownRequest,
  ExitNotification,
  PublishDiagnosticsNotification,
} = require('vscode-languageserver-protocol/node');

const BIN = path.join(__dirname, '..', '..', '..', 'bin', 'quorvel.js');

// Starts the server on `workspace` (a folder) and initializes it. Resolves to
// { connection, child, initializeResult, indexed, diagnostics(uri), waitForDiagnostics, close }.
async function startClient(workspace, { capabilities = {} } = {}) {
  // The protocol library ends the server with process.exit, which frees nothing: under the
  // sanitizer build a leak check would count the runtime's own memory against it.
  const env = { ...process.env, ASAN_OPTIONS: `${process.env.ASAN_OPTIONS || ''}:detect_leaks=0` };
  const child = spawn(process.execPath, [BIN, 'lsp', '--stdio'], { stdio: ['pipe', 'pipe', 'pipe'], env });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const connection = createProtocolConnection(new StreamMessageReader(child.stdout), new StreamMessageWriter(child.stdin));
  const latest = new Map();
  const waiters = [];
  connection.onNotification(PublishDiagnosticsNotification.type, (params) => {
    latest.set(params.uri, params);
    for (const w of [...waiters]) if (w.test(params)) w.resolve(params);
  });
  let resolveIndexed;
  const indexed = new Promise((resolve) => (resolveIndexed = resolve));
  connection.onNotification('quorvel/indexed', (params) => resolveIndexed(params));
  connection.onRequest('client/registerCapability', () => null);
  connection.listen();
  const rootUri = workspace === null ? null : pathToFileURL(workspace).href;
  const initializeResult = await connection.sendRequest(InitializeRequest.type, {
    processId: process.pid,
    rootUri,
    workspaceFolders: rootUri ? [{ uri: rootUri, name: path.basename(workspace) }] : null,
    capabilities,
  });
  connection.sendNotification(InitializedNotification.type, {});

  // The next diagnostics for `uri` that satisfy `test`.
  const waitForDiagnostics = (uri, test = () => true, timeoutMs = 60000) =>
    new Promise((resolve, reject) => {
      const waiter = {
        test: (p) => p.uri === uri && test(p),
        resolve: (p) => {
          clearTimeout(timer);
          waiters.splice(waiters.indexOf(waiter), 1);
          resolve(p);
        },
      };
      const timer = setTimeout(() => {
        waiters.splice(waiters.indexOf(waiter), 1);
        reject(new Error(`no diagnostics for ${uri} within ${timeoutMs} ms; stderr: ${stderr}`));
      }, timeoutMs);
      waiters.push(waiter);
    });

  async function close() {
    const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
    await connection.sendRequest(ShutdownRequest.type);
    connection.sendNotification(ExitNotification.type);
    const code = await exited;
    connection.dispose();
    return code;
  }

  return { connection, child, initializeResult, indexed, latest, waitForDiagnostics, close, stderr: () => stderr };
}

module.exports = { startClient };
