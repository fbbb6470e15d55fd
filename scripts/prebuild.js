'use strict';
// Builds the binaries the package ships: release, stripped, linked for any system with the C
// runtime alone, into prebuilds/<platform>-<arch>/ where the loader looks for them.
//   node scripts/prebuild.js                       this machine's platform
//   node scripts/prebuild.js --target linux-x64    a named target (repeatable)
// Each target builds in build-prebuild/<target>/.
const fs = require('node:fs');
const path = require('node:path');
const { parseArgs } = require('node:util');
const { build, root } = require('./build');

// Target name -> the file node-gyp-build picks for it, and the CMake settings that build it.
// `host` is the platform-arch a target builds on; `cross` names the toolchain of scripts/build.js
// that builds it there (mingw-w64, aarch64-linux-gnu: see the README).
const TARGETS = {
  'linux-x64': { host: 'linux-x64', file: 'quorvel.napi.glibc.node', cmake: [] },
  'win32-x64': { host: 'linux-x64', cross: 'win32-x64', file: 'quorvel.napi.node', cmake: [] },
  'linux-arm64': { host: 'linux-x64', cross: 'linux-arm64', file: 'quorvel.napi.glibc.node', cmake: [] },
};

function prebuild(target) {
  const spec = TARGETS[target];
  const host = `${process.platform}-${process.arch}`;
  if (spec.host !== host) {
    throw new Error(`${target} is built on ${spec.host} only; this machine is ${host}`);
  }
  const dir = build({
    dir: path.join('build-prebuild', target),
    target: spec.cross ?? null,
    targets: ['quorvel'],
    options: ['-DQUORVEL_PORTABLE=ON', '-DQUORVEL_STRIP=ON', ...spec.cmake],
  });
  const outDir = path.join(root, 'prebuilds', target);
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const out = path.join(outDir, spec.file);
  fs.copyFileSync(path.join(dir, 'quorvel.node'), out);
  return out;
}

module.exports = { prebuild, TARGETS };

if (require.main === module) {
  let values;
  try {
    ({ values } = parseArgs({ options: { target: { type: 'string', multiple: true } } }));
  } catch (error) {
    console.error(`${error.message}\nusage: npm run prebuild [-- --target <platform>-<arch>]...`);
    process.exit(2);
  }
  const targets = values.target ?? [`${process.platform}-${process.arch}`];
  const unknown = targets.filter((t) => !Object.hasOwn(TARGETS, t));
  if (unknown.length > 0) {
    console.error(`no prebuilt target ${unknown.join(', ')}; known: ${Object.keys(TARGETS).join(', ')}`);
    process.exit(2);
  }
  for (const target of targets) {
    try {
      console.log(`prebuilt ${path.relative(root, prebuild(target))}`);
    } catch (error) {
      console.error(error.message);
      process.exit(1);
    }
  }
}
