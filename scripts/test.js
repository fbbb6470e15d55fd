'use strict';
// The whole test suite: the lint checks, the C++ unit tests and the JavaScript tests of what a
// host sees, each run on the plain add-on, on the portable POSIX platform backend, and on the
// add-on built with the sanitizers and loaded into an uninstrumented node with the runtime
// preloaded. Last, once: the package as users get it (the prebuilt binary, the packed tarball
// installed without a toolchain, every maintained Node release) and the build's own checks.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { build, run, root } = require('./build');
const { prebuild, TARGETS } = require('./prebuild');

run(process.execPath, [path.join(__dirname, 'lint.js')]);

const buildDir = build({ tests: true });
run('ctest', ['--test-dir', buildDir, '--output-on-failure', '-j', '4']);

const asanDir = build({ sanitize: true, targets: ['quorvel_tests', 'quorvel', 'quorvel_test_addon'] });
run('ctest', ['--test-dir', asanDir, '--output-on-failure', '-j', '4']);

const jsDir = path.join(root, 'test', 'js');
const files = fs
  .readdirSync(jsDir)
  .filter((name) => name.endsWith('.test.js'))
  .sort()
  .map((name) => path.join('test', 'js', name));
const nodeArgs = ['--expose-gc', '--test', ...files];
run(process.execPath, nodeArgs);

// The portable POSIX platform backend (what macOS and the BSDs build), on this system.
const posixDir = build({ tests: true, portable: true, targets: ['quorvel_tests', 'quorvel', 'quorvel_test_addon'] });
run('ctest', ['--test-dir', posixDir, '--output-on-failure', '-j', '4']);
console.log('\nJavaScript tests on the portable POSIX backend');
const addonBuild = path.join(jsDir, 'helpers', 'addon-build.js');
const posixRun = spawnSync(process.execPath, nodeArgs, {
  cwd: root,
  stdio: 'inherit',
  env: {
    ...process.env,
    QUORVEL_TEST_BUILD: path.basename(posixDir),
    NODE_OPTIONS: [process.env.NODE_OPTIONS, `--require ${addonBuild}`].filter(Boolean).join(' '),
  },
});
if (posixRun.error) throw posixRun.error;
if (posixRun.status !== 0) process.exit(posixRun.status || 1);

// The sanitizer runtime, which must be loaded before anything else in the process: the one
// that the compiler CMake chose names (CMakeLists.txt writes its path into the build).
function sanitizerRuntime() {
  let file = '';
  try {
    file = fs.readFileSync(path.join(asanDir, 'sanitizer_runtime.txt'), 'utf8').trim();
  } catch {
    // Said below.
  }
  if (!path.isAbsolute(file) || !fs.existsSync(file)) {
    console.error(`the compiler of ${asanDir} names no sanitizer runtime (got "${file}")`);
    process.exit(1);
  }
  return file;
}

// Every process of the pass (the runner, each test file, their children) writes its reports
// to its own file here, so a fault in a child that a test does not inspect still fails the run.
const logDir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-sanitizer-'));
const env = {
  ...process.env,
  QUORVEL_TEST_SANITIZED: '1',
  QUORVEL_TEST_BUILD: 'build-asan',
  LD_PRELOAD: sanitizerRuntime(),
  ASAN_OPTIONS: `detect_leaks=1:log_path=${path.join(logDir, 'report')}`,
  // A leak does not change a process's exit status: node leaves some of the engine's memory
  // unfreed when a process calls process.exit(), and the reports are judged below, ours apart
  // from node's and other programs'.
  LSAN_OPTIONS: 'exitcode=0',
  UBSAN_OPTIONS: `print_stacktrace=1:halt_on_error=1:log_path=${path.join(logDir, 'report')}`,
  NODE_OPTIONS: [process.env.NODE_OPTIONS, `--require ${addonBuild}`]
    .filter(Boolean).join(' '),
};
console.log('\nJavaScript tests on the AddressSanitizer and UBSan build');
const asanRun = spawnSync(process.execPath, nodeArgs, { cwd: root, stdio: 'inherit', env });

// Tools the tests start (mkfifo, strace, ...) inherit the runtime too, and node leaves some of
// the engine's own memory unfreed when a process calls process.exit(); such leaks are none of
// ours, even where our code was further up the stack (a napi_wrap that grew the engine's
// tables). A leak is ours when the first frame that asked for the memory, past the sanitizer
// and the C and C++ runtimes, is code of this repository. Every error report counts.
const RUNTIME_FRAME = /libsanitizer|\/libstdc\+\+|\/usr\/include\/c\+\+\/|\/libc\.so|\/libc-|\/libgcc/;
function leakIsOurs(block) {
  const frames = block.split('\n').filter((line) => /^\s+#\d+ /.test(line));
  const caller = frames.find((line) => !RUNTIME_FRAME.test(line));
  return caller !== undefined && caller.includes(root + path.sep);
}
function reportIsOurs(report) {
  if (/ERROR: AddressSanitizer|runtime error:/.test(report)) return true;
  return report.split(/\n(?=(?:Direct|Indirect) leak of )/).slice(1).some(leakIsOurs);
}
let faults = 0;
for (const name of fs.readdirSync(logDir)) {
  const report = fs.readFileSync(path.join(logDir, name), 'utf8');
  const ours = reportIsOurs(report);
  if (ours) faults += 1;
  console.error(`\n${ours ? 'Sanitizer report' : 'Ignored report of another program'} (${name}):\n${report}`);
}
fs.rmSync(logDir, { recursive: true, force: true });
if (asanRun.error) throw asanRun.error;
if (asanRun.status !== 0 || faults > 0) process.exit(asanRun.status || 1);

console.log('\nThe package: prebuilt binary, consumer install, Node releases, build checks');
const host = `${process.platform}-${process.arch}`;
if (!Object.hasOwn(TARGETS, host)) {
  console.error(`no prebuilt binary is made for ${host} (targets: ${Object.keys(TARGETS).join(', ')})`);
  process.exit(1);
}
prebuild(host);
const packageDir = path.join(root, 'test', 'package');
const packageFiles = fs.readdirSync(packageDir).filter((name) => name.endsWith('.test.js')).sort()
  .map((name) => path.join('test', 'package', name));
run(process.execPath, ['--test', ...packageFiles]);
