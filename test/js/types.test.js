'use strict';
// The TypeScript declarations: a host program using every method type-checks under --strict,
// each program with one fault fails at the line that holds it, and the declarations list
// exactly the classes, methods and kinds the loaded module has.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const ts = require('typescript');

const quorvel = require('../..');

const ROOT = path.join(__dirname, '..', '..');
const TYPES = path.join(ROOT, 'test', 'types');
const DECLARATIONS = path.join(ROOT, 'index.d.ts');
const TSC = require.resolve('typescript/bin/tsc');

// Type-checks the files (paths relative to the repository) and returns the exit status and
// the diagnostics as { file, line, code }.
function typecheck(files) {
  // The compiler loads no add-on; it runs without any sanitizer runtime the suite was given.
  const env = { ...process.env };
  for (const name of ['LD_PRELOAD', 'NODE_OPTIONS', 'ASAN_OPTIONS', 'UBSAN_OPTIONS']) delete env[name];
  const r = spawnSync(process.execPath, [
    TSC, '--noEmit', '--strict', '--pretty', 'false',
    '--target', 'es2022', '--module', 'node16', '--moduleResolution', 'node16',
    ...files,
  ], { cwd: ROOT, encoding: 'utf8', env, timeout: 300_000, killSignal: 'SIGKILL' });
  assert.equal(r.error, undefined);
  const diagnostics = [];
  for (const line of r.stdout.split('\n')) {
    const m = /^(.+?)\((\d+),\d+\): error (TS\d+):/.exec(line);
    if (m) diagnostics.push({ file: m[1].split(path.sep).join('/'), line: Number(m[2]), code: m[3] });
  }
  return { status: r.status, diagnostics, output: r.stdout + r.stderr };
}

test('a host program using every method, and one using quorvel/editor, type-check under --strict', () => {
  const r = typecheck(['test/types/valid.ts', 'test/types/editor-valid.ts']);
  assert.deepEqual(r.diagnostics, [], r.output);
  assert.equal(r.status, 0, r.output);
});

// Each invalid-*.ts marks its one faulty line with a comment "// error TSnnnn"; the compiler
// must report exactly that error there and nothing else in the file.
test('each faulty program fails with its error at the marked line', async (t) => {
  const files = fs.readdirSync(TYPES).filter((n) => /^invalid-.*\.ts$/.test(n)).sort();
  assert.ok(files.length > 0);
  const r = typecheck(files.map((n) => `test/types/${n}`));
  assert.notEqual(r.status, 0, r.output);
  for (const name of files) {
    await t.test(name, () => {
      const expected = [];
      fs.readFileSync(path.join(TYPES, name), 'utf8').split('\n').forEach((text, i) => {
        const m = /\/\/ error (TS\d+)\s*$/.exec(text);
        if (m) expected.push({ line: i + 1, code: m[1] });
      });
      assert.equal(expected.length, 1, `${name} marks one fault`);
      const found = r.diagnostics
        .filter((d) => d.file === `test/types/${name}`)
        .map(({ line, code }) => ({ line, code }));
      assert.deepEqual(found, expected, r.output);
    });
  }
});

// What index.d.ts declares, read with the compiler's parser: every exported class with its
// static and instance methods, and the properties of the exported QualifierType constant.
function declared() {
  const source = ts.createSourceFile(DECLARATIONS, fs.readFileSync(DECLARATIONS, 'utf8'), ts.ScriptTarget.ES2022, true);
  const classes = new Map();
  let qualifierType = null;
  const exported = (node) => (ts.getModifiers(node) ?? []).some((m) => m.kind === ts.SyntaxKind.ExportKeyword);
  const isStatic = (node) => (ts.getModifiers(node) ?? []).some((m) => m.kind === ts.SyntaxKind.StaticKeyword);
  for (const statement of source.statements) {
    if (!exported(statement)) continue;
    if (ts.isClassDeclaration(statement)) {
      const entry = { statics: [], methods: [], privateConstructor: false };
      for (const member of statement.members) {
        if (ts.isConstructorDeclaration(member)) {
          entry.privateConstructor = (ts.getModifiers(member) ?? []).some((m) => m.kind === ts.SyntaxKind.PrivateKeyword);
        } else if (ts.isMethodDeclaration(member)) {
          (isStatic(member) ? entry.statics : entry.methods).push(member.name.getText(source));
        }
      }
      classes.set(statement.name.text, entry);
    } else if (ts.isVariableStatement(statement)) {
      for (const decl of statement.declarationList.declarations) {
        if (decl.name.getText(source) !== 'QualifierType') continue;
        qualifierType = decl.type.members.map((m) => [m.name.getText(source), m.type.literal.text]);
      }
    }
  }
  return { classes, qualifierType };
}

test('the declarations match the loaded module', async (t) => {
  const { classes, qualifierType } = declared();
  const sorted = (list) => [...list].sort();

  await t.test('the same exports', () => {
    assert.deepEqual(sorted([...classes.keys(), 'QualifierType']), sorted(Object.keys(quorvel)));
  });

  for (const [name, entry] of classes) {
    await t.test(`${name}: static and instance methods, private constructor`, () => {
      const cls = quorvel[name];
      assert.equal(typeof cls, 'function');
      const statics = Object.getOwnPropertyNames(cls).filter((k) => !['length', 'name', 'arguments', 'caller', 'prototype'].includes(k));
      const methods = Object.getOwnPropertyNames(cls.prototype).filter((k) => k !== 'constructor');
      assert.deepEqual(sorted(entry.statics), sorted(statics), 'static methods');
      assert.deepEqual(sorted(entry.methods), sorted(methods), 'instance methods');
      assert.ok(entry.privateConstructor, 'the constructor is declared private');
    });
  }

  await t.test('QualifierType: the same kinds and values, in the same order', () => {
    assert.deepEqual(qualifierType, Object.entries(quorvel.QualifierType));
  });
});
