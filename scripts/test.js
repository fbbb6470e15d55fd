'use strict';
// The whole test suite: the C++ unit tests (also under AddressSanitizer and UBSan) and the
// JavaScript tests of what a host sees.
const fs = require('node:fs');
const path = require('node:path');
const { build, run, root } = require('./build');

const buildDir = build({ tests: true });
run('ctest', ['--test-dir', buildDir, '--output-on-failure', '-j', '4']);

const asanDir = build({ sanitize: true, targets: ['quorvel_tests'] });
run('ctest', ['--test-dir', asanDir, '--output-on-failure', '-j', '4']);

const jsDir = path.join(root, 'test', 'js');
const files = fs
  .readdirSync(jsDir)
  .filter((name) => name.endsWith('.test.js'))
  .sort()
  .map((name) => path.join('test', 'js', name));
run(process.execPath, ['--expose-gc', '--test', ...files]);
