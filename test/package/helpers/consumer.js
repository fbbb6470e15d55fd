'use strict';
// A consumer of the packed package: a fresh folder outside the repository that installs the
// tarball from the npm cache, with a PATH that holds node and npm alone (no compiler, no
// cmake, no pkg-config), and an environment without the npm settings of the run that started
// the tests.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const REPO = path.join(__dirname, '..', '..', '..');
const HOST = `${process.platform}-${process.arch}`;

// The npm command line script: the one running `npm test`, else the `npm` next to node.
function npmCli() {
  if (process.env.npm_execpath && /npm-cli\.js$/.test(process.env.npm_execpath)) return process.env.npm_execpath;
  const beside = path.join(path.dirname(process.execPath), 'npm');
  return fs.realpathSync(fs.existsSync(beside) ? beside : '/usr/bin/npm');
}

function tempDir(t, prefix) {
  const dir = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), prefix)));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// A folder to be the whole PATH: node (the given binary), npm and npx, and the shell that npx
// runs a package's command in.
function toolchainFreeBin(dir, node = process.execPath) {
  const bin = path.join(dir, 'bin');
  fs.mkdirSync(bin, { recursive: true });
  const cli = npmCli();
  fs.symlinkSync(node, path.join(bin, 'node'));
  fs.symlinkSync('/bin/sh', path.join(bin, 'sh'));
  fs.symlinkSync(cli, path.join(bin, 'npm'));
  fs.symlinkSync(path.join(path.dirname(cli), 'npx-cli.js'), path.join(bin, 'npx'));
  return bin;
}

// The environment of a shell that has only `bin` on its PATH: no npm_* settings inherited
// from `npm test`, no preloaded sanitizer runtime, no library path.
function cleanEnv(bin, extra = {}) {
  const env = {};
  for (const [name, value] of Object.entries(process.env)) {
    if (/^(npm_|NODE_|LD_|ASAN_|UBSAN_|QUORVEL_)/i.test(name) || ['CC', 'CXX', 'INIT_CWD'].includes(name)) continue;
    env[name] = value;
  }
  if (process.env.npm_config_cache) env.npm_config_cache = process.env.npm_config_cache;
  return { ...env, PATH: bin, ...extra };
}

function run(command, args, { cwd, env, input } = {}) {
  const r = spawnSync(command, args, { cwd, env, input, encoding: 'utf8', timeout: 180_000, maxBuffer: 64 * 1024 * 1024 });
  if (r.error) throw r.error;
  return r;
}

function mustRun(command, args, options) {
  const r = run(command, args, options);
  if (r.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} exited with ${r.status ?? r.signal}:\n${r.stdout}\n${r.stderr}`);
  }
  return r;
}

// The tarball `npm pack` makes of the repository, which must hold this machine's prebuilt
// binary (scripts/test.js runs `npm run prebuild` first).
function pack(t) {
  const prebuilt = path.join(REPO, 'prebuilds', HOST);
  if (!fs.existsSync(prebuilt)) throw new Error(`${prebuilt} is missing: run "npm run prebuild" first`);
  const dir = tempDir(t, 'quorvel-pack-');
  const bin = toolchainFreeBin(dir);
  const r = mustRun(path.join(bin, 'npm'), ['pack', '--json', '--pack-destination', dir], { cwd: REPO, env: cleanEnv(bin) });
  const [info] = JSON.parse(r.stdout);
  return { tarball: path.join(dir, info.filename), files: info.files.map((f) => f.path) };
}

// The package's dependencies, all the way down as the lockfile pins them, in the npm cache
// with their registry metadata, which an offline install resolves them from: `npm ci` of the
// repository caches only their tarballs. Once per run; from the registry only when the cache
// lacks them.
let cached = false;
function cacheDependencies(bin, env) {
  if (cached) return;
  const { packages } = JSON.parse(fs.readFileSync(path.join(REPO, 'package-lock.json'), 'utf8'));
  const specs = Object.entries(packages)
    .filter(([where, entry]) => where.startsWith('node_modules/') && !entry.dev)
    .map(([where, entry]) => `${where.slice(where.lastIndexOf('node_modules/') + 'node_modules/'.length)}@${entry.version}`);
  if (specs.length) mustRun(path.join(bin, 'npm'), ['cache', 'add', ...new Set(specs), '--prefer-offline'], { env });
  cached = true;
}

// A consumer project in a fresh folder with the tarball installed offline; `node` is the
// binary that PATH offers as node.
function install(t, tarball, { ignoreScripts, node } = {}) {
  const dir = tempDir(t, 'quorvel-consumer-');
  const bin = toolchainFreeBin(dir, node);
  const env = cleanEnv(bin);
  cacheDependencies(bin, env);
  fs.writeFileSync(path.join(dir, 'package.json'), `${JSON.stringify({ name: 'consumer', version: '1.0.0', private: true })}\n`);
  mustRun(path.join(bin, 'npm'), ['install', tarball, '--offline', '--no-audit', '--no-fund',
    `--ignore-scripts=${ignoreScripts ? 'true' : 'false'}`], { cwd: dir, env });
  fs.cpSync(path.join(__dirname, '..', 'consumer'), dir, { recursive: true });
  return { dir, bin, env };
}

module.exports = { REPO, HOST, tempDir, toolchainFreeBin, cleanEnv, run, mustRun, pack, install };
