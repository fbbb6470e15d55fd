'use strict';
// Configures and builds the add-on with CMake.
//   node scripts/build.js              the add-on, in build/
//   node scripts/build.js --tests      also the C++ unit tests and the test add-on
//   node scripts/build.js --sanitize   everything with AddressSanitizer and UBSan, in build-asan/
//   node scripts/build.js --portable   on the portable POSIX platform backend, in build-posix/
//   node scripts/build.js --target win32-x64|linux-arm64
//                                      cross-built with cmake/<triple>.cmake, in build-<target>/
const { spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) throw result.error;
  if (result.status !== 0) process.exit(result.status ?? 1);
}

// Cross targets and their CMake toolchain files.
const TOOLCHAINS = {
  'win32-x64': 'x86_64-w64-mingw32.cmake',
  'linux-arm64': 'aarch64-linux-gnu.cmake',
};

function buildDirectory({ sanitize = false, portable = false, target = null } = {}) {
  if (target) return `build-${target}`;
  if (portable) return 'build-posix';
  return sanitize ? 'build-asan' : 'build';
}

function build({ tests = false, sanitize = false, portable = false, target = null, targets = [] } = {}) {
  if (target && !TOOLCHAINS[target]) {
    console.error(`unknown target ${target}: one of ${Object.keys(TOOLCHAINS).join(', ')}`);
    process.exit(2);
  }
  const dir = buildDirectory({ sanitize, portable, target });
  const options = [
    `-DCMAKE_BUILD_TYPE=${sanitize ? 'Debug' : 'Release'}`,
    `-DQUORVEL_TESTS=${tests || sanitize ? 'ON' : 'OFF'}`,
    `-DQUORVEL_SANITIZE=${sanitize ? 'ON' : 'OFF'}`,
    `-DQUORVEL_PORTABLE_POSIX=${portable ? 'ON' : 'OFF'}`,
  ];
  if (target) options.push(`-DCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', TOOLCHAINS[target])}`);
  run('cmake', ['-S', '.', '-B', dir, ...options]);
  const jobs = String(Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  const targetArgs = targets.flatMap((t) => ['--target', t]);
  run('cmake', ['--build', dir, '-j', jobs, ...targetArgs]);
  return path.join(root, dir);
}

module.exports = { build, buildDirectory, run, root, TOOLCHAINS };

if (require.main === module) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--target');
  build({
    tests: args.includes('--tests'),
    sanitize: args.includes('--sanitize'),
    portable: args.includes('--portable'),
    target: at >= 0 ? args[at + 1] : null,
  });
}
