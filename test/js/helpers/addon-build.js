'use strict';
// Preloaded with `node --require` (the runner passes it through NODE_OPTIONS, so every child
// process gets it too) when the JavaScript tests run against another build than build/:
// every add-on that would load from build/ loads from the folder that QUORVEL_TEST_BUILD
// names instead (build-asan, build-posix, build-win32-x64, build-linux-arm64), whether or not
// build/ holds one too. A missing add-on there fails the load rather than quietly testing the
// plain one.
//
// Under an emulator, QUORVEL_TEST_EXEC_PATH names a script that starts this same node there:
// tests that start a child node do so through process.execPath.
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');

const repo = path.join(__dirname, '..', '..', '..');
const plain = path.join(repo, 'build') + path.sep;
const other = path.join(repo, process.env.QUORVEL_TEST_BUILD) + path.sep;

// Windows hands the loader namespaced paths (\\?\C:\...).
function resolved(filename) {
  return path.resolve(filename.startsWith('\\\\?\\') ? filename.slice(4) : filename);
}

// The other build's add-on for an add-on path under build/; null for any other path.
function redirected(filename) {
  if (typeof filename !== 'string' || !filename.endsWith('.node')) return null;
  const full = resolved(filename);
  return full.startsWith(plain) ? other + full.slice(plain.length) : null;
}

function existing(target, filename) {
  if (!fs.existsSync(target)) throw new Error(`no ${other} build of ${filename} (${target})`);
  return target;
}

// index.js asks whether build/quorvel.node exists before it loads it.
const existsSync = fs.existsSync;
fs.existsSync = function existsSyncOther(file, ...rest) {
  return existsSync.call(this, redirected(file) ?? file, ...rest);
};

// require('.../build/x.node'), relative or absolute, resolves into the other build.
const resolveFilename = Module._resolveFilename;
Module._resolveFilename = function resolveFilenameOther(request, parent, ...rest) {
  const absolute = typeof request === 'string' && /^\.\.?[\\/]/.test(request) && parent?.filename
    ? path.resolve(path.dirname(parent.filename), request)
    : request;
  const target = path.isAbsolute(absolute ?? '') ? redirected(absolute) : null;
  if (target) return existing(target, request);
  return resolveFilename.call(this, request, parent, ...rest);
};

const dlopen = process.dlopen;
process.dlopen = function dlopenOther(module, filename, ...rest) {
  const target = redirected(filename);
  return dlopen.call(this, module, target ? existing(target, filename) : filename, ...rest);
};

if (process.env.QUORVEL_TEST_EXEC_PATH) process.execPath = process.env.QUORVEL_TEST_EXEC_PATH;

// Wine's CreateProcess now and then fails at once with an error libuv cannot name (UNKNOWN),
// seen once in a full run on two cores, for a child that loads no add-on; one more try then.
if (process.env.QUORVEL_TEST_EMULATOR === 'wine') {
  const childProcess = require('node:child_process');
  const spawnSync = childProcess.spawnSync;
  childProcess.spawnSync = function spawnSyncAgain(...args) {
    const result = spawnSync.apply(this, args);
    return result.error?.code === 'UNKNOWN' ? spawnSync.apply(this, args) : result;
  };
}
