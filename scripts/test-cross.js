'use strict';
// The C++ and JavaScript suites against a cross-built add-on, run where that add-on runs on
// this machine:
//   node scripts/test-cross.js win32-x64     node.exe (Node 22) under wine
//   node scripts/test-cross.js linux-arm64   the arm64 node under qemu-aarch64
// First the binary the package ships for the target is built and read (what it imports and
// exports, and that it is stripped), then the C++ unit tests run (ctest through the emulator),
// then the JavaScript suite.
// Options: --no-build (test what build-<target>/ holds), --no-cpp (the JavaScript suite
// alone), --no-js (the C++ tests alone), --only NAME[,NAME] (the JavaScript test files whose
// name contains one of the words, and no C++ tests).
// Tests that need what the emulation lacks are skipped by name (EMULATION_SKIPS and
// CPP_EMULATION_SKIPS below, also listed in the README); every other test must pass as it
// does natively.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { build, buildDirectory, root } = require('./build');
const { nodeBinary } = require('./node-binaries');
const { prebuild } = require('./prebuild');

// Test names (as node --test prints them) that cannot pass under the emulation, and why.
// Wine pretends to make a symbolic link and makes none (and shows Unix links to files as the
// files themselves); FIFOs, strace and a second user are missing there too, but the tests
// that need those find out and skip by themselves.
const NO_LINKS = 'wine makes no symbolic links';
// Fixtures that Windows cannot hold: names that differ only in case are one name there, and
// no name holds a byte that is not UTF-8 (names are UTF-16).
const ONE_CASE = 'names that differ only in case are one name on Windows';
const NOT_UTF8 = 'Windows names are UTF-16: no name holds a byte that is not UTF-8';
const EMULATION_SKIPS = {
  'win32-x64': {
    'none, a regular file, a dangling link or a link to a file give null': NO_LINKS,
    'a link to a directory is followed and keeps its own path': NO_LINKS,
    'files, a directory and a link': NO_LINKS,
    'a link to a module directory gives a Module of the project passed': NO_LINKS,
    'a link keeps its own path': NO_LINKS,
    'a linked workspace folder is followed, and paths keep the link': NO_LINKS,
    'a link to a project directory is followed and its path kept': NO_LINKS,
    'a profile that is a link to a valid profile is read by create': NO_LINKS,
    'a project made through a link reloads through the link': NO_LINKS,
    'a link to a directory is kept with its own path': NO_LINKS,
    'a link to a directory gives a Resource of the product passed': NO_LINKS,
    'the link path is kept, not its target': NO_LINKS,
    'a symbolic link to a directory is not listed, but create follows it': NO_LINKS,
    'link loops at and below the workspace folder': NO_LINKS,
    'only the project directories that are walked are found': ONE_CASE,
    'getQualifiers reports what the name means': ONE_CASE,
    'names that are not UTF-8 at every level are left out, the rest is found': NOT_UTF8,
    'Uri.file agrees with pathToFileURL on absolute paths': 'pathToFileURL puts /a on the current drive on Windows',
    'a relative path becomes the root directory': 'its path is /, which has no drive: it names nothing on Windows',
    'a 100 MB build profile and a 100 MB element file keep memory near their size': 'it reads /proc/self/status',
    // The build's own scripts, run with the build's tools, which wine does not have.
    'the header holds the text byte for byte, and a NUL after it': 'it runs cmake',
    'repeated blocks are written out, inner ones within outer ones': 'it runs cmake',
    'a malformed block is refused': 'it runs cmake',
  },
  'linux-arm64': {},
};

