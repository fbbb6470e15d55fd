'use strict';
// Loads one of the add-on's own scripts (src/binding/js) alone in a fresh vm context, as the
// add-on compiles it in its own: the file's completion value is the function that takes the
// script's native half, which a test then fakes.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const SCRIPTS = path.join(__dirname, '..', '..', '..', 'src', 'binding', 'js');

// The function that `name`.js evaluates to in `context`.
function loadScript(name, context) {
  const file = path.join(SCRIPTS, `${name}.js`);
  return vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
}

// A fresh context; `prelude` runs in it first (code that changes its built-ins, say).
function freshContext(prelude = '') {
  const context = vm.createContext();
  vm.runInContext(prelude, context);
  return context;
}

module.exports = { loadScript, freshContext, SCRIPTS };
