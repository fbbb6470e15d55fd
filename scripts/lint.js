'use strict';
// Checks the form of the sources: ESLint over the JavaScript, clang-format over the C and C++.
// Changes nothing; exits non-zero when either finds something.
//   node scripts/lint.js
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { ESLint } = require('eslint');

const root = path.join(__dirname, '..');
// The version whose output the sources follow; others break lines differently.
const CLANG_FORMAT_MAJOR = 14;
const C_SOURCE = /\.(c|cc|cpp|h|hpp)$/;
const NOT_OURS = new Set(['node_modules', 'data']);

function sourcesBelow(dir, out = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    if (NOT_OURS.has(entry.name) || entry.name.startsWith('build')) continue;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) sourcesBelow(full, out);
    else if (entry.isFile() && C_SOURCE.test(entry.name)) out.push(full);
  }
  return out;
}

function clangFormat() {
  for (const command of [`clang-format-${CLANG_FORMAT_MAJOR}`, 'clang-format']) {
    const r = spawnSync(command, ['--version'], { encoding: 'utf8' });
    const major = /version (\d+)\./.exec(r.stdout ?? '');
    if (r.status === 0 && major && Number(major[1]) === CLANG_FORMAT_MAJOR) return command;
  }
  return null;
}

function run(command, args) {
  const r = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (r.error) throw r.error;
  return r.status === 0;
}

async function eslint() {
  const linter = new ESLint({ cwd: root });
  const results = await linter.lintFiles(['.']);
  const text = (await linter.loadFormatter('stylish')).format(results);
  if (text) console.error(text);
  return results.every((r) => r.errorCount === 0 && r.warningCount === 0);
}

function formatting() {
  const formatter = clangFormat();
  if (formatter === null) {
    console.error(`lint: needs clang-format ${CLANG_FORMAT_MAJOR} (Debian's clang-format-${CLANG_FORMAT_MAJOR})`);
    return false;
  }
  const files = ['src', 'test', 'bench', 'fuzz'].flatMap((dir) => sourcesBelow(path.join(root, dir)));
  if (run(formatter, ['--dry-run', '--Werror', ...files.map((f) => path.relative(root, f))])) return true;
  console.error(`lint: ${formatter} -i FILE formats a file as the check wants`);
  return false;
}

eslint().then((linted) => {
  const formatted = formatting();
  process.exit(linted && formatted ? 0 : 1);
}, (error) => {
  console.error(error);
  process.exit(2);
});
