'use strict';
// The add-on's paths are the same strings on every system: on Windows the file URL
// file:///C:/w/x has the path /C:/w/x. A host there passes the folder C:\w\x as
// '/' + 'C:/w/x' (see the README), and these helpers do the same for the tests, which
// build their fixtures with node:path. Elsewhere both are the identity.
const WINDOWS = process.platform === 'win32';

// The add-on's form of a native path.
function hostPath(native) {
  if (!WINDOWS || typeof native !== 'string' || !/^[A-Za-z]:([\\/]|$)/.test(native)) return native;
  return `/${native.replaceAll('\\', '/')}`;
}

// The native form of an add-on path, for node:fs and node:path.
function nativePath(host) {
  if (!WINDOWS || typeof host !== 'string' || !/^\/[A-Za-z]:(\/|$)/.test(host)) return host;
  const native = host.slice(1).replaceAll('/', '\\');
  return native.length === 2 ? `${native}\\` : native;
}

module.exports = { WINDOWS, hostPath, nativePath };
