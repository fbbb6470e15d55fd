'use strict';
// The add-on: in a checkout, the one `npm run build` made; in an installed package, the binary
// prebuilt for this platform under prebuilds/<platform>-<arch>/.
const fs = require('node:fs');
const path = require('node:path');

const built = path.join(__dirname, 'build', 'quorvel.node');

function prebuilt() {
  try {
    return require('node-gyp-build').resolve(__dirname);
  } catch (cause) {
    let platforms = [];
    try {
      platforms = fs.readdirSync(path.join(__dirname, 'prebuilds')).sort();
    } catch {
      // No prebuilds folder: a checkout that was never built.
    }
    // The C library as node-gyp-build tells them apart: binaries for one do not load on the other.
    const libc = process.env.LIBC || (fs.existsSync('/etc/alpine-release') ? 'musl' : 'glibc');
    const platform = `${process.platform}-${process.arch}`;
    const error = new Error(
      `quorvel has no binary for ${process.platform === 'linux' ? `${platform} (${libc})` : platform}: the package holds ` +
        `prebuilt binaries for ${platforms.join(', ') || 'no platform'}, and none was built ` +
        `from source (${built} is missing; in a checkout, run "npm run build")`,
      { cause });
    error.code = 'MODULE_NOT_FOUND';
    throw error;
  }
}

module.exports = require(fs.existsSync(built) ? built : prebuilt());
