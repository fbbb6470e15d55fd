'use strict';
// Loads one of the add-on's own scripts (src/binding/js) alone in a fresh vm context, as the
// add-on compiles it in its own: the file's completion value is the function that takes the
// script's native half, which a test then fakes.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const ROOT = path.join(__dirname, '..', '..', '..');
const SCRIPTS = path.join(ROOT, 'src', 'binding', 'js');

// The text the build under test embeds for `name`.js, its repeated blocks written out by
// cmake/embed_script.cmake, which the build leaves beside the header it generates.
function expandedText(name) {
  const build = path.join(ROOT, process.env.QUORVEL_TEST_BUILD || 'build');
  return fs.readFileSync(path.join(build, 'generated', 'binding', 'js', `${name}.js`), 'utf8');
}

// The function that `name`.js evaluates to in `context`: of the file as it stands, or with
// `expanded`, of the text the build embeds.
function loadScript(name, context, { expanded = false } = {}) {
  const file = path.join(SCRIPTS, `${name}.js`);
  const text = expanded ? expandedText(name) : fs.readFileSync(file, 'utf8');
  return vm.runInContext(text, context, { filename: file });
}

// A fresh context; `prelude` runs in it first (code that changes its built-ins, say).
function freshContext(prelude = '') {
  const context = vm.createContext();
  vm.runInContext(prelude, context);
  return context;
}

module.exports = { loadScript, freshContext };
