'use strict';
// The language server behind `quorvel lsp --stdio`: definition, references, completion and
// hover for resource references, and a warning on each reference to nothing. The workspace
// (the client's root folder) is read in slices of a few milliseconds between which the event
// loop turns, so requests are answered while a large workspace is still being read.
const fs = require('node:fs');
const { fileURLToPath, pathToFileURL } = require('node:url');
const { performance } = require('node:perf_hooks');
const {
  createConnection,
  TextDocumentSyncKind,
  DiagnosticSeverity,
  CompletionItemKind,
  MarkupKind,
  FileChangeType,
  DidChangeWatchedFilesNotification,
  StreamMessageReader,
  StreamMessageWriter,
} = require('vscode-languageserver/node');

const { LineIndex } = require('./line-index');
const { ResourceIndex } = require('./resource-index');
const { ReferenceIndex, contains } = require('./reference-index');
const { RESOURCE_TYPES, findReferences, completionContext, languageOf } = require('./references');

// How long one slice of reading may run before the server turns to its requests.
const SLICE_MS = 8;
const FILE_TYPES = new Set(['media', 'profile']);
const ZERO = { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } };

const nextTurn = () => new Promise((resolve) => setImmediate(resolve));

// Runs a generator of steps in slices; resolves true when it ran to its end, false when
// `token.cancelled` stopped it. Between slices the event loop turns until `idle()` says
// every message that arrived has been handled: the protocol library handles one queued
// message per turn, so a single turn would let a burst of requests wait for many slices.
async function runInSlices(steps, token, idle = () => true) {
  for (;;) {
    const sliceEnd = performance.now() + SLICE_MS;
    for (;;) {
      if (token.cancelled) return false;
      if (steps.next().done) return true;
      if (performance.now() >= sliceEnd) break;
    }
    do await nextTurn();
    while (!idle() && !token.cancelled);
  }
}

// A connection over two streams that counts the messages that arrived and those the library
// has begun to handle. Cancellations are left out: the library may answer them at once.
function countedConnection(input, output) {
  const traffic = { arrived: 0, handled: 0 };
  const counts = (message) => message?.method !== '$/cancelRequest';
  const reader = new StreamMessageReader(input);
  const listen = reader.listen.bind(reader);
  reader.listen = (callback) =>
    listen((message) => {
      if (counts(message)) traffic.arrived += 1;
      callback(message);
    });
  const messageStrategy = {
    handleMessage(message, next) {
      if (counts(message)) traffic.handled += 1;
      next(message);
    },
  };
  const connection = createConnection(reader, new StreamMessageWriter(output), { messageStrategy });
  return { connection, idle: () => traffic.handled >= traffic.arrived };
}

function filePathOf(uri) {
  try {
    return fileURLToPath(uri);
  } catch {
    return null;
  }
}

function qualifierLabel(entry) {
  const where = entry.scope === 'app' ? 'AppScope' : entry.module || 'module';
  return `${entry.directory} (${where})`;
}