function usage() {
  console.error(`usage: node scripts/test-cross.js ${Object.keys(EMULATION_SKIPS).join('|')} [--no-build] [--no-cpp|--no-js] [--only NAME,...]`);
  process.exit(2);
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// The test files, relative to the repository, as the native run finds them.
function testFiles(only) {
  return fs
    .readdirSync(path.join(root, 'test', 'js'))
    .filter((name) => name.endsWith('.test.js'))
    .filter((name) => !only || only.some((word) => name.includes(word)))
    .sort()
    .map((name) => `test/js/${name}`);
}

function check(result, what) {
  if (result.error) throw result.error;
  if (result.status !== 0) {
    console.error(`${what} failed (status ${result.status}${result.signal ? `, ${result.signal}` : ''})`);
    process.exit(result.status || 1);
  }
}

// A wine prefix of our own, made once: Node refuses to start in wine's default Windows
// version, so the prefix says Windows 10.
function winePrefix(env) {
  const prefix = env.WINEPREFIX;
  if (fs.existsSync(path.join(prefix, 'system.reg'))) return;
  console.log(`Creating the wine prefix ${prefix}`);
  fs.mkdirSync(prefix, { recursive: true });
  check(spawnSync('wine', ['winecfg', '-v', 'win10'], { env, stdio: 'ignore' }), 'wine winecfg -v win10');
}

// Wine's drive Z: is the Linux root. NODE_OPTIONS reads a backslash as an escape, so the
// path keeps its forward slashes, which Windows takes as well.
function windowsPath(file) {
  return `Z:${file}`;
}

// A workspace that only the Linux side can make hostile, for test/js/windows.test.js: links
// that loop and a link to a directory (wine shows Unix links as reparse points, or hides
// them when they lead nowhere), a FIFO, and a name whose bytes are not UTF-8.
function wineFixture(dir) {
  fs.rmSync(dir, { recursive: true, force: true });
  const element = path.join(dir, 'app', 'entry', 'src', 'main', 'resources', 'base', 'element');
  fs.mkdirSync(element, { recursive: true });
  fs.writeFileSync(path.join(dir, 'app', 'build-profile.json5'), '{ app: {}, modules: [{ srcPath: "./entry" }] }');
  fs.writeFileSync(path.join(dir, 'app', 'entry', 'build-profile.json5'), '{ targets: [{ name: "default" }] }');
  fs.writeFileSync(path.join(element, 'string.json'), '{ "string": [{ "name": "ok", "value": "fine" }] }');
  fs.writeFileSync(Buffer.concat([Buffer.from(`${element}/x`), Buffer.from([0xed, 0xa0, 0x80]), Buffer.from('.json')]), '{}');
  check(spawnSync('mkfifo', [path.join(element, 'fifo.json')]), 'mkfifo');
  fs.symlinkSync('loop', path.join(dir, 'loop'));
  fs.symlinkSync('b', path.join(dir, 'a'));
  fs.symlinkSync('a', path.join(dir, 'b'));
  fs.symlinkSync('.', path.join(dir, 'app', 'self'));
  fs.symlinkSync('..', path.join(dir, 'app', 'entry', 'up'));
  fs.symlinkSync('base', path.join(element, '..', '..', 'zh_CN'));
  fs.symlinkSync('string.json', path.join(element, 'link.json'));
}

function wineEnvironment(baseEnv) {
  return {
    ...baseEnv,
    WINEPREFIX: path.join(root, '.cache', 'wine'),
    WINEDEBUG: '-all',
    // No prompts to install Mono or Gecko into a new prefix.
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
  };
}

function runWine(node, args, baseEnv) {
  const env = wineEnvironment(baseEnv);
  env.NODE_OPTIONS = `--require "${windowsPath(path.join(root, 'test', 'js', 'helpers', 'addon-build.js'))}"`;
  // Outside the repository, whose own walks must not find it.
  const fixture = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-wine-fixture-'));
  wineFixture(fixture);
  env.QUORVEL_TEST_WINE_FIXTURE = windowsPath(fixture);
  winePrefix(env);
  // One wine server for the whole run: each process then starts in a quarter of the time.
  const server = spawnSync('wineserver', ['-p'], { env, stdio: 'ignore' });
  if (server.error) throw server.error;
  // node.exe cannot write into a Linux pipe under wine (EBADF): its output goes to a file.
  const log = path.join(root, buildDirectory({ target: 'win32-x64' }), 'test-output.txt');
  const out = fs.openSync(log, 'w');
  let result;
  try {
    result = spawnSync('wine', [node, ...args], { cwd: root, env, stdio: ['ignore', out, out] });
  } finally {
    fs.closeSync(out);
    spawnSync('wineserver', ['-k'], { env, stdio: 'ignore' });
    fs.rmSync(fixture, { recursive: true, force: true });
  }
  process.stdout.write(fs.readFileSync(log));
  return result;
}

function runQemu(node, args, baseEnv) {
  const sysroot = '/usr/aarch64-linux-gnu';
  // Without binfmt, a child that re-runs process.execPath needs the emulator named.
  const wrapper = path.join(root, buildDirectory({ target: 'linux-arm64' }), 'node-arm64');
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec qemu-aarch64 -L ${sysroot} '${node}' "$@"\n`, { mode: 0o755 });
  const env = {
    ...baseEnv,
    QUORVEL_TEST_EXEC_PATH: wrapper,
    NODE_OPTIONS: `--require "${path.join(root, 'test', 'js', 'helpers', 'addon-build.js')}"`,
  };
  return spawnSync(wrapper, args, { cwd: root, env, stdio: 'inherit' });
}

// C++ tests (GoogleTest names) that cannot pass under the emulation, and why. The mingw
// runtime's std::filesystem makes no links (nor would wine), and Windows has no FIFOs: the
// tests of links and FIFOs are apart from the rest, so that only they skip.
const LINKS_AND_FIFOS = 'links cannot be made there, and Windows has no FIFOs';
const CPP_EMULATION_SKIPS = {
  'win32-x64': {
    'BuildProfile.FifosGiveNothingAndLinksAreFollowed': LINKS_AND_FIFOS,
    'ElementDirectory.LinksAreFollowedAndFifosAreNoDirectory': LINKS_AND_FIFOS,
    'ElementJsonFile.FromPathFollowsLinksAndRefusesFifos': LINKS_AND_FIFOS,
    'ElementJsonFileListing.LeavesOutLinksAndFifos': LINKS_AND_FIFOS,
    'Platform.ListsLinksFifosAndNamesThatAreNotUtf8AndNeverFollowsLinks': LINKS_AND_FIFOS,
    'Platform.OpensThroughLinksAndRefusesFifosAndDevices': LINKS_AND_FIFOS,
    'Platform.TypeOfFollowsLinks': LINKS_AND_FIFOS,
    'Project.FromDirectoryFollowsALinkAndKeepsItsPath': LINKS_AND_FIFOS,
    'Resource.FromPathFollowsALinkAndKeepsItsPath': LINKS_AND_FIFOS,
    'ResourceDirectory.ListingNeverFollowsLinks': LINKS_AND_FIFOS,
    'WorkspaceWalk.LinksBelowTheRootAreNotFollowed': LINKS_AND_FIFOS,
    'ElementJsonFileListing.NonUtf8NameBecomesAPathThatFromPathDrops': NOT_UTF8,
    'Project.CandidatesThatAreNotUtf8AreHandedOverAsText': NOT_UTF8,
    'WorkspaceWalk.NamesThatAreNotUtf8AreKeptAndNeverExcluded': NOT_UTF8,
    'ReadTextFile.ReadsFilesThatReportNoSize': 'it reads /proc/self/status',
  },
  'linux-arm64': {},
};

// The C++ unit tests of the core, as ctest runs them through the toolchain file's emulator
// (qemu-aarch64, wine), each test in a process of its own.
function cppSuite(target, baseEnv) {
  const env = target === 'win32-x64' ? wineEnvironment(baseEnv) : { ...baseEnv };
  const skips = Object.keys(CPP_EMULATION_SKIPS[target]);
  const args = ['--test-dir', buildDirectory({ target }), '--output-on-failure', '-j', String(os.availableParallelism())];
  if (skips.length > 0) args.push('-E', `^(${skips.map(escapeRegExp).join('|')})$`);
  let fixture = null;
  if (target === 'win32-x64') {
    winePrefix(env);
    fixture = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-wine-fixture-'));
    wineFixture(fixture);
    env.QUORVEL_TEST_WINE_FIXTURE = windowsPath(fixture);
    const server = spawnSync('wineserver', ['-p'], { env, stdio: 'ignore' });
    if (server.error) throw server.error;
    // Wine's own services start with the first program and stay; started here, they do not
    // hold the output pipe of a test open, which ctest would wait on.
    check(spawnSync('wine', ['cmd', '/c', 'exit'], { env, stdio: 'ignore' }), 'wine cmd');
  }
  const started = Date.now();
  let result;
  try {
    result = spawnSync('ctest', args, { cwd: root, env, stdio: 'inherit' });
  } finally {
    if (fixture) {
      spawnSync('wineserver', ['-k'], { env, stdio: 'ignore' });
      fs.rmSync(fixture, { recursive: true, force: true });
    }
  }
  console.log(`\n${target}: the C++ tests took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  check(result, `the C++ tests on ${target}`);
}

// The binary the package ships for the target, read with that toolchain's binutils: the C
// runtime alone, the Node-API entry points alone, stripped.
function shippedBinary(target) {
  prebuild(target);
  const result = spawnSync(process.execPath, ['--test', 'test/package/binary.test.js'], {
    cwd: root,
    env: { ...process.env, QUORVEL_BINARY_TARGET: target },
    stdio: 'inherit',
  });
  check(result, `the shipped binary for ${target}`);
}

function main() {
  const args = process.argv.slice(2);
  const target = args[0];
  if (!EMULATION_SKIPS[target]) usage();
  const onlyAt = args.indexOf('--only');
  const only = onlyAt >= 0 ? args[onlyAt + 1].split(',') : null;

  if (!args.includes('--no-build')) {
    build({ tests: true, target, targets: ['quorvel', 'quorvel_test_addon', 'quorvel_tests'] });
  }
  if (!args.includes('--no-build') && !only) shippedBinary(target);
  if (!args.includes('--no-cpp') && !only) cppSuite(target, process.env);
  if (args.includes('--no-js')) return;
  const node = nodeBinary(target);
  const skips = Object.keys(EMULATION_SKIPS[target]).map((name) => `--test-skip-pattern=${escapeRegExp(name)}$`);
  // No test may hang the run: each has ten minutes, whatever its own limits say. Test files
  // run side by side as far as this machine's cores allow (counted here: under wine the
  // runner would see every core of the host, not the ones this process may use).
  const nodeArgs = ['--expose-gc', '--test', '--test-timeout=600000',
    `--test-concurrency=${os.availableParallelism()}`, ...skips, ...testFiles(only)];
  const env = {
    ...process.env,
    QUORVEL_TEST_BUILD: buildDirectory({ target }),
    QUORVEL_TEST_EMULATOR: target === 'win32-x64' ? 'wine' : 'qemu',
  };
  delete env.NODE_OPTIONS;
  const started = Date.now();
  const result = target === 'win32-x64' ? runWine(node, nodeArgs, env) : runQemu(node, nodeArgs, env);
  console.log(`\n${target}: the JavaScript suite took ${((Date.now() - started) / 1000).toFixed(0)} s`);
  check(result, `the JavaScript suite on ${target}`);
}

main();
