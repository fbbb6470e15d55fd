'use strict';
// Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a set time.
//   node scripts/fuzz.js                    every target, 60 s each
//   node scripts/fuzz.js --seconds 600      a longer run
//   node scripts/fuzz.js --parallel 3       at most 3 targets at once (default 4, at most 6)
//   node scripts/fuzz.js --only url,path    some targets
//   node scripts/fuzz.js --no-build         run what build-fuzz/ holds
// Seeds are generated afresh on every run from the test data in test/data and the C++ test tables
// into build-fuzz/seeds/<target>; what a fuzzer learns is kept in build-fuzz/corpus/<target>.
// Crashing inputs land in build-fuzz/artifacts/<target>/, logs in build-fuzz/logs/. Exits
// non-zero when any target crashed or could not run.
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');
const buildDir = path.join(root, 'build-fuzz');
const testdata = path.join(root, 'test', 'data');
const fuzzDir = path.join(root, 'fuzz');
const MAX_PARALLEL = 6;

// The targets are the files fuzz/<name>.cpp, as CMake builds them. What a target is given
// beyond the defaults: its dictionary, the longest input worth trying (longer seeds are cut),
// the seed sources, and the test tables whose string literals also seed it. A target not
// named here runs with fuzz/<name>.dict if there is one, inputs of up to DEFAULT_MAX_LEN
// bytes and no seeds.
const DEFAULT_MAX_LEN = 4096;
const SETTINGS = {
  json5_reader: {
    dict: 'json5.dict',
    maxLen: 16384,
    seeds: json5Seeds,
    table: ['json5_reader_test.cpp'],
  },
  url: { seeds: urlSeeds, table: ['url_test.cpp', 'uri_test.cpp'] },
  path: { seeds: pathSeeds, table: ['path_test.cpp'] },
  qualifier: {
    maxLen: 512,
    seeds: qualifierSeeds,
    table: ['qualifier_analysis_test.cpp', 'qualifier_predicates_test.cpp'],
  },
  element_references: {
    dict: 'element.dict',
    maxLen: 8192,
    seeds: elementSeeds,
    table: ['element_json_file_reference_test.cpp'],
  },
  strict_json_check: {
    dict: 'json5.dict',
    maxLen: 16384,
    seeds: function* strictJsonCheckSeeds() {
      yield* elementSeeds();
      yield* json5Seeds();
    },
    table: ['strict_json_check_test.cpp'],
  },
  strict_json_entries: {
    dict: 'element.dict',
    maxLen: 8192,
    seeds: strictJsonSeeds,
    table: ['strict_json_entries_test.cpp'],
  },
};

// Every target with its settings, by name; settings that name no target are an error, so
// that a renamed target does not quietly lose them.
function findTargets() {
  const names = fs.readdirSync(fuzzDir).filter((f) => f.endsWith('.cpp')).map((f) => f.slice(0, -4));
  for (const name of Object.keys(SETTINGS)) {
    if (!names.includes(name)) throw new Error(`scripts/fuzz.js has settings for ${name}, but no fuzz/${name}.cpp`);
  }
  const targets = {};
  for (const name of names.sort()) {
    const own = `${name}.dict`;
    targets[name] = {
      dict: fs.existsSync(path.join(fuzzDir, own)) ? own : null,
      maxLen: DEFAULT_MAX_LEN,
      seeds: () => [],
      table: [],
      ...SETTINGS[name],
    };
  }
  return targets;
}
// Set by main from findTargets.
let TARGETS;

