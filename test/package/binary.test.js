'use strict';
// The shipped binary needs the C runtime alone: the libraries it names, the symbols it
// exports and the glibc symbol versions it asks for, read with readelf and objdump.
// QUORVEL_BINARY_TARGET names a cross-built target to read instead of this machine's
// (scripts/test-cross.js sets it), read with that toolchain's binutils.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { REPO, HOST } = require('./helpers/consumer');
const { TOOLCHAINS } = require('../../scripts/build');

const TARGET = process.env.QUORVEL_BINARY_TARGET || HOST;
const PREBUILT = path.join(REPO, 'prebuilds', TARGET);
// A cross target's binutils carry its toolchain's triple as their prefix.
if (TARGET !== HOST && !TOOLCHAINS[TARGET]) throw new Error(`no toolchain known for ${TARGET}`);
const BINUTILS = TARGET === HOST ? '' : `${TOOLCHAINS[TARGET].replace(/\.cmake$/, '')}-`;
const BINUTILS_PACKAGE = { '': 'binutils', 'aarch64-linux-gnu-': 'binutils-aarch64-linux-gnu', 'x86_64-w64-mingw32-': 'binutils-mingw-w64-x86-64' };
// What a Windows binary may import: the system's own DLL and the C runtime. The Node-API
// functions come from the executable that loads it, bound at run time.
const WINDOWS_RUNTIME = new Set(['KERNEL32.dll', 'msvcrt.dll']);
const C_RUNTIME = new Set(['libc.so.6', 'libm.so.6', 'ld-linux-x86-64.so.2', 'ld-linux-aarch64.so.1']);
// The entry points Node-API looks up in a module.
const ENTRY_POINTS = ['napi_register_module_v1', 'node_api_module_get_api_version_v1'];
const OLDEST_GLIBC = [2, 28];

function tool(name, args) {
  const command = BINUTILS + name;
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  if (r.error) throw new Error(`${command} is needed for this test (Debian: apt-get install ${BINUTILS_PACKAGE[BINUTILS]}): ${r.error.message}`);
  assert.equal(r.status, 0, r.stderr);
  return r.stdout;
}

function binary() {
  const files = fs.existsSync(PREBUILT) ? fs.readdirSync(PREBUILT).filter((n) => n.endsWith('.node')) : [];
  assert.equal(files.length, 1, `expected one binary in ${PREBUILT} (run "npm run prebuild"): ${files}`);
  return path.join(PREBUILT, files[0]);
}

const skip = (process.platform !== 'linux' || !TARGET.startsWith('linux-')) && 'ELF binaries are built on Linux only';
const skipWindows = (process.platform !== 'linux' || TARGET !== 'win32-x64') && 'Windows binaries are read here only when cross-built';

test('it names only the C runtime and no search path', { skip }, (t) => {
  const dynamic = tool('readelf', ['-d', binary()]);
  const needed = [...dynamic.matchAll(/\(NEEDED\)\s+Shared library: \[(.+?)\]/g)].map((m) => m[1]);
  assert.ok(needed.includes('libc.so.6'), dynamic);
  t.diagnostic(`needed: ${needed.join(', ')}`);
  const offending = needed.filter((n) => !C_RUNTIME.has(n));
  assert.deepEqual(offending, [], `libraries other than the C runtime: ${offending.join(', ')}`);
  assert.doesNotMatch(dynamic, /\((RPATH|RUNPATH)\)/, 'a library search path is built in');
});

test('it exports the Node-API entry points and nothing else, and it is stripped', { skip }, () => {
  const file = binary();
  const exported = tool('objdump', ['-T', file]).split('\n')
    // Local entries (the section symbols some linkers put in the table) are no exports.
    .filter((line) => /^[0-9a-f]+ (?!l)/.test(line) && !line.includes('*UND*'))
    .map((line) => line.trim().split(/\s+/).pop());
  assert.deepEqual(exported.sort(), [...ENTRY_POINTS].sort(), `exported: ${exported.join(', ')}`);
  assert.doesNotMatch(tool('readelf', ['-S', '-W', file]), /\s\.symtab\s/, 'not stripped');
});

test(`it needs no glibc symbol version newer than ${OLDEST_GLIBC.join('.')} and no C++ runtime`, { skip }, (t) => {
  const symbols = [...tool('objdump', ['-T', binary()]).matchAll(/\((\w+?)_([\d.]+)\)\s+(\S+)$/gm)]
    .map(([, library, version, name]) => ({ library, version: version.split('.').map(Number), name }));
  const newer = (v) => v[0] > OLDEST_GLIBC[0] || (v[0] === OLDEST_GLIBC[0] && (v[1] ?? 0) > OLDEST_GLIBC[1]);
  const glibc = symbols.filter((s) => s.library === 'GLIBC');
  assert.ok(glibc.length > 0, 'no glibc symbol versions found');
  const versions = [...new Set(glibc.map((s) => s.version.join('.')))]
    .sort((a, b) => a.localeCompare(b, 'en', { numeric: true }));
  t.diagnostic(`glibc versions asked for: ${versions.join(', ')}`);
  const offending = glibc.filter((s) => newer(s.version)).map((s) => `${s.name}@GLIBC_${s.version.join('.')}`);
  assert.deepEqual(offending, [], `symbols newer than glibc ${OLDEST_GLIBC.join('.')}: ${offending.join(', ')}`);
  const runtime = symbols.filter((s) => /^(GLIBCXX|CXXABI|GCC)$/.test(s.library)).map((s) => `${s.name}@${s.library}_${s.version.join('.')}`);
  assert.deepEqual(runtime, [], `symbols of the shared C++ runtime or libgcc: ${runtime.join(', ')}`);
});

test('the Windows binary imports only the system and the C runtime, exports only the entry points, and is stripped', { skip: skipWindows }, (t) => {
  const file = binary();
  const headers = tool('objdump', ['-p', file]);
  const dlls = [...headers.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1]);
  t.diagnostic(`imports: ${dlls.join(', ')}`);
  assert.ok(dlls.includes('KERNEL32.dll'), headers);
  const offending = dlls.filter((n) => !WINDOWS_RUNTIME.has(n));
  assert.deepEqual(offending, [], `DLLs other than the system and the C runtime: ${offending.join(', ')}`);
  const table = headers.slice(headers.indexOf('[Ordinal/Name Pointer] Table'));
  const exported = [...table.matchAll(/^\s+\[\s*\d+\] (\S+)$/gm)].map((m) => m[1]);
  assert.deepEqual(exported.sort(), [...ENTRY_POINTS].sort(), `exported: ${exported.join(', ')}`);
  assert.doesNotMatch(tool('objdump', ['-h', file]), /\s\.debug_/, 'not stripped');
});
