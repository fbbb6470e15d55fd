'use strict';
// What the classes leave to their hosts, shared by the command-line tool and the editor
// helpers: the name a project's list gives a module whose own profile has none, and the
// application scope (AppScope/resources) of a project, which no product lists.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

// Workspace arguments as the classes want them: a URL. A bare path would be read as a URL
// without a scheme, which means the root of the file system. On Windows a path may also be
// in the classes' own form (/C:/w/x, what fsPath() gives), which node:path would put below
// the current drive.
function toFileUrl(pathOrUrl) {
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(pathOrUrl) && !/^[A-Za-z]:[\\/]/.test(pathOrUrl)) return pathOrUrl;
  const native = process.platform === 'win32' && /^\/[A-Za-z]:(\/|$)/.test(pathOrUrl) ? `${pathOrUrl.slice(1)}/` : pathOrUrl;
  return pathToFileURL(path.resolve(native)).href;
}

// A Uri's path as this system writes it, for node:path and node:fs. The classes' paths are the
// same strings everywhere: on Windows the file URL file:///C:/w/x has the path /C:/w/x, which
// is C:\w\x.
function localPath(uri) {
  const fsPath = uri.fsPath();
  if (process.platform !== 'win32' || !/^\/[A-Za-z]:(\/|$)/.test(fsPath)) return fsPath;
  const native = fsPath.slice(1).replaceAll('/', '\\');
  if (native.length === 2) return `${native}\\`;
  return native.length > 3 && native.endsWith('\\') ? native.slice(0, -1) : native;
}

// Module directory (as a cleaned file-system path) → the "name" its project's "modules" entry
// gives it.
function listedModuleNames(project) {
  const names = new Map();
  const modules = project.getParsedBuildProfile().modules;
  const projectPath = localPath(project.getUri());
  for (const entry of Array.isArray(modules) ? modules : []) {
    if (entry === null || typeof entry !== 'object' || typeof entry.name !== 'string') continue;
    if (typeof entry.srcPath !== 'string') continue;
    names.set(path.resolve(projectPath, entry.srcPath), entry.name);
  }
  return names;
}

// { name, source } for a module: its own profile's name, else the one its project lists
// (source 'project'), else the empty name.
function moduleNameOf(module, listed) {
  const own = module.getModuleName();
  if (own) return { name: own, source: 'profile' };
  const fromList = listed.get(path.resolve(localPath(module.getUri())));
  return fromList ? { name: fromList, source: 'project' } : { name: '', source: null };
}

// The project's AppScope/resources as a Resource, made through any of the project's products,
// or null when the folder is missing or the project has no product to reach it through.
function appScopeOf(q, project, products) {
  const dir = path.join(localPath(project.getUri()), 'AppScope', 'resources');
  if (products.length === 0 || !fs.statSync(dir, { throwIfNoEntry: false })?.isDirectory()) return null;
  return q.Resource.create(products[0], pathToFileURL(dir).href);
}

module.exports = { toFileUrl, localPath, listedModuleNames, moduleNameOf, appScopeOf };