function parseArgs(argv) {
  const options = { seconds: 60, parallel: 4, only: null, build: true };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${arg} needs a value`);
      return argv[++i];
    };
    if (arg === '--seconds') options.seconds = Number(value());
    else if (arg === '--parallel') options.parallel = Number(value());
    else if (arg === '--only') options.only = value().split(',').filter(Boolean);
    else if (arg === '--no-build') options.build = false;
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(options.seconds) || options.seconds < 1) {
    throw new Error('--seconds takes a positive whole number');
  }
  if (!Number.isInteger(options.parallel) || options.parallel < 1) {
    throw new Error('--parallel takes a positive whole number');
  }
  options.parallel = Math.min(options.parallel, MAX_PARALLEL);
  for (const name of options.only ?? []) {
    if (!TARGETS[name]) throw new Error(`unknown target ${name}`);
  }
  return options;
}

function findClang() {
  for (const [cc, cxx] of [
    [process.env.CC, process.env.CXX],
    ['clang-14', 'clang++-14'],
    ['clang', 'clang++'],
  ]) {
    if (!cc || !cxx) continue;
    const r = spawnSync(cxx, ['--version'], { encoding: 'utf8' });
    if (r.status === 0 && /clang/.test(r.stdout)) return { cc, cxx };
  }
  throw new Error('fuzzing needs clang and clang++ (set CC and CXX, or install clang-14)');
}

function run(command, args, env) {
  const r = spawnSync(command, args, { cwd: root, stdio: 'inherit', env });
  if (r.error) throw r.error;
  if (r.status !== 0) process.exit(r.status ?? 1);
}

function build(names) {
  const { cc, cxx } = findClang();
  // -O1 -g without NDEBUG: fast enough, readable stacks, and any assertions stay on.
  run('cmake', [
    '-S', '.', '-B', buildDir,
    `-DCMAKE_C_COMPILER=${cc}`, `-DCMAKE_CXX_COMPILER=${cxx}`,
    '-DCMAKE_BUILD_TYPE=RelWithDebInfo',
    '-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g', '-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g',
    '-DQUORVEL_FUZZ=ON', '-DQUORVEL_TESTS=OFF', '-DQUORVEL_SANITIZE=OFF',
  ]);
  const jobs = String(Math.max(1, Math.min(8, os.availableParallelism?.() ?? os.cpus().length)));
  run('nice', ['-n', '10', 'cmake', '--build', buildDir, '-j', jobs,
    ...names.flatMap((n) => ['--target', `fuzz_${n}`])]);
}

// ---- seeds ----

// Every file and directory below `dir` (dir itself last), links not followed.
function listTree(dir, out = []) {
  let entries;
  try {
    entries = fs.readdirSync(dir, { withFileTypes: true });
  } catch {
    return out;
  }
  for (const entry of entries) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) listTree(full, out);
    else if (entry.isFile()) out.push({ full, name: entry.name, isDir: false });
  }
  out.push({ full: dir, name: path.basename(dir), isDir: true });
  return out;
}

function readJson(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch {
    return null;
  }
}

const workspaces = path.join(testdata, 'workspaces');

function workspaceFiles(test) {
  return listTree(workspaces).filter((e) => !e.isDir && test(e.full, e.name)).map((e) => e.full);
}

function* json5Seeds() {
  for (const e of listTree(path.join(testdata, 'json5-tests'))) {
    if (!e.isDir && !/^(LICENSE|README|SOURCE)\.md$/.test(e.name)) yield fs.readFileSync(e.full);
  }
  for (const file of workspaceFiles((_, name) => name.endsWith('.json5'))) {
    yield fs.readFileSync(file);
  }
}

function* urlSeeds() {
  const tests = readJson(path.join(testdata, 'url', 'urltestdata.json')) ?? [];
  for (const t of tests) {
    if (!t || typeof t !== 'object' || typeof t.input !== 'string') continue;
    yield Buffer.from(t.input, 'utf8');
    if (typeof t.base === 'string') yield Buffer.from(`${t.input}\0${t.base}`, 'utf8');
  }
  const ascii = readJson(path.join(testdata, 'url', 'toascii.json')) ?? [];
  for (const t of ascii) {
    if (!t || typeof t !== 'object' || typeof t.input !== 'string') continue;
    yield Buffer.from(`https://${t.input}/x`, 'utf8');
    yield Buffer.from(`file://${t.input}/x`, 'utf8');
  }
  // File-system paths and their file URLs, as the workspace classes make them; a sample.
  const entries = listTree(workspaces);
  for (let i = 0; i < entries.length; i += 7) {
    const rel = path.relative(path.dirname(workspaces), entries[i].full);
    yield Buffer.from(`/${rel}`);
    yield Buffer.from(`file:///${encodeURI(rel)}`);
  }
}

