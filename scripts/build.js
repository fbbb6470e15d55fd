'use strict';
// Configures and builds the add-on with CMake.
//   node scripts/build.js              the add-on, in build/
//   node scripts/build.js --tests      also the C++ unit tests and the test add-on
//   node scripts/build.js --sanitize   everything with AddressSanitizer and UBSan, in build-asan/
//   node scripts/build.js --portable   on the portable POSIX platform backend, in build-posix/
//   node scripts/build.js --target win32-x64|linux-arm64
//                                      cross-built with cmake/<triple>.cmake, in build-<target>/
// Before anything runs, it checks that the tools the build needs are there, and names the
// Debian package of each one that is not.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.join(__dirname, '..');

function run(command, args) {
  const result = spawnSync(command, args, { cwd: root, stdio: 'inherit' });
  if (result.error) {
    console.error(`${command}: ${result.error.message}`);
    process.exit(1);
  }
  if (result.status !== 0) process.exit(result.status ?? 1);
}

// The first executable called `name` on PATH, or null.
function onPath(name) {
  if (path.isAbsolute(name)) return fs.existsSync(name) ? name : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      if (fs.statSync(file).isFile()) return file;
    } catch {
      // Not in this folder.
    }
  }
  return null;
}

const CXX20_PROBE = '#include <concepts>\n#include <span>\nint main() { std::span<int> s; return std::same_as<int, int> ? int(s.size()) : 1; }\n';

// One line for each tool that is missing, with the package that brings it.
function missingTools({ tests = false } = {}) {
  const missing = [];
  if (!onPath('cmake')) missing.push('cmake: not found (Debian: apt-get install cmake)');
  const generator = process.env.CMAKE_GENERATOR || '';
  if (/ninja/i.test(generator)) {
    if (!onPath('ninja')) missing.push('ninja: not found, CMAKE_GENERATOR asks for it (Debian: apt-get install ninja-build)');
  } else if (!generator && !onPath('make')) {
    missing.push('make: not found (Debian: apt-get install make)');
  }
  // CMake's own choice: $CXX, else the first of c++ and g++ on PATH.
  const cxx = process.env.CXX ? process.env.CXX.split(' ')[0] : ['c++', 'g++', 'clang++'].find(onPath);
  if (!cxx || !onPath(cxx)) {
    missing.push(`a C++20 compiler: ${cxx || 'c++'} not found (Debian: apt-get install g++)`);
  } else {
    const probe = spawnSync(cxx, ['-std=c++20', '-x', 'c++', '-fsyntax-only', '-'], { input: CXX20_PROBE, encoding: 'utf8' });
    if (probe.error || probe.status !== 0) {
      missing.push(`a C++20 compiler: ${cxx} does not compile C++20 (Debian 12: apt-get install g++, GCC 10 or later)`);
    }
  }
  if (!onPath('cc') && !onPath('gcc') && !process.env.CC) {
    missing.push('a C compiler: cc not found (Debian: apt-get install gcc)');
  }
  if (tests && cxx && onPath(cxx)) {
    const probe = spawnSync(cxx, ['-x', 'c++', '-fsyntax-only', '-'], { input: '#include <gtest/gtest.h>\n#include <gmock/gmock.h>\n', encoding: 'utf8' });
    if (probe.status !== 0) {
      missing.push('GoogleTest, for the tests: gtest/gtest.h or gmock/gmock.h not found (Debian: apt-get install libgtest-dev libgmock-dev)');
    }
  }
  if (!fs.existsSync(path.join(root, 'node_modules', 'node-api-headers', 'include', 'node_api.h'))) {
    missing.push('the npm packages the build compiles: node_modules is not installed (run: npm ci)');
  }
  return missing;
}

function checkTools(options) {
  const missing = missingTools(options);
  if (missing.length === 0) return;
  console.error('Building quorvel needs what is missing here:');
  for (const line of missing) console.error(`  ${line}`);
  console.error('(Prebuilt binaries need none of this: see "Building from source" in README.md.)');
  process.exit(1);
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

// dir: the build folder under the repository; options: more -D settings for CMake.
// portable: the portable POSIX platform backend; target: a key of TOOLCHAINS, cross-built.
function build({ tests = false, sanitize = false, portable = false, target = null, targets = [], dir, options = [] } = {}) {
  if (target && !TOOLCHAINS[target]) {
    console.error(`unknown target ${target}: one of ${Object.keys(TOOLCHAINS).join(', ')}`);
    process.exit(2);
  }
  checkTools({ tests: (tests || sanitize) && !target });
  const buildDir = dir ?? buildDirectory({ sanitize, portable, target });
  const settings = [
    `-DCMAKE_BUILD_TYPE=${sanitize ? 'Debug' : 'Release'}`,
    `-DQUORVEL_TESTS=${tests || sanitize ? 'ON' : 'OFF'}`,
    `-DQUORVEL_SANITIZE=${sanitize ? 'ON' : 'OFF'}`,
    `-DQUORVEL_PORTABLE_POSIX=${portable ? 'ON' : 'OFF'}`,
    ...options,
  ];
  if (target) settings.push(`-DCMAKE_TOOLCHAIN_FILE=${path.join(root, 'cmake', TOOLCHAINS[target])}`);
  run('cmake', ['-S', '.', '-B', buildDir, ...settings]);
  const jobs = String(Math.max(1, os.availableParallelism ? os.availableParallelism() : os.cpus().length));
  const targetArgs = targets.flatMap((t) => ['--target', t]);
  run('cmake', ['--build', buildDir, '-j', jobs, ...targetArgs]);
  return path.join(root, buildDir);
}

module.exports = { build, buildDirectory, run, root, missingTools, TOOLCHAINS };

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