function startServer(input = process.stdin, output = process.stdout) {
  const { connection, idle } = countedConnection(input, output);
  const documents = new Map(); // URL → { text, version, language, lines, refs }
  let workspaceFolder = null;
  let index = null; // the index that answers
  let references = new ReferenceIndex();
  let ready = false;
  let scanToken = null;
  let pendingChanges = [];
  let watchRegistration = false;

  const documentOf = (uri) => documents.get(uri) ?? null;

  function setText(doc, text) {
    doc.text = text;
    doc.lines = new LineIndex(text);
    doc.refs = findReferences(text, doc.language);
  }

  // The reference under the cursor in an open document, as { kind, type, name, start, end }.
  function referenceAt(doc, position) {
    const offset = doc.lines.utf16OffsetAt(position);
    return doc.refs.find((r) => r.start <= offset && offset <= r.end) ?? null;
  }

  // The element entry whose name is under the cursor, in an element file the index holds.
  function entryAt(uri, position) {
    const record = index?.elementFile(uri);
    if (!record) return null;
    return record.entries.find((e) => e.nameRange && contains(e.nameRange, position)) ?? null;
  }

  function targetAt(uri, position) {
    const doc = documentOf(uri);
    // A file the editor has not opened is known from the disk.
    const ref = doc ? referenceAt(doc, position) : references.referenceAt(uri, position);
    if (ref) return ref;
    const entry = entryAt(uri, position);
    return entry ? { kind: 'resource', type: entry.type, name: entry.name } : null;
  }

  // The definitions a reference in `uri` leads to: those of its own project when it has any
  // (a workspace often holds several applications that reuse names), else all.
  function entriesFor(uri, type, name) {
    const project = index.projectOf(uri);
    const own = project ? index.entries(type, name, { project }) : [];
    return own.length > 0 ? own : index.entries(type, name);
  }

  function definitionsOf(target, uri) {
    if (!index) return [];
    if (target.kind === 'rawfile') return index.rawfiles(target.name).map((f) => ({ uri: f.uri, range: ZERO }));
    return entriesFor(uri, target.type, target.name).map((e) => ({ uri: e.uri, range: e.nameRange ?? ZERO }));
  }

  function diagnosticsOf(doc) {
    const diagnostics = [];
    for (const ref of doc.refs) {
      let message = null;
      if (ref.kind === 'rawfile') {
        if (index.rawfiles(ref.name).length === 0) message = `No rawfile directory holds '${ref.name}'`;
      } else if (index.entries(ref.type, ref.name).length === 0) {
        const form = ref.form === 'json' ? `$${ref.type}:${ref.name}` : `app.${ref.type}.${ref.name}`;
        message = FILE_TYPES.has(ref.type)
          ? `No ${ref.type} directory holds a file named '${ref.name}' (${form})`
          : `No element file defines ${form}`;
      }
      if (message) {
        diagnostics.push({
          range: { start: doc.lines.positionAtUtf16(ref.start), end: doc.lines.positionAtUtf16(ref.end) },
          severity: DiagnosticSeverity.Warning,
          source: 'quorvel',
          message,
        });
      }
    }
    return diagnostics;
  }

  function publish(uri) {
    const doc = documentOf(uri);
    if (!doc || !ready) return;
    connection.sendDiagnostics({ uri, version: doc.version, diagnostics: diagnosticsOf(doc) });
  }

  const publishAll = () => {
    for (const uri of documents.keys()) publish(uri);
  };

  // Reads the workspace in slices. The first reading answers from what it has read so far;
  // a later one builds a new index while the old one answers, and takes its place at the end.
  async function scan() {
    if (scanToken) scanToken.cancelled = true;
    const token = { cancelled: false };
    scanToken = token;
    const started = performance.now();
    const fresh = new ResourceIndex(workspaceFolder);
    const freshReferences = new ReferenceIndex();
    if (!index) index = fresh;
    const folder = filePathOf(workspaceFolder);
    function* steps() {
      yield* fresh.scanSteps();
      if (folder) yield* freshReferences.scanSteps(folder);
    }
    if (!(await runInSlices(steps(), token, idle))) return;
    index = fresh;
    // Open documents are known by their text in the editor, not on disk.
    for (const [uri, doc] of documents) freshReferences.update(uri, doc.text);
    references = freshReferences;
    scanToken = null;
    ready = true;
    const changes = pendingChanges;
    pendingChanges = [];
    if (changes.length > 0 && applyChanges(changes)) {
      await scan();
      return;
    }
    connection.sendNotification('quorvel/indexed', {
      entries: index.entryCount,
      elementFiles: index.elementFiles.size,
      milliseconds: Math.round(performance.now() - started),
    });
    publishAll();
  }

  // Takes in changed files; true when one of them needs the workspace read again.
  function applyChanges(changes) {
    let rescan = false;
    for (const { uri, type } of changes) {
      if (!documents.has(uri) && languageOf(uri)) {
        const p = filePathOf(uri);
        let text = null;
        if (p && type !== FileChangeType.Deleted) {
          try {
            text = fs.readFileSync(p, 'utf8');
          } catch {
            text = null;
          }
        }
        references.update(uri, text);
      }
      const result = index.refresh(uri);
      if (result !== 'unknown') continue;
      const p = filePathOf(uri) ?? '';
      if (/(^|[\\/])build-profile\.json5$/.test(p) || /[\\/](resources|AppScope)[\\/]/.test(p)) rescan = true;
    }
    return rescan;
  }

  connection.onInitialize((params) => {
    // Older clients give only a path.
    const root = params.rootUri ?? params.workspaceFolders?.[0]?.uri ?? (params.rootPath ? pathToFileURL(params.rootPath).href : null);
    workspaceFolder = root && root.startsWith('file:') ? root : null;
    watchRegistration = params.capabilities?.workspace?.didChangeWatchedFiles?.dynamicRegistration === true;
    return {
      capabilities: {
        textDocumentSync: { openClose: true, change: TextDocumentSyncKind.Incremental, save: { includeText: false } },
        definitionProvider: true,
        referencesProvider: true,
        hoverProvider: true,
        completionProvider: { triggerCharacters: ["'", '"', '.', ':', '$', '/'] },
      },
      serverInfo: { name: 'quorvel', version: require('../package.json').version },
    };
  });

  connection.onInitialized(() => {
    if (watchRegistration) {
      connection.client.register(DidChangeWatchedFilesNotification.type, {
        watchers: ['**/*.json', '**/*.json5', '**/*.ets', '**/*.ts', '**/resources/**', '**/AppScope/**'].map((globPattern) => ({ globPattern })),
      });
    }
    if (workspaceFolder) scan().catch((error) => connection.console.error(`quorvel: reading the workspace failed: ${error.message}`));
    else ready = true;
  });

  connection.onDidOpenTextDocument(({ textDocument }) => {
    const doc = { version: textDocument.version, language: languageOf(textDocument.uri) };
    setText(doc, textDocument.text);
    documents.set(textDocument.uri, doc);
    references.update(textDocument.uri, doc.text);
    publish(textDocument.uri);
  });

  connection.onDidChangeTextDocument(({ textDocument, contentChanges }) => {
    const doc = documentOf(textDocument.uri);
    if (!doc) return;
    let text = doc.text;
    for (const change of contentChanges) {
      if (!change.range) {
        text = change.text;
        continue;
      }
      const lines = new LineIndex(text);
      text = text.slice(0, lines.utf16OffsetAt(change.range.start)) + change.text + text.slice(lines.utf16OffsetAt(change.range.end));
    }
    doc.version = textDocument.version;
    setText(doc, text);
    references.update(textDocument.uri, text);
    publish(textDocument.uri);
  });

  connection.onDidCloseTextDocument(({ textDocument }) => {
    documents.delete(textDocument.uri);
    const p = filePathOf(textDocument.uri);
    let text = null;
    try {
      text = p ? fs.readFileSync(p, 'utf8') : null;
    } catch {
      text = null;
    }
    references.update(textDocument.uri, text);
    connection.sendDiagnostics({ uri: textDocument.uri, diagnostics: [] });
  });

  function onFilesChanged(changes) {
    if (!workspaceFolder) return;
    if (!ready || scanToken) {
      pendingChanges.push(...changes);
      return;
    }
    if (applyChanges(changes)) scan().catch((error) => connection.console.error(`quorvel: reading the workspace failed: ${error.message}`));
    else publishAll();
  }

  connection.onDidSaveTextDocument(({ textDocument }) => onFilesChanged([{ uri: textDocument.uri, type: FileChangeType.Changed }]));
  connection.onDidChangeWatchedFiles(({ changes }) => onFilesChanged(changes));

  connection.onDefinition(({ textDocument, position }) => {
    const target = targetAt(textDocument.uri, position);
    return target ? definitionsOf(target, textDocument.uri) : null;
  });

  connection.onReferences(({ textDocument, position, context }) => {
    const target = targetAt(textDocument.uri, position);
    if (!target) return null;
    const found = target.kind === 'rawfile' ? references.references('rawfile', target.name) : references.references(target.type, target.name);
    return [...(context?.includeDeclaration ? definitionsOf(target, textDocument.uri) : []), ...found];
  });

  connection.onHover(({ textDocument, position }) => {
    const target = targetAt(textDocument.uri, position);
    if (!target || !index) return null;
    const doc = documentOf(textDocument.uri);
    const ref = doc && referenceAt(doc, position);
    const range = ref ? { start: doc.lines.positionAtUtf16(ref.start), end: doc.lines.positionAtUtf16(ref.end) } : undefined;
    if (target.kind === 'rawfile') {
      const files = index.rawfiles(target.name);
      const lines = files.length === 0 ? ['No rawfile directory holds this file.'] : files.map((f) => `- ${f.module ?? 'AppScope'}: \`${f.path}\``);
      return { contents: { kind: MarkupKind.Markdown, value: [`**$rawfile('${target.name}')**`, '', ...lines].join('\n') }, range };
    }
    const entries = entriesFor(textDocument.uri, target.type, target.name);
    const title = `**app.${target.type}.${target.name}**  \`$${target.type}:${target.name}\``;
    const lines = entries.length === 0
      ? [ready ? 'Defined nowhere in this workspace.' : 'Not found yet: the workspace is still being read.']
      : entries.map((e) => `- \`${qualifierLabel(e)}\`: ${e.kind === 'string' ? JSON.stringify(e.value) : e.kind === 'file' ? `file ${e.value}` : e.value.replace(/\s+/g, ' ')}`);
    return { contents: { kind: MarkupKind.Markdown, value: [title, '', ...lines].join('\n') }, range };
  });

  connection.onCompletion(({ textDocument, position }) => {
    const doc = documentOf(textDocument.uri);
    if (!doc || !index) return null;
    const offset = doc.lines.utf16OffsetAt(position);
    const context = completionContext(doc.text, offset, doc.language);
    if (!context) return null;
    const range = { start: doc.lines.positionAtUtf16(context.start), end: position };
    const item = (label, newText, kind, detail) => ({ label, kind, detail, filterText: newText, textEdit: { range, newText } });
    if (context.kind === 'rawfile') return index.rawfileNames().map((f) => item(f, f, CompletionItemKind.File));
    if (context.kind === 'type') {
      const types = [...new Set([...index.types(), ...RESOURCE_TYPES])].sort();
      return types.map((t) => (context.form === 'json' ? item(`$${t}:`, `$${t}:`, CompletionItemKind.Module) : item(`app.${t}.`, `app.${t}.`, CompletionItemKind.Module)));
    }
    const project = index.projectOf(textDocument.uri);
    const own = project ? index.names(context.type, { project }) : [];
    return (own.length > 0 ? own : index.names(context.type)).map((name) => {
      const [first] = entriesFor(textDocument.uri, context.type, name);
      const detail = first ? (first.kind === 'string' ? first.value : first.kind === 'file' ? first.value : undefined) : undefined;
      return item(name, name, CompletionItemKind.Value, detail);
    });
  });

  connection.listen();
  return connection;
}

module.exports = { startServer, runInSlices };
