'use strict';
// Builds small directory trees in a temporary folder from a plain description, and the
// bits every project-model test needs around them (file URLs, profile texts, a guarded
// child process for calls that could block).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const url = require('node:url');
const { spawnSync } = require('node:child_process');
const { hostPath, nativePath } = require('./host-path');

const TESTDATA = path.join(__dirname, '..', '..', 'data');
const WORKSPACES = path.join(TESTDATA, 'workspaces');
const REPO = path.join(__dirname, '..', '..', '..');

let fifoState;
// Whether this machine can make FIFOs (mkfifo present and allowed in the temp folder).
function fifoSupported() {
  if (fifoState === undefined) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-fifo-'));
    const probe = path.join(dir, 'probe');
    const r = spawnSync('mkfifo', [probe]);
    fifoState = r.status === 0 && fs.lstatSync(probe, { throwIfNoEntry: false })?.isFIFO() === true;
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return fifoState;
}

let symlinkState;
// Whether this machine makes symbolic links (wine answers that it made one and makes none).
function symlinkSupported() {
  if (symlinkState === undefined) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-link-'));
    const probe = path.join(dir, 'probe');
    try {
      fs.symlinkSync('target', probe);
      symlinkState = fs.lstatSync(probe, { throwIfNoEntry: false })?.isSymbolicLink() === true;
    } catch {
      symlinkState = false;
    }
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return symlinkState;
}

function makeFifo(target) {
  const r = spawnSync('mkfifo', [target]);
  if (r.status !== 0) throw new Error(`mkfifo ${target} failed: ${r.stderr}`);
}

// Entry kinds of a description, keyed by a '/'-separated path relative to the root:
//   'text' or Buffer        a regular file with that content (parents made as needed)
//   { dir: true }           an empty directory
//   { symlink: 'target' }   a symbolic link whose text is 'target' (taken literally)
//   { fifo: true }          a named pipe
// Entries are made in key order, so a link may point at something made later.
function populate(root, description) {
  for (const [rel, value] of Object.entries(description)) {
    const target = path.join(root, ...rel.split('/'));
    fs.mkdirSync(path.dirname(target), { recursive: true });
    if (typeof value === 'string' || Buffer.isBuffer(value)) {
      fs.writeFileSync(target, value);
    } else if (value && value.dir) {
      fs.mkdirSync(target, { recursive: true });
    } else if (value && typeof value.symlink === 'string') {
      fs.symlinkSync(value.symlink, target);
    } else if (value && value.fifo) {
      makeFifo(target);
    } else {
      throw new Error(`unknown fixture entry for ${rel}`);
    }
  }
}

// A tree in a fresh temporary folder. The root is the real path, so the paths the module
// reports can be compared with `tree.path(...)` byte for byte; `tree.native(...)` is the
// same path for node:fs (they differ on Windows only).
function makeTree(description = {}) {
  const root = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-')));
  populate(root, description);
  return {
    root,
    path: (...parts) => hostPath(parts.length ? path.join(root, ...parts) : root),
    native: (...parts) => (parts.length ? path.join(root, ...parts) : root),
    url: (...parts) => fileUrl(parts.length ? path.join(root, ...parts) : root),
    add: (more) => populate(root, more),
    remove: () => fs.rmSync(root, { recursive: true, force: true }),
  };
}

// makeTree, removed when the test (or suite) `t` ends.
function useTree(t, description) {
  const tree = makeTree(description);
  t.after(() => tree.remove());
  return tree;
}

function fileUrl(dir) {
  return url.pathToFileURL(nativePath(dir)).href;
}

// Profile texts. Objects are written as JSON; a string is used as it is.
function text(value) {
  return typeof value === 'string' ? value : JSON.stringify(value, null, 2);
}

function projectProfile(modules = [], extra = {}) {
  return text({ app: {}, modules, ...extra });
}

function moduleProfile(targets = [{ name: 'default' }], extra = {}) {
  return text({ ...extra, targets });
}

// Runs `code` in a separate Node process with the add-on loaded as `quorvel` and the
// extra arguments in `args`. A call that blocks or never ends kills the child instead of
// hanging the whole test file. The child prints its result as JSON on the last line.
function runGuarded(code, args = [], timeoutMs = 20000) {
  const prelude = `const quorvel = require(${JSON.stringify(REPO)}); const args = ${JSON.stringify(args)};\n`;
  const r = spawnSync(process.execPath, ['-e', prelude + code], {
    encoding: 'utf8',
    timeout: timeoutMs,
    killSignal: 'SIGKILL',
    maxBuffer: 16 * 1024 * 1024,
  });
  const blocked = r.signal !== null || Boolean(r.error && r.error.code === 'ETIMEDOUT');
  const lines = (r.stdout || '').trim().split('\n');
  let result;
  try {
    result = JSON.parse(lines[lines.length - 1]);
  } catch {
    result = undefined;
  }
  return { blocked, status: r.status, stderr: r.stderr, result };
}

module.exports = {
  TESTDATA,
  WORKSPACES,
  fifoSupported,
  symlinkSupported,
  makeTree,
  useTree,
  fileUrl,
  projectProfile,
  moduleProfile,
  runGuarded,
};
