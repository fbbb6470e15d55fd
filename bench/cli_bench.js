'use strict';
// The command-line tool end to end: the bundled example (where Node's own start-up dominates)
// and a generated workspace large enough that the walk, the entry lookup and the line index
// show. Run with `node bench/cli_bench.js [runs]`.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const BIN = path.join(__dirname, '..', 'bin', 'quorvel.js');
const runs = Number(process.argv[2]) || 10;

// Modules × qualifier directories × entries, with astral and CJK text before every name so
// that code points, UTF-16 units and bytes all differ.
function generate(root, modules = 20, entries = 2000) {
  const directories = ['base', 'zh_CN', 'en_US', 'dark', 'mcc460_mnc00-phone'];
  fs.writeFileSync(path.join(root, 'build-profile.json5'),
    JSON.stringify({ app: {}, modules: Array.from({ length: modules }, (_, i) => ({ srcPath: `./m${i}` })) }));
  for (let m = 0; m < modules; m += 1) {
    const dir = path.join(root, `m${m}`);
    fs.mkdirSync(dir);
    fs.writeFileSync(path.join(dir, 'build-profile.json5'), JSON.stringify({ name: `m${m}`, targets: [{ name: 'default' }] }));
    for (const d of directories) {
      const element = path.join(dir, 'src', 'main', 'resources', d, 'element');
      fs.mkdirSync(element, { recursive: true });
      const items = Array.from({ length: entries }, (_, i) => `    { "value": "\u{1F30A} 潮汐 ${i}", "name": "s${i}" }`);
      fs.writeFileSync(path.join(element, 'string.json'), `{\n  "string": [\n${items.join(',\n')}\n  ]\n}\n`);
    }
  }
}

function time(label, args) {
  const samples = [];
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    const r = spawnSync(process.execPath, [BIN, ...args], { maxBuffer: 1 << 30 });
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (r.status !== 0) throw new Error(`${label}: exit ${r.status}: ${r.stderr}`);
  }
  samples.sort((a, b) => a - b);
  console.log(`${label.padEnd(40)} median ${samples[samples.length >> 1].toFixed(1)} ms  min ${samples[0].toFixed(1)} ms`);
}

// The tool against Node's own start-up, the two run in turn so that both see the same load:
// the median of the pairs' ratios of whole-process wall time.
function ratioToStartup(label, args) {
  const elapsed = (command) => {
    const start = process.hrtime.bigint();
    const r = spawnSync(process.execPath, command, { maxBuffer: 1 << 30 });
    if (r.status !== 0) throw new Error(`${label}: exit ${r.status}: ${r.stderr}`);
    return Number(process.hrtime.bigint() - start);
  };
  const ratios = [];
  for (let i = 0; i < runs; i += 1) ratios.push(elapsed([BIN, ...args]) / elapsed(['-e', '0']));
  ratios.sort((a, b) => a - b);
  console.log(`${label.padEnd(40)} ${ratios[ratios.length >> 1].toFixed(2)}x node -e 0  (min ${ratios[0].toFixed(2)}x)`);
}

const baseline = (label) => {
  const samples = [];
  for (let i = 0; i < runs; i += 1) {
    const start = process.hrtime.bigint();
    spawnSync(process.execPath, ['-e', '0']);
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  samples.sort((a, b) => a - b);
  console.log(`${label.padEnd(40)} median ${samples[samples.length >> 1].toFixed(1)} ms`);
};

baseline('node -e 0 (start-up alone)');
const EXAMPLE = path.join(__dirname, '..', 'examples', 'workspace');
time('example: tree', ['-w', EXAMPLE]);
time('example: refs --json', ['refs', '-w', EXAMPLE, '--json']);
time('example: qualifier', ['qualifier', 'mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi']);
ratioToStartup('call workspace: refs (goal <= 3x)', ['refs', '-w', path.join(__dirname, '..', 'test', 'data', 'workspaces', 'call')]);

const root = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-cli-bench-')));
try {
  generate(root);
  time('generated (200,000 entries): tree', ['-w', root]);
  time('generated (200,000 entries): refs --json', ['refs', '-w', root, '--json']);
  time('generated (200,000 entries): refs s1999', ['refs', 's1999', '-w', root]);
} finally {
  fs.rmSync(root, { recursive: true, force: true });
}
