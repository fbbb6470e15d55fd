'use strict';
// Runs every benchmark against its peer and prints one table; writes it as JSON too.
//
//   node bench/run.js [--out FILE] [--only WORD[,WORD...]] [--inputs DIR]
//
//   --out     where the JSON goes (default bench/results.json)
//   --only    run only the measures whose key contains one of the words
//   --inputs  generate the inputs in DIR and keep them (a later run with the same DIR reuses
//             them); by default they go to a temporary folder that is removed afterwards
//
// Every figure is a ratio of medians taken in one run on one input, the two sides
// interleaved round by round, because other work on the machine makes absolute times noisy.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');

const quorvel = require('..');
const JSON5 = require('json5');
const { fdir } = require('fdir');
const inputs = require('./inputs');
const { tablesFrom, makeAnalyzer } = require('./qualifier');

const root = path.join(__dirname, '..');

function options() {
  const args = process.argv.slice(2);
  const value = (name) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : undefined;
  };
  return {
    out: value('--out') ?? path.join(__dirname, 'results.json'),
    only: value('--only')?.split(',') ?? null,
    inputs: value('--inputs') ?? null,
  };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function timeOnce(fn) {
  const start = process.hrtime.bigint();
  const result = fn();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (result === undefined) throw new Error('a timed function must return its result');
  return ms;
}

// Collects the garbage of earlier runs on both sides before the next is timed. The engine
// frees a dead JavaScript value at once, but the native record behind a dead object of the
// add-on only when its finalizer runs, which Node-API does from an immediate: the event loop
// must turn once, as it does between the calls of any host.
async function settle() {
  if (!global.gc) return;
  global.gc();
  await new Promise((resolve) => setImmediate(resolve));
  global.gc();
}

// Times each side `rounds` times after one warm-up run of each, rotating which side goes first
// in each round; gives the median milliseconds per side. A side in `selfTimed` measures
// itself (a spawned C++ benchmark, whose start-up is not the peer's time) and returns an
// object of milliseconds per name; the timed sides and its names go in the result together.
async function interleaved(rounds, sides, selfTimed = {}) {
  const names = [...Object.keys(sides), ...Object.keys(selfTimed)];
  const times = {};
  const record = (n, ms) => (times[n] ??= []).push(ms);
  for (const n of Object.keys(sides)) sides[n]();
  for (let r = 0; r < rounds; ++r) {
    for (let k = 0; k < names.length; ++k) {
      const n = names[(r + k) % names.length];
      await settle();
      if (n in sides) {
        record(n, timeOnce(sides[n]));
      } else {
        for (const [name, ms] of Object.entries(selfTimed[n]())) record(name, ms);
      }
    }
  }
  return Object.fromEntries(Object.keys(times).map((n) => [n, median(times[n])]));
}

// --- C++ benchmarks ----------------------------------------------------------------------

function benchExecutable(name) {
  const dir = path.join(root, 'build-bench');
  const exe = path.join(dir, name);
  const run = (cmd, args) => {
    const r = spawnSync(cmd, args, { cwd: root, stdio: ['ignore', 'ignore', 'inherit'] });
    if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')} failed`);
  };
  if (!fs.existsSync(path.join(dir, 'CMakeCache.txt'))) {
    run('cmake', ['-S', '.', '-B', dir, '-DQUORVEL_BENCH=ON', '-DCMAKE_BUILD_TYPE=Release']);
  }
  // Always through the build tool, so that an executable older than the sources is rebuilt.
  run('cmake', ['--build', dir, '-j', '4', '--target', name]);
  return exe;
}