function* pathSeeds() {
  const dirs = listTree(workspaces).filter((e) => e.isDir)
    .map((e) => path.relative(path.dirname(workspaces), e.full));
  for (let i = 0; i < dirs.length; i += 5) {
    yield Buffer.from(`/${dirs[i]}`);
    yield Buffer.from(dirs[i]);
  }
  // Base and name as the module and product classes join them.
  for (const file of workspaceFiles((_, name) => name === 'build-profile.json5')) {
    const text = fs.readFileSync(file, 'utf8');
    for (const m of text.matchAll(/"srcPath"\s*:\s*"([^"]*)"/g)) {
      yield Buffer.from(`${path.dirname(file)}\0${m[1]}`);
    }
  }
}

function* qualifierSeeds() {
  const names = new Set();
  for (const e of listTree(workspaces)) {
    if (e.isDir && path.basename(path.dirname(e.full)) === 'resources') names.add(e.name);
  }
  for (const name of names) yield Buffer.from(name);
}

function* elementSeeds() {
  for (const file of workspaceFiles((full, name) =>
    name.endsWith('.json') && path.basename(path.dirname(full)) === 'element')) {
    yield fs.readFileSync(file);
  }
}

// The element files, and choice streams for the target's generator (a first byte of 0xFF).
function* strictJsonSeeds() {
  yield* elementSeeds();
  let state = 22;
  for (let n = 0; n < 256; n++) {
    const bytes = [0xff];
    for (let i = 0; i < 64 + n * 8; i++) {
      state = (state * 1103515245 + 12345) >>> 0;
      bytes.push(state >>> 24);
    }
    yield Buffer.from(bytes);
  }
}

const SIMPLE_ESCAPES = {
  n: 10, t: 9, r: 13, v: 11, f: 12, a: 7, b: 8, '\\': 92, '"': 34, "'": 39, '?': 63,
};

// The string literals of a C++ test file, unescaped; raw strings included.
function* cppStringLiterals(file) {
  let source;
  try {
    source = fs.readFileSync(file, 'utf8');
  } catch {
    return;
  }
  const literal = /R"([^(\s]{0,16})\(([\s\S]*?)\)\1"|"((?:[^"\\\n]|\\.)*)"/g;
  for (const m of source.matchAll(literal)) {
    if (m[2] !== undefined) {
      yield Buffer.from(m[2], 'utf8');
      continue;
    }
    const bytes = [];
    const s = m[3];
    for (let i = 0; i < s.length; i++) {
      if (s[i] !== '\\') {
        bytes.push(...Buffer.from(s[i], 'utf8'));
        continue;
      }
      const c = s[++i];
      if (c in SIMPLE_ESCAPES) bytes.push(SIMPLE_ESCAPES[c]);
      else if (c === 'x') {
        const hex = /^[0-9a-fA-F]{0,2}/.exec(s.slice(i + 1))[0] || '0';
        bytes.push(parseInt(hex, 16));
        i += hex.length;
      } else if (/[0-7]/.test(c)) {
        const oct = /^[0-7]{1,3}/.exec(s.slice(i))[0];
        bytes.push(parseInt(oct, 8) & 0xff);
        i += oct.length - 1;
      } else if (c === 'u' || c === 'U') {
        const n = c === 'u' ? 4 : 8;
        const code = parseInt(s.slice(i + 1, i + 1 + n), 16);
        if (code <= 0x10ffff) bytes.push(...Buffer.from(String.fromCodePoint(code), 'utf8'));
        i += n;
      } else {
        bytes.push(...Buffer.from(c, 'utf8'));
      }
    }
    yield Buffer.from(bytes);
  }
}

