'use strict';
// Preloaded with `node --require` (the runner passes it through NODE_OPTIONS, so every child
// process gets it too) when the JavaScript tests run against another build than build/:
// every add-on that would load from build/ loads from the folder that QUORVEL_TEST_BUILD
// names instead (build-asan, build-posix, build-win32-x64, build-linux-arm64). A missing
// add-on there fails the load rather than quietly testing the plain one.
//
// Under an emulator, QUORVEL_TEST_EXEC_PATH names a script that starts this same node there:
// tests that start a child node do so through process.execPath.
const fs = require('node:fs');
const path = require('node:path');

const repo = path.join(__dirname, '..', '..', '..');
const plain = path.join(repo, 'build') + path.sep;
const other = path.join(repo, process.env.QUORVEL_TEST_BUILD) + path.sep;

// Windows hands the loader namespaced paths (\\?\C:\...).
function resolved(filename) {
  return path.resolve(filename.startsWith('\\\\?\\') ? filename.slice(4) : filename);
}

const dlopen = process.dlopen;
process.dlopen = function dlopenOther(module, filename, ...rest) {
  let target = filename;
  if (typeof filename === 'string' && resolved(filename).startsWith(plain)) {
    target = other + resolved(filename).slice(plain.length);
    if (!fs.existsSync(target)) throw new Error(`no ${other} build of ${filename} (${target})`);
  }
  return dlopen.call(this, module, target, ...rest);
};

if (process.env.QUORVEL_TEST_EXEC_PATH) process.execPath = process.env.QUORVEL_TEST_EXEC_PATH;
