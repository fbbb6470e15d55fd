'use strict';
// Configures and builds the add-on with CMake.
//   node scripts/build.js              the add-on, in build/
//   node scripts/build.js --tests      also the C++ unit tests and the test add-on
//   node scripts/build.js --sanitize   everything with AddressSanitizer and UBSan, in build-asan/
const { spawnSync } = require('node:child_process');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) throw result.error;
  if (result.status !== 0) process.exit(result.status ?? 1);
}

function build({ tests = false, sanitize = false, targets = [] } = {}) {
  const dir = sanitize ? 'build-asan' : 'build';
  const options = [
    `-DCMAKE_BUILD_TYPE=${sanitize ? 'Debug' : 'Release'}`,
    `-DQUORVEL_TESTS=${tests || sanitize ? 'ON' : 'OFF'}`,
    `-DQUORVEL_SANITIZE=${sanitize ? 'ON' : 'OFF'}`,
  ];
  run('cmake', ['-S', '.', '-B', dir, ...options]);
  const jobs = String(Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  const targetArgs = targets.flatMap((t) => ['--target', t]);
  run('cmake', ['--build', dir, '-j', jobs, ...targetArgs]);
  return path.join(root, dir);
}

module.exports = { build, run, root };

if (require.main === module) {
  const args = process.argv.slice(2);
  build({ tests: args.includes('--tests'), sanitize: args.includes('--sanitize') });
}