function writeSeeds(name) {
  const dir = path.join(buildDir, 'seeds', name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const target = TARGETS[name];
  const tables = target.table.map((t) => cppStringLiterals(path.join(root, 'test', 'cpp', t)));
  const sources = [target.seeds(), ...tables];
  let count = 0;
  for (const source of sources) {
    for (const seed of source) {
      const hash = crypto.createHash('sha1').update(seed).digest('hex');
      fs.writeFileSync(path.join(dir, hash), seed);
      count++;
    }
  }
  return { dir, count };
}

// ---- running ----

function fuzzOne(name, seconds) {
  const exe = path.join(buildDir, `fuzz_${name}`);
  const corpus = path.join(buildDir, 'corpus', name);
  const artifacts = path.join(buildDir, 'artifacts', name);
  const logs = path.join(buildDir, 'logs');
  for (const d of [corpus, artifacts, logs]) fs.mkdirSync(d, { recursive: true });
  const { dir: seeds, count } = writeSeeds(name);
  const isFinding = (f) => /^(crash|leak|timeout|oom|slow-unit)-/.test(f);
  const before = new Set(fs.readdirSync(artifacts).filter(isFinding));
  const args = [
    '-n', '10', exe,
    `-max_total_time=${seconds}`,
    '-timeout=10',
    '-rss_limit_mb=2048',
    `-max_len=${TARGETS[name].maxLen}`,
    '-print_final_stats=1',
    `-artifact_prefix=${artifacts}${path.sep}`,
  ];
  const dict = TARGETS[name].dict;
  if (dict) args.push(`-dict=${path.join(fuzzDir, dict)}`);
  args.push(corpus, seeds);
  const logFile = path.join(logs, `${name}.log`);
  const log = fs.openSync(logFile, 'w');
  console.log(`fuzz_${name}: ${count} seeds, ${seconds} s, log ${path.relative(root, logFile)}`);
  return new Promise((resolve) => {
    const child = spawn('nice', args, { cwd: buildDir, stdio: ['ignore', log, log] });
    child.on('error', (error) => resolve({ name, code: -1, error }));
    child.on('close', (code, signal) => {
      fs.closeSync(log);
      const text = fs.readFileSync(logFile, 'utf8');
      const units = /stat::number_of_executed_units:\s*(\d+)/.exec(text);
      const done = /Done (\d+) runs in (\d+) second/.exec(text);
      const crashes = fs.readdirSync(artifacts).filter((f) => isFinding(f) && !before.has(f));
      const executions = units ? Number(units[1]) : done ? Number(done[1]) : null;
      resolve({ name, code: code ?? signal, executions, crashes, artifacts });
    });
  });
}

async function main() {
  TARGETS = findTargets();
  const options = parseArgs(process.argv.slice(2));
  const names = options.only ?? Object.keys(TARGETS);
  if (options.build) build(names);
  const queue = [...names];
  const results = [];
  const worker = async () => {
    while (queue.length > 0) results.push(await fuzzOne(queue.shift(), options.seconds));
  };
  await Promise.all(Array.from({ length: Math.min(options.parallel, names.length) }, worker));
  let failed = false;
  console.log('\ntarget                  exit  executions  new artifacts');
  for (const r of results.sort((a, b) => a.name.localeCompare(b.name))) {
    const bad = r.code !== 0 || (r.crashes ?? []).length > 0;
    failed ||= bad;
    const found = (r.crashes ?? []).map((c) => path.join(path.relative(root, r.artifacts), c));
    const executions = String(r.executions ?? '?').padStart(10);
    const exit = String(r.code).padStart(4);
    console.log(`${r.name.padEnd(22)}  ${exit}  ${executions}  ${found.join(' ')}`);
    if (r.error) console.log(`  ${r.error.message}`);
  }
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(error.message);
  process.exit(2);
});
