'use strict';
// The sources keep to their layers: only src/platform/ includes the operating system's headers
// (so that the rest builds unchanged for Linux, macOS and Windows), and only src/binding/
// includes Node-API's.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const root = path.join(__dirname, '..', '..');
const src = path.join(root, 'src');

// What a file may include with <...> outside src/platform/: the C++ library's headers (no
// extension), the C library's few freestanding ones, the compiler's vector intrinsics (the same
// on every system of a processor), tree-sitter's, and headers that only one layer or file may use.
const CXX_LIBRARY = /^c?[a-z_]+$/;
const C_LIBRARY = new Set(['stddef.h', 'stdint.h', 'stdbool.h']);
const INTRINSICS = new Set(['emmintrin.h']);
const LIBRARIES = new Set(['tree_sitter/api.h']);
const ONLY_IN = {
  'node_api.h': /^src\/binding\//,
  'js_native_api.h': /^src\/binding\//,
  // The compiler's, included only when the sanitizer is on.
  'sanitizer/asan_interface.h': /^src\/utils\/sanitizer\.h$/,
  // tree-sitter's private headers, for the one file that reads the tree's records.
  'language.h': /^src\/utils\/tree_sitter\/node_children\.cpp$/,
  'subtree.h': /^src\/utils\/tree_sitter\/node_children\.cpp$/,
};

function sourcesBelow(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) sourcesBelow(full, out);
    else if (/\.(c|cpp|h)$/.test(entry.name)) out.push(full);
  }
  return out;
}

function allowed(header, file) {
  if (Object.hasOwn(ONLY_IN, header)) return ONLY_IN[header].test(file);
  return CXX_LIBRARY.test(header) || C_LIBRARY.has(header) || INTRINSICS.has(header) || LIBRARIES.has(header);
}

test('only src/platform/ includes system headers, only src/binding/ Node-API', () => {
  const misplaced = [];
  let files = 0;
  for (const full of sourcesBelow(src)) {
    const file = path.relative(root, full).split(path.sep).join('/');
    if (file.startsWith('src/platform/')) continue;
    files += 1;
    const text = fs.readFileSync(full, 'utf8');
    for (const [, header] of text.matchAll(/^\s*#\s*include\s*<([^>]+)>/gm)) {
      if (!allowed(header, file)) misplaced.push(`${file}: <${header}>`);
    }
  }
  assert.ok(files > 50, `the sources were found (${files} files)`);
  assert.deepEqual(misplaced, []);
});

test('the check finds what it is for', () => {
  const cases = [
    ['unistd.h', 'src/utils/fs/file_system.cpp', false],
    ['sys/stat.h', 'src/project/workspace_walk.cpp', false],
    ['windows.h', 'src/utils/fs/file_system.cpp', false],
    ['node_api.h', 'src/project/project.cpp', false],
    ['node_api.h', 'src/binding/module.cpp', true],
    ['string_view', 'src/project/project.cpp', true],
    ['cstdint', 'src/utils/utf8.h', true],
    ['emmintrin.h', 'src/utils/json/json5_parser.h', true],
    ['subtree.h', 'src/utils/tree_sitter/node_children.cpp', true],
    ['subtree.h', 'src/references/element_json_file_reference.cpp', false],
  ];
  for (const [header, file, expected] of cases) {
    assert.equal(allowed(header, file), expected, `<${header}> in ${file}`);
  }
});