// Runs a Google Benchmark executable and gives the median real time in ms of each benchmark.
function googleBenchmark(name, args, { repetitions = 5 } = {}) {
  const exe = benchExecutable(name);
  // Repetitions of the benchmarks in one run are interleaved in random order, as the
  // JavaScript sides are, so that a noisy stretch does not fall on one side only.
  const r = spawnSync(exe, ['--benchmark_format=json', `--benchmark_repetitions=${repetitions}`,
    '--benchmark_enable_random_interleaving=true', '--benchmark_report_aggregates_only=true', ...args],
  { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`${name} failed: ${r.stderr}`);
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
  const out = {};
  for (const b of JSON.parse(r.stdout).benchmarks) {
    // One repetition reports the run itself, more report aggregates.
    if (b.aggregate_name !== (repetitions > 1 ? 'median' : undefined)) continue;
    if (b.error_occurred) throw new Error(`${name} ${b.run_name}: ${b.error_message}`);
    out[b.run_name.split('/')[0]] = b.real_time * scale[b.time_unit];
  }
  return out;
}

// --- the measures ------------------------------------------------------------------------

function fileUrl(p) {
  return pathToFileURL(p).href;
}

const isProjectProfile = (v) => v !== null && typeof v === 'object' && !Array.isArray(v)
  && v.app !== null && typeof v.app === 'object' && !Array.isArray(v.app) && Array.isArray(v.modules);

async function walkMeasures(work) {
  const tree = path.join(work, 'workspace');
  const marker = path.join(tree, '.complete');
  let counts;
  if (fs.existsSync(marker)) {
    counts = JSON.parse(fs.readFileSync(marker, 'utf8'));
  } else {
    fs.rmSync(tree, { recursive: true, force: true });
    counts = inputs.buildWorkspace(tree);
    fs.writeFileSync(marker, JSON.stringify(counts)); // a dot file: the walk never lists it
  }
  const detector = quorvel.ProjectDetector.create(fileUrl(tree));
  const excluded = (name) => name === 'node_modules' || name === 'oh_modules' || name.startsWith('.');
  const findArgs = [tree, '(', '-name', 'node_modules', '-o', '-name', 'oh_modules', '-o', '-name', '.*', ')',
    '-prune', '-o', '-print'];
  let expected = -1;
  const t = await interleaved(5, {
    quorvel: () => {
      const projects = quorvel.Project.findAll(detector);
      if (expected >= 0 && projects.length !== expected) throw new Error('project count differs');
      return projects;
    },
    find: () => {
      const r = spawnSync('find', findArgs, { stdio: 'ignore' });
      if (r.status !== 0) throw new Error('find failed');
      return r;
    },
    fdir: () => {
      const entries = new fdir().withFullPaths()
        .exclude((dirName) => excluded(dirName))
        .filter((p) => !path.basename(p).startsWith('.'))
        .crawl(tree).sync();
      const projects = [];
      for (const p of entries) {
        if (!p.endsWith('/build-profile.json5')) continue;
        try {
          const value = JSON5.parse(fs.readFileSync(p, 'utf8'));
          if (isProjectProfile(value)) projects.push(value);
        } catch {
          // not a profile
        }
      }
      expected = projects.length;
      return projects;
    },
  });
  const name = `Project.findAll, ${counts.listed} listed entries (${counts.excluded} excluded)`;
  const rows = [
    { key: 'walk-find', measure: name, peer: 'find, same prunes, spawned', quorvel: t.quorvel, peerTime: t.find, goal: 0.33 },
    { key: 'walk-fdir', measure: name, peer: 'fdir sync crawl + json5 per profile', quorvel: t.quorvel, peerTime: t.fdir, goal: 0.33 },
  ];
  const c = googleBenchmark('walk_bench', [tree], { repetitions: 3 });
  rows.push({ key: 'walk-cpp', measure: 'C++ workspace walk alone (same tree)', peer: 'find, same prunes, spawned',
    quorvel: c.BM_WorkspaceWalk, peerTime: c.BM_FindPruned, goal: null });
  return rows;
}

async function json5ReaderMeasures(work) {
  const profile = path.join(work, 'profile.json5');
  const big = path.join(work, 'big.json5');
  fs.writeFileSync(profile, inputs.PROFILE);
  fs.writeFileSync(big, inputs.bigJson5Document(5_000_000));
  const profileText = fs.readFileSync(profile, 'utf8');
  const bigText = fs.readFileSync(big, 'utf8');
  const node = async () => ({
    profile: (await interleaved(15, { p: () => { for (let i = 0; i < 200; ++i) JSON5.parse(profileText); return 0; } })).p / 200,
    big: (await interleaved(5, { p: () => JSON5.parse(bigText) })).p,
  });
  const before = await node();
  const c = googleBenchmark('json5_bench', [profile, big]);
  const after = await node();
  const kb = (Buffer.byteLength(profileText) / 1024).toFixed(1);
  const mb = (Buffer.byteLength(bigText) / 1e6).toFixed(1);
  return [
    { key: 'json5-small', measure: `C++ JSON5 reader, ${kb} KB profile`, peer: 'json5 parse in Node', quorvel: c.buildProfile,
      peerTime: median([before.profile, after.profile]), goal: 0.05 },
    { key: 'json5-big', measure: `C++ JSON5 reader, ${mb} MB document`, peer: 'json5 parse in Node', quorvel: c.bigDocumentParse,
      peerTime: median([before.big, after.big]), goal: 0.05 },
  ];
}

async function profileMeasures(work) {
  const dir = path.join(work, 'projects');
  const count = 2000;
  const dirs = [];
  for (let i = 0; i < count; ++i) {
    const d = path.join(dir, `p${i}`);
    dirs.push(d);
    if (!fs.existsSync(d)) {
      fs.mkdirSync(d, { recursive: true });
      fs.writeFileSync(path.join(d, 'build-profile.json5'), inputs.PROFILE);
    }
  }
  const bigDir = path.join(work, 'bigproject');
  fs.mkdirSync(bigDir, { recursive: true });
  const bigProfilePath = path.join(bigDir, 'build-profile.json5');
  if (!fs.existsSync(bigProfilePath)) fs.writeFileSync(bigProfilePath, inputs.bigProfile(5_000_000));
  const detector = quorvel.ProjectDetector.create(fileUrl(work));
  const viaQuorvel = (d) => {
    const project = quorvel.Project.create(detector, d);
    return project.getParsedBuildProfile();
  };
  const viaNode = (d) => {
    if (!fs.statSync(d).isDirectory()) throw new Error('not a directory');
    return JSON5.parse(fs.readFileSync(path.join(d, 'build-profile.json5'), 'utf8'));
  };
  const small = await interleaved(7, {
    quorvel: () => dirs.map(viaQuorvel),
    node: () => dirs.map(viaNode),
  });
  // The peer takes over a second a round here, so that the machine's slower and faster
  // stretches fall unevenly on few rounds: more of them steady the medians.
  const big = await interleaved(11, {
    quorvel: () => viaQuorvel(bigDir),
    node: () => JSON5.parse(fs.readFileSync(bigProfilePath, 'utf8')),
  });
  const mb = (fs.statSync(bigProfilePath).size / 1e6).toFixed(1);
  return [
    { key: 'profile-small', measure: `${count} x (Project.create + getParsedBuildProfile), 1 KB profiles`,
      peer: 'statSync + readFileSync + json5 parse', quorvel: small.quorvel, peerTime: small.node, goal: 0.25 },
    { key: 'profile-big', measure: `Project.create + getParsedBuildProfile, ${mb} MB profile`,
      peer: 'readFileSync + json5 parse', quorvel: big.quorvel, peerTime: big.node, goal: 0.03 },
  ];
}

async function elementMeasures(work) {
  const chain = inputs.elementDirectoryIn(quorvel, path.join(work, 'element-project'));
  const parseFile = path.join(chain.elementDir, 'parse.json');
  fs.writeFileSync(parseFile, inputs.elementFileOfSize(5_000_000));
  const refsFile = path.join(chain.elementDir, 'refs.json');
  fs.writeFileSync(refsFile, inputs.elementText(100_000));
  const rows = [];

  const file = quorvel.ElementJsonFile.create(chain.elementDirectory, parseFile);
  const text = fs.readFileSync(parseFile, 'utf8');
  const p = await interleaved(9, { quorvel: () => file.parse(), peer: () => JSON.parse(text) });
  rows.push({ key: 'element-parse', measure: `ElementJsonFile.parse, ${(text.length / 1e6).toFixed(1)} MB element file`,
    peer: 'JSON.parse of the text', quorvel: p.quorvel, peerTime: p.peer, goal: 2.0 });

  const refsText = fs.readFileSync(refsFile, 'utf8');
  const refs = quorvel.ElementJsonFile.create(chain.elementDirectory, refsFile);
  const findAll = (elementFile) => () => {
    const found = quorvel.ElementJsonFileReference.findAll(elementFile);
    if (found.length !== 100_000) throw new Error(`findAll found ${found.length}`);
    return found;
  };
  const mb = (text) => (Buffer.byteLength(text) / 1e6).toFixed(1);
  const s = await interleaved(15, { quorvel: findAll(refs), peer: () => JSON.parse(refsText) });
  rows.push({ key: 'element-refs-json', measure: `ElementJsonFileReference.findAll, ${mb(refsText)} MB, 100,000 entries, strict JSON`,
    peer: 'JSON.parse of the text', quorvel: s.quorvel, peerTime: s.peer, goal: 3.0 });

  // The same entries behind a comment, which strict JSON has not: the text goes through the
  // syntax tree.
  const { Parser, Language } = await import('web-tree-sitter');
  await Parser.init();
  const language = await Language.load(require.resolve('tree-sitter-json/tree-sitter-json.wasm'));
  const parser = new Parser();
  parser.setLanguage(language);
  const commentedFile = path.join(chain.elementDir, 'refs-commented.json');
  fs.writeFileSync(commentedFile, `// entries for the benchmark\n${inputs.elementText(100_000)}`);
  const commentedText = fs.readFileSync(commentedFile, 'utf8');
  const commented = quorvel.ElementJsonFile.create(chain.elementDirectory, commentedFile);
  // The bare parse runs in its own process between the JavaScript sides, so that all three
  // share the machine's good and bad stretches. A round takes seconds, so that those stretches
  // fall unevenly on few rounds: nine steady the medians.
  const r = await interleaved(9, {
    quorvel: findAll(commented),
    peer: () => {
      const found = webTreeSitterEntries(parser, commentedText);
      if (found.length !== 100_000) throw new Error(`web-tree-sitter walk found ${found.length}`);
      return found;
    },
  }, {
    cpp: () => googleBenchmark('element_bench', [commentedFile, '--benchmark_filter=bareParse|findElementReferences'],
      { repetitions: 1 }),
  });
  const measure = `ElementJsonFileReference.findAll, ${mb(commentedText)} MB, 100,000 entries, with a comment`;
  rows.push({ key: 'element-refs-wasm', measure, peer: 'web-tree-sitter parse + walk in JS', quorvel: r.quorvel,
    peerTime: r.peer, goal: 0.33 });
  rows.push({ key: 'element-refs-bare', measure, peer: 'bare tree-sitter parse in C++', quorvel: r.quorvel,
    peerTime: r.bareParse, goal: 1.3 });
  rows.push({ key: 'element-refs-cpp', measure: 'C++ reference walk alone (same text)', peer: 'bare tree-sitter parse in C++',
    quorvel: r.findElementReferences, peerTime: r.bareParse, goal: null });
  return rows;
}

// The same walk as ElementJsonFileReference.findAll, in JavaScript over web-tree-sitter:
// entries with texts and code-point positions.
function webTreeSitterEntries(parser, text) {
  const tree = parser.parse(text);
  // Code-point positions from UTF-16 indices; the walk asks in increasing order.
  let units = 0;
  let points = 0;
  const codePoint = (index) => {
    for (; units < index; ++units) {
      const c = text.charCodeAt(units);
      if (c < 0xdc00 || c > 0xdfff) ++points;
    }
    return points;
  };
  const out = [];
  const cursor = tree.walk();
  const children = (node) => node.children;
  for (const object of children(tree.rootNode)) {
    if (object.type !== 'object') continue;
    for (const pair of children(object)) {
      if (pair.type !== 'pair') continue;
      let type = '';
      for (const x of children(pair)) {
        if (x.type === 'string') {
          type = x.text;
        } else if (x.type === 'array') {
          for (const o of children(x)) {
            if (o.type !== 'object') continue;
            let name = null;
            let value = null;
            for (const q of children(o)) {
              if (q.type !== 'pair') continue;
              const strings = children(q).filter((s) => s.type === 'string');
              if (strings.length !== 2) continue;
              const key = strings[0].text;
              if (key === '"value"') value = strings[1];
              else if (key === '"name"') name = strings[1];
            }
            if (name && value) {
              out.push({
                elementType: type,
                name: name.text,
                value: value.text,
                nameStart: codePoint(name.startIndex),
                nameEnd: codePoint(name.endIndex),
                valueStart: codePoint(value.startIndex),
                valueEnd: codePoint(value.endIndex),
              });
            }
          }
        }
      }
    }
  }
  cursor.delete();
  tree.delete();
  return out;
}

async function uriMeasures() {
  const urls = inputs.urls(10_000);
  const paths = inputs.absolutePaths(10_000);
  const { URL, pathToFileURL: toFileURL } = require('node:url');
  const parse = await interleaved(41, {
    quorvel: () => { let n = 0; for (const u of urls) n += quorvel.Uri.parse(u).toString().length; return n; },
    peer: () => { let n = 0; for (const u of urls) n += new URL(u).href.length; return n; },
  });
  const file = await interleaved(41, {
    quorvel: () => { let n = 0; for (const p of paths) n += quorvel.Uri.file(p).toString().length; return n; },
    peer: () => { let n = 0; for (const p of paths) n += toFileURL(p).href.length; return n; },
  });
  return [
    { key: 'uri-parse', measure: 'Uri.parse(x).toString(), 10,000 URLs', peer: 'new URL(x).href',
      quorvel: parse.quorvel, peerTime: parse.peer, goal: 1.0 },
    { key: 'uri-file', measure: 'Uri.file(p).toString(), 10,000 paths', peer: 'url.pathToFileURL(p).href',
      quorvel: file.quorvel, peerTime: file.peer, goal: 0.5 },
  ];
}

async function qualifierMeasures() {
  const names = inputs.qualifierNames(100_000);
  const analyze = makeAnalyzer(tablesFrom(quorvel.QualifierUtils));
  // The peer must agree with the add-on, or the comparison means nothing.
  for (const n of names.slice(0, 5000)) {
    const a = JSON.stringify(quorvel.QualifierUtils.analyzeQualifier(n));
    const b = JSON.stringify(analyze(n));
    if (a !== b) throw new Error(`the JavaScript analysis differs on ${JSON.stringify(n)}: ${a} vs ${b}`);
  }
  const t = await interleaved(9, {
    quorvel: () => { let k = 0; for (const n of names) k += quorvel.QualifierUtils.analyzeQualifier(n).length; return k; },
    peer: () => { let k = 0; for (const n of names) k += analyze(n).length; return k; },
  });
  return [{ key: 'qualifier', measure: 'QualifierUtils.analyzeQualifier, 100,000 names', peer: 'plain JavaScript analysis',
    quorvel: t.quorvel, peerTime: t.peer, goal: 1.0 }];
}

function memoryMeasures(work) {
  const dir = path.join(work, 'memory-project');
  const elementDir = path.join(dir, 'res', 'base', 'element');
  fs.mkdirSync(elementDir, { recursive: true });
  const files = [];
  const perFile = 5000;
  const text = inputs.elementText(perFile);
  for (let i = 0; i < 1_000_000 / perFile; ++i) {
    const f = path.join(elementDir, `m${i}.json`);
    if (!fs.existsSync(f)) fs.writeFileSync(f, text);
    files.push(f);
  }
  const child = (side) => {
    const r = spawnSync(process.execPath, ['--expose-gc', '--max-old-space-size=4096', path.join(__dirname, 'memory_child.js'),
      side, dir, ...files], { encoding: 'utf8', maxBuffer: 1 << 20 });
    if (r.status !== 0) throw new Error(`memory child ${side} failed: ${r.stderr}`);
    return JSON.parse(r.stdout);
  };
  const q = [];
  const p = [];
  for (let i = 0; i < 3; ++i) {
    q.push(child('quorvel'));
    p.push(child('plain'));
  }
  const mib = (x) => x / (1 << 20);
  const detail = (xs) => `heap ${mib(median(xs.map((x) => x.heap))).toFixed(0)} MiB + outside ${mib(median(xs.map((x) => x.outside))).toFixed(0)} MiB`;
  return [{ key: 'memory', measure: '1,000,000 live ElementJsonFileReference (MiB)', peer: 'plain JS objects, same fields',
    quorvel: mib(median(q.map((x) => x.total))), peerTime: mib(median(p.map((x) => x.total))), goal: 0.5, unit: 'MiB',
    note: `quorvel ${detail(q)}; plain ${detail(p)}` }];
}

// The command-line tool as a user runs it: `quorvel refs` over a real application's workspace,
// the whole process against Node's own start-up. The two are spawned in turn, which goes first
// alternating, and the figure is the median of the pairs' ratios, so that each pair shares the
// load of its moment.
function cliMeasures() {
  const bin = path.join(root, 'bin', 'quorvel.js');
  const workspace = path.join(root, 'test', 'data', 'workspaces', 'call');
  const sides = {
    quorvel: [bin, 'refs', '-w', workspace],
    peer: ['-e', '0'],
  };
  const elapsed = (args) => {
    const start = process.hrtime.bigint();
    const r = spawnSync(process.execPath, args, { maxBuffer: 1 << 30 });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    if (r.status !== 0) throw new Error(`${args.join(' ')}: exit ${r.status}: ${r.stderr}`);
    if (args === sides.quorvel && r.stdout.length === 0) throw new Error('quorvel refs printed nothing');
    return ms;
  };
  elapsed(sides.quorvel);
  elapsed(sides.peer);
  const times = { quorvel: [], peer: [] };
  const ratios = [];
  for (let r = 0; r < 61; ++r) {
    const order = r % 2 === 0 ? ['quorvel', 'peer'] : ['peer', 'quorvel'];
    const pair = {};
    for (const n of order) pair[n] = elapsed(sides[n]);
    times.quorvel.push(pair.quorvel);
    times.peer.push(pair.peer);
    ratios.push(pair.quorvel / pair.peer);
  }
  return [{ key: 'cli-refs', measure: 'quorvel refs, call workspace, whole process (median of paired ratios)',
    peer: 'node -e 0, spawned', quorvel: median(times.quorvel), peerTime: median(times.peer), ratio: median(ratios), goal: 3.0 }];
}

// --- the table ---------------------------------------------------------------------------

function printTable(rows) {
  const fmt = (x, unit) => (unit === 'MiB' ? `${x.toFixed(0)} MiB` : x >= 100 ? `${x.toFixed(0)} ms` : x >= 1 ? `${x.toFixed(2)} ms` : `${(x * 1000).toFixed(1)} us`);
  const table = rows.map((r) => [r.measure, fmt(r.quorvel, r.unit), `${fmt(r.peerTime, r.unit)} (${r.peer})`,
    r.ratio.toFixed(3), r.goal === null ? '-' : `<= ${r.goal}`, r.goal === null ? '-' : r.met ? 'met' : 'NOT MET']);
  const head = ['measure', 'quorvel', 'peer', 'ratio', 'goal', 'met'];
  const widths = head.map((h, i) => Math.max(h.length, ...table.map((t) => t[i].length)));
  const line = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
  console.log(line(head));
  console.log(`|${widths.map((w) => '-'.repeat(w + 2)).join('|')}|`);
  for (const t of table) console.log(line(t));
  for (const r of rows) if (r.note) console.log(`  ${r.key}: ${r.note}`);
}

async function main() {
  const opts = options();
  const work = opts.inputs ? path.resolve(opts.inputs) : fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-bench-'));
  fs.mkdirSync(work, { recursive: true });
  const groups = [
    ['walk', walkMeasures], ['json5', json5ReaderMeasures], ['profile', profileMeasures],
    ['element', elementMeasures], ['uri', uriMeasures], ['qualifier', qualifierMeasures], ['memory', memoryMeasures],
    ['cli', cliMeasures],
  ];
  const rows = [];
  try {
    for (const [name, run] of groups) {
      if (opts.only && !opts.only.some((w) => name.includes(w))) continue;
      const started = Date.now();
      process.stderr.write(`${name}...`);
      rows.push(...await run(work));
      process.stderr.write(` ${((Date.now() - started) / 1000).toFixed(1)} s\n`);
    }
  } finally {
    if (!opts.inputs) fs.rmSync(work, { recursive: true, force: true });
  }
  for (const r of rows) {
    r.ratio ??= r.quorvel / r.peerTime;
    r.met = r.goal === null ? null : r.ratio <= r.goal;
  }
  printTable(rows);
  fs.writeFileSync(opts.out, `${JSON.stringify({ node: process.version, cpus: os.cpus().length, date: new Date().toISOString(), rows }, null, 2)}\n`);
  console.log(`written to ${path.relative(process.cwd(), opts.out) || opts.out}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
