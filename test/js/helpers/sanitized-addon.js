'use strict';
// Preloaded with `node --require` (scripts/test.js passes it through NODE_OPTIONS, so every
// child process gets it too): every add-on that would load from build/ loads from
// build-asan/ instead, the same targets built with AddressSanitizer and UBSan. A missing
// sanitizer build fails the load rather than quietly testing the plain one.
const fs = require('node:fs');
const path = require('node:path');

const repo = path.join(__dirname, '..', '..', '..');
const plain = path.join(repo, 'build') + path.sep;
const sanitized = path.join(repo, 'build-asan') + path.sep;

const dlopen = process.dlopen;
process.dlopen = function dlopenSanitized(module, filename, ...rest) {
  let target = filename;
  if (typeof filename === 'string' && path.resolve(filename).startsWith(plain)) {
    target = sanitized + path.resolve(filename).slice(plain.length);
    if (!fs.existsSync(target)) throw new Error(`no sanitizer build of ${filename} (${target})`);
  }
  return dlopen.call(this, module, target, ...rest);
};
