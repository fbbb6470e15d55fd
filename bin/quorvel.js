#!/usr/bin/env node
'use strict';
// quorvel from the shell: the structure of an OpenHarmony workspace, its element entries with
// editor positions, what a resource directory name means, and the language server. Where
// the classes find nothing, the tool says why; what they leave to hosts (module names from
// the project's list, the application scope) it adds above them.

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');
const { parseArgs } = require('node:util');

const { localPath, listedModuleNames, moduleNameOf, appScopeOf } = require('../editor/workspace');

const COMMANDS = ['tree', 'refs', 'qualifier', 'lsp'];
const USAGE = 'usage: quorvel [tree] [workspace] | quorvel refs [filter] | quorvel qualifier <name>... | quorvel lsp --stdio  [-w <workspace>] [--json] [-h]';

const HELP = `${USAGE}

Commands
  quorvel [tree] [workspace]
      The workspace as an indented tree: projects, their application scope (AppScope),
      modules (name and folder), products, resource roots, resource directories with what
      their qualifiers mean, and element files with the number of entries in each.
  quorvel refs [filter]
      Every element entry as  app.<type>.<name>  $<type>:<name>  "value"  file:line:column
      Only entries whose either form contains <filter> (case-sensitive) when one is given.
      The workspace is never taken from here: give it with -w.
  quorvel qualifier <name>...
      What each piece of a resource directory name means, e.g. mcc460_mnc00-zh_CN-dark, or
      why a name is not a qualifier name. Exits with 1 when a name is not a qualifier name.
  quorvel lsp --stdio
      A language server over standard input and output, for editors: definition, references,
      completion, hover and warnings for resource references in .ets, .ts, .json and .json5
      files. The workspace is the editor's root folder.

Options
  -w, --workspace <folder>   the workspace: a folder (relative to the current one) or a file:
                             URL; by default the current folder
  --json                     machine-readable output (shapes described in the README)
  -h, --help                 this text

Positions
  line and column are 1-based; columns count Unicode code points (characters), so an emoji
  outside the Basic Multilingual Plane is one column, not two. Line breaks are \\n, \\r\\n and \\r.
  Element entries are named entries whose value is a string: plurals and other array values
  are not listed.
  Directories and files are sorted by name, so the output is the same on every machine.

Element files that are not UTF-8, not JSON5 or not regular files are reported on stderr as
file:line:column and the reason; they do not change the exit status.

Exit status: 0 done, 1 not a qualifier name (qualifier) or the workspace could not be read,
2 bad arguments or a missing workspace.
`;

class UsageError extends Error {}

// Parsed command line: { command, positionals, json, help, workspace }.
function parseCommandLine(argv) {
  const { positionals, tokens } = parseArgs({
    args: argv,
    options: {
      json: { type: 'boolean' },
      help: { type: 'boolean', short: 'h' },
      workspace: { type: 'string', short: 'w' },
      stdio: { type: 'boolean' },
    },
    allowPositionals: true,
    strict: false,
    tokens: true,
  });
  let command = 'tree';
  let rest = positionals;
  if (COMMANDS.includes(positionals[0])) [command, ...rest] = positionals;
  const options = { command, positionals: rest, json: false, help: false, workspace: undefined, stdio: false };
  for (const token of tokens) {
    if (token.kind !== 'option') continue;
    if (token.name === 'workspace') {
      if (token.value === undefined || token.value === '') throw new UsageError(`option '${token.rawName}' needs a workspace folder`);
      if (options.workspace !== undefined) throw new UsageError(`option '${token.rawName}' given twice`);
      options.workspace = token.value;
      continue;
    }
    // Editor clients add options of their own when they start a server.
    if (command === 'lsp' && token.name !== 'help' && token.name !== 'stdio') continue;
    if (!['json', 'help', 'stdio'].includes(token.name) || (token.name === 'stdio' && command !== 'lsp')) {
      throw new UsageError(`unknown option '${token.rawName}'`);
    }
    if (token.value !== undefined) throw new UsageError(`option '${token.rawName}' takes no value`);
    options[token.name] = true;
  }
  if (command === 'tree' && rest.length > 0 && positionals[0] === rest[0] && !looksLikeWorkspace(rest[0])) {
    throw new UsageError(`unknown command '${rest[0]}' (commands: ${COMMANDS.join(', ')}; a workspace must exist)`);
  }
  return options;
}

function isUrl(text) {
  return /^[A-Za-z][A-Za-z0-9+.-]*:\/\//.test(text) || text.startsWith('file:');
}

function looksLikeWorkspace(text) {
  return text.includes('/') || isUrl(text) || fs.existsSync(text);
}

// The workspace argument as the URL handed to the module and the folder it names.
function resolveWorkspace(arg) {
  let url;
  let folder;
  if (arg === undefined) {
    folder = process.cwd();
    url = pathToFileURL(folder).href;
  } else if (isUrl(arg)) {
    let parsed;
    try {
      parsed = new URL(arg);
    } catch {
      throw new UsageError(`not a valid URL: ${arg}`);
    }
    if (parsed.protocol !== 'file:') throw new UsageError(`not a file URL: ${arg}`);
    // On Windows a local path without a drive letter names nothing (as it does to the module).
    if (process.platform === 'win32' && !parsed.hostname && !/^\/[A-Za-z](:|%3A)/i.test(parsed.pathname)) {
      throw new UsageError(`workspace not found: ${arg}`);
    }
    try {
      folder = fileURLToPath(parsed);
    } catch (error) {
      throw new UsageError(`${error.message}: ${arg}`);
    }
    url = arg;
  } else {
    folder = path.resolve(arg);
    url = pathToFileURL(folder).href;
  }
  const stat = fs.statSync(folder, { throwIfNoEntry: false });
  if (!stat) throw new UsageError(`workspace not found: ${arg}`);
  if (!stat.isDirectory()) throw new UsageError(`workspace is not a folder: ${arg}`);
  return { url, folder };
}

const hasSurrogates = (text) => /[\uD800-\uDFFF]/.test(text);

// Code-point offsets at which the lines of `text` start. Without a character outside the Basic
// Multilingual Plane, UTF-16 offsets are code-point offsets and the breaks are found by search;
// otherwise one pass over the UTF-16 units counts the code points.
function lineStarts(text, surrogates = hasSurrogates(text)) {
  const starts = [0];
  if (!surrogates) {
    let lf = text.indexOf('\n');
    let cr = text.indexOf('\r');
    while (lf !== -1 || cr !== -1) {
      const at = cr === -1 || (lf !== -1 && lf < cr) ? lf : cr + 1 === lf ? lf : cr;
      starts.push(at + 1);
      if (lf !== -1 && lf <= at) lf = text.indexOf('\n', at + 1);
      if (cr !== -1 && cr <= at) cr = text.indexOf('\r', at + 1);
    }
    return starts;
  }
  let points = 0;
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    points += 1;
    if (unit === 10) {
      starts.push(points);
    } else if (unit === 13) {
      if (text.charCodeAt(i + 1) === 10) {
        i += 1;
        points += 1;
      }
      starts.push(points);
    } else if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next <= 0xdfff) i += 1;
    }
  }
  return starts;
}

// 1-based line and code-point column of a code-point offset.
function lineColumn(starts, offset) {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid] <= offset) low = mid;
    else high = mid - 1;
  }
  return { line: low + 1, column: offset - starts[low] + 1 };
}

const byName = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);
const FIXED = ['base', 'rawfile', 'resfile'];
// base first, then the other fixed names, then qualifier directories by name.
const directoryOrder = (a, b) => {
  const rank = (d) => (FIXED.includes(d.name) ? FIXED.indexOf(d.name) : FIXED.length);
  return rank(a) - rank(b) || byName(a, b);
};

// A relative path with '/' between its parts on every system (Windows takes it too), so
// that the output reads the same everywhere.
const slashed = (relativePath) => relativePath.split(path.sep).join('/');

// Paths as a shell user would type them: relative when below the current folder.
function displayPath(p) {
  const r = path.relative(process.cwd(), p);
  return r && !r.startsWith('..') && !path.isAbsolute(r) ? slashed(r) : p;
}

// Why an element file cannot give entries, as { line, column, reason }, or null when it is
// fine. The add-on reads a file that is not UTF-8 as an empty text and lists only regular
// files, so these are looked at here.
function elementFileProblem(file, filePath, content) {
  if (content === '') {
    let bytes;
    try {
      bytes = fs.readFileSync(filePath);
    } catch (error) {
      return { line: 1, column: 1, reason: `cannot be read (${error.code ?? error.message})` };
    }
    if (bytes.length === 0) return { line: 1, column: 1, reason: 'empty file, not JSON5' };
    const bad = firstInvalidUtf8(bytes);
    if (bad !== null) {
      const before = new TextDecoder().decode(bytes.subarray(0, bad));
      const starts = lineStarts(before);
      const at = lineColumn(starts, [...before].length);
      return { ...at, reason: `not UTF-8 (byte 0x${bytes[bad].toString(16).padStart(2, '0')} at byte offset ${bad}); read as an empty text` };
    }
  }
  try {
    file.parse();
  } catch (error) {
    const m = /:(\d+):(\d+): (.*)$/s.exec(String(error.message));
    return m ? { line: Number(m[1]), column: Number(m[2]), reason: `not JSON5: ${m[3]}` } : { line: 1, column: 1, reason: `not JSON5: ${error.message}` };
  }
  return null;
}

// What the add-on's one pass over an element file's text tells this tool, as bits: the JSON5
// reader surely reads it, since it is strict JSON within the reader's bounds (without this
// bit only a parse can tell); it holds characters beyond the Basic Multilingual Plane, two
// UTF-16 units each; it holds a carriage return.
const READER_TAKES = 1;
const BEYOND_BMP = 2;
const CARRIAGE_RETURN = 4;

// Byte offset of the first byte that does not begin a valid UTF-8 sequence, or null.
function firstInvalidUtf8(bytes) {
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    if (b < 0x80) {
      i += 1;
      continue;
    }
    // Continuation count and the range the next byte must lie in (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    let more;
    let low = 0x80;
    let high = 0xbf;
    if (b >= 0xc2 && b <= 0xdf) more = 1;
    else if (b === 0xe0) [more, low] = [2, 0xa0];
    else if (b === 0xed) [more, high] = [2, 0x9f];
    else if (b >= 0xe1 && b <= 0xef) more = 2;
    else if (b === 0xf0) [more, low] = [3, 0x90];
    else if (b >= 0xf1 && b <= 0xf3) more = 3;
    else if (b === 0xf4) [more, high] = [3, 0x8f];
    else return i;
    if (i + more >= bytes.length) return i;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return i;
    for (let k = 2; k <= more; k += 1) if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf) return i;
    i += more + 1;
  }
  return null;
}

// Element files listed by name (*.json) that the add-on passes over because they are not
// regular files.
function irregularElementFiles(elementDir) {
  let items;
  try {
    items = fs.readdirSync(elementDir, { withFileTypes: true });
  } catch {
    return [];
  }
  return items
    .filter((d) => d.name.endsWith('.json') && !d.isFile())
    .map((d) => ({
      path: path.join(elementDir, d.name),
      reason: d.isSymbolicLink() ? 'a symbolic link, which is not followed' : d.isDirectory() ? 'a folder, not a regular file' : 'not a regular file',
    }));
}

const SKIPPED = (name) => name === 'node_modules' || name === 'oh_modules' || name.startsWith('.');

function readText(file) {
  try {
    return fs.readFileSync(file, 'utf8');
  } catch {
    return null;
  }
}

// Loose looks at a build profile's text, for explanations only: the add-on decides.
const hasKey = (text, key) => new RegExp(`(^|[{,\\s])["']?${key}["']?\\s*:`).test(text);

// Why a project's "modules" entry gave no module.
function whyNoModule(projectPath, entry) {
  if (entry === null || typeof entry !== 'object') return 'the entry is not an object';
  if (typeof entry.srcPath !== 'string') return 'the entry has no "srcPath"';
  const dir = path.resolve(projectPath, entry.srcPath);
  const stat = fs.statSync(dir, { throwIfNoEntry: false });
  if (!stat) return `its folder ${entry.srcPath} does not exist`;
  if (!stat.isDirectory()) return `${entry.srcPath} is not a folder`;
  const text = readText(path.join(dir, 'build-profile.json5'));
  if (text === null) return 'its folder has no build-profile.json5';
  if (!hasKey(text, 'targets')) return 'its build-profile.json5 has no "targets", so it is not taken for a module (library modules often have none)';
  return 'its build-profile.json5 is not valid JSON5, or its "targets" is not an array';
}

// build-profile.json5 files below `folder`, as the walk would meet them, up to `limit`.
function profilesBelow(folder, limit = 20) {
  const found = [];
  const pending = [folder];
  while (pending.length > 0 && found.length < limit) {
    const dir = pending.pop();
    let items;
    try {
      items = fs.readdirSync(dir, { withFileTypes: true });
    } catch {
      continue;
    }
    for (const item of items) {
      if (item.isDirectory() && !SKIPPED(item.name)) pending.push(path.join(dir, item.name));
      else if (item.name === 'build-profile.json5' && item.isFile()) found.push(path.join(dir, item.name));
    }
  }
  return found.sort();
}

// Why a workspace has no projects: a list of sentences.
function whyNoProjects(folder) {
  const excluded = folder.split(path.sep).filter((part) => part && SKIPPED(part));
  if (excluded.length > 0) {
    return [`the workspace path goes through '${excluded[0]}': folders named node_modules or oh_modules, or beginning with '.', are never entered, and nothing below them is found`];
  }
  const own = readText(path.join(folder, 'build-profile.json5'));
  if (own !== null && hasKey(own, 'targets') && !hasKey(own, 'modules')) {
    let up = path.dirname(folder);
    let project = null;
    for (let i = 0; i < 6 && up !== path.dirname(up); i += 1, up = path.dirname(up)) {
      const text = readText(path.join(up, 'build-profile.json5'));
      if (text !== null && hasKey(text, 'app') && hasKey(text, 'modules')) {
        project = up;
        break;
      }
    }
    return [`${displayPath(folder)} is a module folder (its build-profile.json5 lists "targets"), not a workspace: give the folder of its project${project ? `, ${displayPath(project)},` : ''} or a folder above it`];
  }
  const profiles = profilesBelow(folder);
  if (profiles.length === 0) {
    return ['there is no build-profile.json5 below it: a project is a folder whose build-profile.json5 has an "app" object and a "modules" array'];
  }
  return profiles.slice(0, 5).map((file) => {
    const text = readText(file) ?? '';
    const what = !hasKey(text, 'app') && hasKey(text, 'targets')
      ? 'a module profile (it lists "targets"), whose project profile is missing'
      : !hasKey(text, 'app') ? 'not a project profile: it has no "app" object'
        : !hasKey(text, 'modules') ? 'not a project profile: it has no "modules" array'
          : 'not a project profile: not valid JSON5, or "app" is not an object or "modules" not an array';
    return `${displayPath(file)}: ${what}`;
  });
}

// Everything below the workspace folder, as plain data. An element file reachable from
// several products is read and parsed once, and handed to `read`, when given, right then.
// Problems with element files go to `problems`. With `read` (the text of refs, which needs
// only the files and their problems) what only the tree and the JSON show is left out: module
// names, product settings, qualifiers and the reasons for missing modules.
function walk(q, workspace, read = null) {
  const whole = read === null;
  const files = new Map();
  const problems = new Map();
  const detector = q.ProjectDetector.create(workspace.url);
  const fsPathOf = (object) => localPath(object.getUri());
  const textFacts = toolsOf(q)._elementTextFacts;

  const elementFiles = (directory) => {
    const elementDirectory = q.ElementDirectory.from(directory);
    if (elementDirectory === null) return [];
    for (const bad of irregularElementFiles(fsPathOf(elementDirectory))) {
      problems.set(bad.path, { path: bad.path, line: 1, column: 1, reason: bad.reason });
    }
    // Files, directories and projects are sorted before they are read, so that the walk reads
    // the files in the order of the tree.
    return q.ElementJsonFile.findAll(elementDirectory)
      .map((file) => {
        // getUri makes a new Uri each time: one serves both.
        const fileUri = file.getUri();
        const filePath = localPath(fileUri);
        return { file, filePath, uri: fileUri.toString(), name: path.basename(filePath) };
      })
      .sort(byName)
      .map(({ file, filePath, uri }) => {
        let entry = files.get(uri);
        if (!entry) {
          const content = file.getContent();
          const refs = q.ElementJsonFileReference.findAll(file);
          entry = { name: path.basename(filePath), path: filePath, uri, content, refs, entryCount: refs.length, places: [] };
          files.set(uri, entry);
          const facts = textFacts(file);
          entry.strictJson = (facts & READER_TAKES) !== 0;
          entry.surrogates = (facts & BEYOND_BMP) !== 0;
          entry.carriageReturns = (facts & CARRIAGE_RETURN) !== 0;
          const problem = entry.strictJson ? null : elementFileProblem(file, filePath, content);
          if (problem) problems.set(filePath, { path: filePath, ...problem });
          if (read !== null) read(entry);
        }
        return entry;
      });
  };

  const directoriesOf = (resource) => q.ResourceDirectory.findAll(resource)
    .map((directory) => {
      const directoryPath = fsPathOf(directory);
      const qualifiers = whole ? directory.getQualifiers() : [];
      return {
        directory,
        name: path.basename(directoryPath),
        path: directoryPath,
        uri: directory.getUri().toString(),
        kind: typeof qualifiers === 'string' ? qualifiers : 'qualifiers',
        qualifiers: Array.isArray(qualifiers)
          ? qualifiers.map((x) => ({ type: x.qualifier_type, value: x.qualifier_value }))
          : [],
      };
    })
    .sort(directoryOrder)
    .map(({ directory, ...found }) => ({ ...found, elementFiles: elementFiles(directory) }));

  const projects = q.Project.findAll(detector)
    .map((project) => ({ project, path: fsPathOf(project) }))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0))
    .map(({ project, path: projectPath }) => {
      const listed = whole ? listedModuleNames(project) : null;
      const productObjects = [];
      const modules = q.Module.findAll(project).map((module) => {
        const { name, source } = whole ? moduleNameOf(module, listed) : { name: '', source: null };
        const products = q.Product.findAll(module);
        productObjects.push(...products);
        return {
          name: whole ? module.getModuleName() : '',
          displayName: name,
          nameSource: source,
          path: fsPathOf(module),
          uri: module.getUri().toString(),
          products: products.map((product) => ({
            name: product.getName(),
            config: whole ? product.getCurrentTargetConfig() : null,
            sourceDirectories: whole ? product.getSourceDirectories().map(localPath) : [],
            resourceDirectories: whole ? product.getResourceDirectories().map(localPath) : [],
            resources: q.Resource.findAll(product).map((resource) => ({
              path: fsPathOf(resource),
              uri: resource.getUri().toString(),
              directories: directoriesOf(resource),
            })),
          })),
        };
      });
      const foundPaths = new Set(modules.map((m) => path.resolve(m.path)));
      const listedModules = whole ? project.getParsedBuildProfile().modules : null;
      const missing = (Array.isArray(listedModules) ? listedModules : [])
        .filter((entry) => !(entry && typeof entry.srcPath === 'string' && foundPaths.has(path.resolve(projectPath, entry.srcPath))))
        .map((entry) => ({
          name: typeof entry?.name === 'string' ? entry.name : '',
          srcPath: typeof entry?.srcPath === 'string' ? entry.srcPath : null,
          reason: whyNoModule(projectPath, entry),
        }));
      const scope = appScopeOf(q, project, productObjects);
      return {
        path: projectPath,
        uri: project.getUri().toString(),
        appScope: scope && { path: fsPathOf(scope), uri: scope.getUri().toString(), directories: directoriesOf(scope) },
        modules,
        missingModules: missing,
      };
    });

  // Where each file was reached from, for the entries' context, in the order of the tree.
  const ordered = [];
  const place = (file, project, module, directory, product) => {
    if (file.places.length === 0 && !file.project) {
      Object.assign(file, { project, module, directory });
      ordered.push(file);
    }
    if (product && !file.places.includes(product)) file.places.push(product);
  };
  for (const project of projects) {
    for (const module of project.modules) {
      for (const product of module.products) {
        for (const resource of product.resources) {
          for (const directory of resource.directories) {
            for (const file of directory.elementFiles) place(file, project, module, directory, product.name);
          }
        }
      }
    }
    for (const directory of project.appScope?.directories ?? []) {
      for (const file of directory.elementFiles) place(file, project, null, directory, null);
    }
  }
  const notes = projects.length === 0 ? whyNoProjects(workspace.folder) : [];
  return { projects, files: ordered, notes, problems: [...problems.values()].sort((a, b) => (a.path < b.path ? -1 : 1)) };
}

const relative = (from, to) => slashed(path.relative(from, to)) || '.';

function qualifierSummary(directory) {
  if (directory.kind !== 'qualifiers') return '';
  return `  (${directory.qualifiers.map((x) => `${x.type} ${x.value}`).join(', ')})`;
}

function configuredResources(product) {
  const directories = product.config?.resource?.directories;
  if (!Array.isArray(directories) || directories.length === 0) return '';
  return `  (resource directories: ${directories.map((d) => (typeof d === 'string' ? d : JSON.stringify(d))).join(', ')})`;
}

function moduleLabel(module) {
  if (module.nameSource === 'project') return `${module.displayName}  MODULE_FOLDER  (name from the project's module list; its profile has none)`;
  return `${module.displayName || '(unnamed)'}  MODULE_FOLDER`;
}

function directoryLines(lines, indent, directories) {
  for (const directory of directories) {
    lines.push(`${indent}${directory.name}${qualifierSummary(directory)}`);
    for (const file of directory.elementFiles) {
      const count = file.entryCount === 0 ? 'no string entries' : `${file.entryCount} ${file.entryCount === 1 ? 'entry' : 'entries'}`;
      lines.push(`${indent}  element/${file.name}  ${count}`);
    }
  }
}

function treeText(workspace, model) {
  const lines = [`Workspace ${workspace.folder}`];
  if (model.projects.length === 0) {
    lines.push('  (no projects)');
    for (const note of model.notes) lines.push(`  why: ${note}`);
  }
  for (const project of model.projects) {
    lines.push(`  Project ${relative(workspace.folder, project.path)}`);
    if (project.appScope) {
      lines.push(`    Application scope ${relative(project.path, project.appScope.path)}  (resources of the whole application)`);
      directoryLines(lines, '      ', project.appScope.directories);
    }
    if (project.modules.length === 0) lines.push('    (no modules)');
    for (const module of project.modules) {
      lines.push(`    Module ${moduleLabel(module).replace('MODULE_FOLDER', relative(project.path, module.path))}`);
      if (module.products.length === 0) lines.push('      (no products: its build-profile.json5 lists no "targets")');
      const listed = new Set();
      for (const product of module.products) {
        lines.push(`      Product ${product.name || '(unnamed)'}${configuredResources(product)}`);
        for (const resource of product.resources) {
          const where = `Resource root ${relative(module.path, resource.path)}`;
          if (listed.has(resource.uri)) {
            lines.push(`        ${where}  (listed above)`);
            continue;
          }
          listed.add(resource.uri);
          const exists = fs.statSync(resource.path, { throwIfNoEntry: false })?.isDirectory();
          lines.push(`        ${where}${!exists ? '  (does not exist)' : resource.directories.length === 0 ? '  (no resource directories)' : ''}`);
          directoryLines(lines, '          ', resource.directories);
        }
      }
    }
    for (const m of project.missingModules) {
      lines.push(`    (not a module: ${m.name || '(unnamed)'}${m.srcPath ? `  ${m.srcPath}` : ''}: ${m.reason})`);
    }
  }
  return lines.join('\n');
}

const directoryJson = (directory) => ({
  name: directory.name,
  path: directory.path,
  uri: directory.uri,
  kind: directory.kind,
  qualifiers: directory.qualifiers,
  elementFiles: directory.elementFiles.map((file) => ({
    name: file.name, path: file.path, uri: file.uri, entries: file.entryCount,
  })),
});

function treeJson(workspace, model) {
  return {
    workspace: workspace.url,
    workspacePath: workspace.folder,
    notes: model.notes,
    projects: model.projects.map((project) => ({
      path: project.path,
      uri: project.uri,
      appScope: project.appScope && { path: project.appScope.path, uri: project.appScope.uri, directories: project.appScope.directories.map(directoryJson) },
      modules: project.modules.map((module) => ({
        name: module.name,
        listedName: module.nameSource === 'project' ? module.displayName : null,
        path: module.path,
        uri: module.uri,
        products: module.products.map((product) => ({
          name: product.name,
          sourceDirectories: product.sourceDirectories,
          resourceDirectories: product.resourceDirectories,
          resources: product.resources.map((resource) => ({
            path: resource.path,
            uri: resource.uri,
            directories: resource.directories.map(directoryJson),
          })),
        })),
      })),
      missingModules: project.missingModules,
    })),
  };
}


// A stored text without its quotes: one leading and one trailing quote removed, if there.
function unquoted(full) {
  const start = full.startsWith('"') ? 1 : 0;
  return full.slice(start, full.length > start && full.endsWith('"') ? -1 : undefined);
}

// The texts of a file's entries. Positions count code points, and in a text without surrogate
// pairs they are its UTF-16 offsets: there the texts are cut from the file's text rather than
// asked of each reference, which makes a new string every time.
function textsOf(file) {
  if (file.texts) return file.texts;
  const text = file.content;
  file.texts = file.surrogates
    ? {
      name: (ref) => ref.getNameText(),
      value: (ref) => ref.getValueText(),
      valueFull: (ref) => ref.getValueFullText(),
    }
    : {
      name: (ref) => unquoted(text.slice(ref.getNameStart(), ref.getNameEnd())),
      value: (ref) => unquoted(text.slice(ref.getValueStart(), ref.getValueEnd())),
      valueFull: (ref) => text.slice(ref.getValueStart(), ref.getValueEnd()),
    };
  return file.texts;
}

// Calls visit(ref, type, name, ets, json) for each entry of `file` whose app.<type>.<name> or
// $<type>:<name> contains `filter` (every entry when there is none). The two forms are made
// as toEtsFormat and toJsonFormat make them, from the type and name read once.
function eachEntry(file, filter, visit) {
  const texts = textsOf(file);
  for (const ref of file.refs) {
    const type = ref.getElementType();
    const name = texts.name(ref);
    const ets = `app.${type}.${name}`;
    const json = `$${type}:${name}`;
    if (filter === undefined || ets.includes(filter) || json.includes(filter)) visit(ref, type, name, ets, json);
  }
}

const lineStartsOf = (file) => (file.lineStarts ??= lineStarts(file.content, file.surrogates));

// Not Math.max(...list): spreading a large list overflows the stack.
const widest = (list, width) => list.reduce((most, item) => Math.max(most, width(item)), 0);

// Columns a terminal gives a text: wide (East Asian wide and fullwidth, emoji) characters two,
// combining marks and other zero-width characters none.
const ZERO_WIDTH = /[\p{Mn}\p{Me}\p{Cf}]/u;
const EMOJI = /\p{Emoji_Presentation}/u;
function isWide(cp) {
  return (cp >= 0x1100 && cp <= 0x115f) || (cp >= 0x2e80 && cp <= 0x303e) || (cp >= 0x3041 && cp <= 0x33ff) ||
    (cp >= 0x3400 && cp <= 0x4dbf) || (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xa000 && cp <= 0xa4cf) ||
    (cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xfe30 && cp <= 0xfe4f) ||
    (cp >= 0xff00 && cp <= 0xff60) || (cp >= 0xffe0 && cp <= 0xffe6) || (cp >= 0x20000 && cp <= 0x3fffd);
}
function displayWidth(text) {
  if (/^[\x20-\x7e]*$/.test(text)) return text.length;
  let width = 0;
  for (const ch of text) {
    const cp = ch.codePointAt(0);
    if (cp < 0x20 || ZERO_WIDTH.test(ch)) continue;
    width += isWide(cp) || EMOJI.test(ch) ? 2 : 1;
  }
  return width;
}
const padTo = (text, width) => text + ' '.repeat(Math.max(0, width - displayWidth(text)));

// Columns are aligned within each file's run of lines, and never wider than this: one long
// name must not push every other line far to the right.
const MAX_ALIGN = 48;
// The padding to a column, and the two spaces before the next.
const PADS = Array.from({ length: MAX_ALIGN + 1 }, (_, n) => ' '.repeat(n + 2));

// Text gathered as UTF-8 in large buffers, each piece encoded as soon as it is made: the output
// of refs can be megabytes, which one string would hold twice over (its units are two bytes
// as soon as one is not Latin-1) before being encoded at the write.
const BLOCK = 1 << 20;
class Utf8Blocks {
  constructor() {
    this.block = null;
    this.used = 0;
  }

  // The bytes of `text`, a view of the block they went into.
  add(text) {
    // No UTF-16 unit takes more than three bytes.
    if (this.block === null || this.block.length - this.used < 3 * text.length) {
      this.block = Buffer.allocUnsafe(Math.max(BLOCK, 3 * text.length));
      this.used = 0;
    }
    const start = this.used;
    this.used += this.block.write(text, start);
    return this.block.subarray(start, this.used);
  }
}

// The lines of `refs` for the entries of one file that match `filter`, each ending in a line
// break, or null when none does. It runs once for each of thousands of entries in a process
// that ends soon after, mostly before the engine has optimized it: each step saved counts.
function fileRefsText(file, filter) {
  const refs = file.refs;
  const count = refs.length;
  if (count === 0) return null;
  const text = file.content;
  // Without surrogate pairs, code-point offsets are UTF-16 offsets and texts are cut from the
  // file's text rather than asked of each reference, which makes a new string every time.
  const cut = !file.surrogates;
  const positions = new Array(4 * count);
  let ordered = true;
  for (let i = 0, end = 0; i < count; i += 1) {
    const ref = refs[i];
    const nameStart = ref.getNameStart();
    const nameEnd = ref.getNameEnd();
    const valueStart = ref.getValueStart();
    const valueEnd = ref.getValueEnd();
    positions[4 * i] = nameStart;
    positions[4 * i + 1] = nameEnd;
    positions[4 * i + 2] = valueStart;
    positions[4 * i + 3] = valueEnd;
    if (Math.min(nameStart, valueStart) < end) ordered = false;
    end = Math.max(nameEnd, valueEnd);
  }
  // In strict JSON the entries of one type are the objects of one array, so between two
  // entries of different types that array's ']' stands: with none between them, the next
  // entry has the type of the one before, which then need not be asked for.
  const sameType = cut && ordered && file.strictJson;
  // In strict JSON every name is a string in double quotes.
  const quoted = cut && file.strictJson;
  // Lines are counted on the way, break by break, where every break is a \n and offsets are
  // UTF-16 offsets; elsewhere the file's line index says.
  const walked = ordered && cut && !file.carriageReturns;
  const starts = walked ? null : lineStartsOf(file);
  // Per line: the two forms' beginnings, which stay while the type does, the name, and the
  // width of app.<type>.<name>, which is the widths of its parts added.
  const etsPrefixes = [];
  const jsonPrefixes = [];
  const names = [];
  const widths = [];
  const values = [];
  const lines = [];
  const columns = [];
  let type = '';
  let etsPrefix = '';
  let jsonPrefix = '';
  let typeWidth = 0;
  let etsWidth = 0;
  let jsonWidth = 0;
  let bracket = -1;
  let line = 0;
  let lineStart = 0;
  let lineEnd = walked ? text.indexOf('\n') : -1;
  for (let i = 0; i < count; i += 1) {
    const nameStart = positions[4 * i];
    const nameEnd = positions[4 * i + 1];
    const valueStart = positions[4 * i + 2];
    const valueEnd = positions[4 * i + 3];
    let typeAgain = !sameType || i === 0;
    if (!typeAgain) {
      const after = Math.max(positions[4 * i - 3], positions[4 * i - 1]);
      if (bracket < after) {
        bracket = text.indexOf(']', after);
        if (bracket === -1) bracket = text.length;
      }
      typeAgain = bracket < Math.min(nameStart, valueStart);
    }
    if (typeAgain) {
      type = refs[i].getElementType();
      etsPrefix = `app.${type}.`;
      jsonPrefix = `$${type}:`;
      typeWidth = displayWidth(type);
    }
    const name = quoted ? text.slice(nameStart + 1, nameEnd - 1) : cut ? unquoted(text.slice(nameStart, nameEnd)) : refs[i].getNameText();
    if (filter !== undefined && !(etsPrefix + name).includes(filter) && !(jsonPrefix + name).includes(filter)) continue;
    if (walked) {
      while (lineEnd !== -1 && lineEnd < nameStart) {
        line += 1;
        lineStart = lineEnd + 1;
        lineEnd = text.indexOf('\n', lineStart);
      }
      lines.push(line + 1);
      columns.push(nameStart - lineStart + 1);
    } else if (ordered) {
      while (line + 1 < starts.length && starts[line + 1] <= nameStart) line += 1;
      lines.push(line + 1);
      columns.push(nameStart - starts[line] + 1);
    } else {
      const at = lineColumn(starts, nameStart);
      lines.push(at.line);
      columns.push(at.column);
    }
    // Widths as a terminal shows them: 'app.' and '.' take one column a character.
    const w = 5 + typeWidth + displayWidth(name);
    if (w <= MAX_ALIGN && w > etsWidth) etsWidth = w;
    // $<type>:<name> is app.<type>.<name> less three ASCII columns.
    if (w - 3 <= MAX_ALIGN && w - 3 > jsonWidth) jsonWidth = w - 3;
    etsPrefixes.push(etsPrefix);
    jsonPrefixes.push(jsonPrefix);
    names.push(name);
    widths.push(w);
    values.push(cut ? text.slice(valueStart, valueEnd) : refs[i].getValueFullText());
  }
  const shown = names.length;
  if (shown === 0) return null;
  // Each line made in one template of few pieces: joining them copies piece by piece.
  const tail = `  ${displayPath(file.path)}:`;
  const out = new Array(shown + 1);
  for (let i = 0; i < shown; i += 1) {
    const w = widths[i];
    const name = names[i];
    out[i] = `${etsPrefixes[i]}${name}${PADS[Math.max(0, etsWidth - w)]}${jsonPrefixes[i]}${name}${PADS[Math.max(0, jsonWidth - (w - 3))]}${values[i]}${tail}${lines[i]}:${columns[i]}`;
  }
  out[shown] = '';
  return out.join('\n');
}

// The text of `refs` is made file by file as the walk reads them: each file's lines are
// encoded at once, and its text, references and line index die young instead of living, and
// being moved by the collector, until the end.
function refsTextReader(filter) {
  const out = new Utf8Blocks();
  return (file) => {
    const text = fileRefsText(file, filter);
    file.refsText = text === null ? null : out.add(text);
    Object.assign(file, { content: null, refs: null, texts: null, lineStarts: null });
  };
}

// The encoded lines of the files in the order of the tree, less the last line break, in as
// few buffers as that order allows; null when no file has any. The walk reads the files in
// that order, so those of one block follow each other in it.
function refsText(model) {
  const pieces = [];
  for (const file of model.files) {
    const bytes = file.refsText;
    if (!bytes) continue;
    const last = pieces[pieces.length - 1];
    if (last && last.buffer === bytes.buffer && last.byteOffset + last.length === bytes.byteOffset) {
      pieces[pieces.length - 1] = Buffer.from(last.buffer, last.byteOffset, last.length + bytes.length);
    } else {
      pieces.push(bytes);
    }
  }
  if (pieces.length === 0) return null;
  const end = pieces.length - 1;
  pieces[end] = pieces[end].subarray(0, pieces[end].length - 1);
  return pieces;
}

// Why `refs` found nothing: the line printed in place of the entries.
function noEntriesText(model, filter, total) {
  if (model.projects.length === 0) return ['(no entries: no projects)', ...model.notes.map((n) => `why: ${n}`)].join('\n');
  if (total === 0) return '(no entries: no element file below the workspace holds an entry whose value is a string)';
  let text = `(no entries: none of the ${total} entries has '${filter}' in its app.<type>.<name> or $<type>:<name>; the filter is case-sensitive)`;
  if (looksLikeWorkspace(filter)) text += `\n(the filter names a folder or URL: to read it as the workspace, give -w ${filter})`;
  return text;
}

function refsJson(workspace, filter, model) {
  const entries = [];
  for (const file of model.files) {
    eachEntry(file, filter, (ref, type, name, ets, json) => {
      const nameStart = ref.getNameStart();
      const valueStart = ref.getValueStart();
      const nameAt = lineColumn(lineStartsOf(file), nameStart);
      const valueAt = lineColumn(lineStartsOf(file), valueStart);
      entries.push({
        ets,
        json,
        type,
        name,
        value: textsOf(file).value(ref),
        path: file.path,
        uri: file.uri,
        line: nameAt.line,
        column: nameAt.column,
        valueLine: valueAt.line,
        valueColumn: valueAt.column,
        nameStart,
        nameEnd: ref.getNameEnd(),
        valueStart,
        valueEnd: ref.getValueEnd(),
        project: file.project.path,
        scope: file.module ? 'module' : 'application',
        module: file.module ? file.module.displayName : null,
        products: file.places,
        directory: file.directory.name,
      });
    });
  }
  return { workspace: workspace.url, workspacePath: workspace.folder, filter: filter ?? null, entries };
}

// Qualifier pieces in words. The locale data is loaded only for this command.
let names = null;
const displayName = (type, code) => {
  names ??= Object.fromEntries(['language', 'script', 'region'].map((t) => [t, new Intl.DisplayNames(['en'], { type: t, fallback: 'none' })]));
  try {
    return names[type].of(code);
  } catch {
    return undefined;
  }
};
const DENSITY = { sdpi: 120, mdpi: 160, ldpi: 240, xldpi: 320, xxldpi: 480, xxxldpi: 640 };
const DEVICE = { phone: 'phone', tablet: 'tablet', car: 'car head unit', tv: 'TV', wearable: 'wearable', '2in1': '2-in-1 device' };
const FIXED_MEANING = {
  base: 'the fixed directory of default resources',
  rawfile: 'the fixed directory of raw files, packed as they are',
  resfile: 'the fixed directory of files unpacked into the application sandbox',
};

function describePiece(q, piece, mcc) {
  const { type, value } = piece;
  const lower = value.toLowerCase();
  const code = (prefix) => value.split(prefix).join('');
  switch (type) {
    case 'MCC': return `mobile country code ${code('mcc')}`;
    case 'MNC': return `mobile network code ${code('mnc')}${mcc ? ` under MCC ${mcc}` : ''}`;
    case 'RegionCode': {
      const name = displayName('region', value);
      return `country or region${name ? `: ${name}` : ''}`;
    }
    case 'LanguageCode': {
      if (value.length === 4) {
        const name = displayName('script', value[0].toUpperCase() + value.slice(1).toLowerCase());
        return `script${name ? `: ${name}` : ''}`;
      }
      const name = displayName('language', lower);
      let text = `language${name ? `: ${name}` : ''}`;
      // A two-letter piece is taken as a language even where it is also a region code.
      if (value.length === 2 && q.QualifierUtils.isRegionCode(value)) {
        const region = displayName('region', value);
        text += `; ${value} is also the region code of ${region ?? value}, but here it is read as a language`;
      }
      return text;
    }
    case 'Orientation': return `screen orientation: ${lower}, ${lower === 'vertical' ? 'portrait' : 'landscape'}`;
    case 'DeviceType': return `device type: ${DEVICE[lower] ?? lower}`;
    case 'ColorMode': return `colour mode: ${lower}`;
    case 'ScreenDensity': return `screen density: ${lower}${DENSITY[lower] ? `, up to ${DENSITY[lower]} dpi` : ''}`;
    default: return type;
  }
}

// The kinds that may follow the language, script and region, in their order.
const ORDERED = [
  { kind: 'Orientation', words: 'vertical or horizontal', test: 'isOrientation' },
  { kind: 'DeviceType', words: 'phone, tablet, car, tv, wearable or 2in1', test: 'isDeviceType' },
  { kind: 'ColorMode', words: 'dark or light', test: 'isColorMode' },
  { kind: 'ScreenDensity', words: 'sdpi, mdpi, ldpi, xldpi, xxldpi or xxxldpi', test: 'isScreenDensity' },
];
const codeNumber = (text) => (/^\+?\d+$/.test(text) ? Number(text.replace('+', '')) : null);

// Why `name` is not a qualifier name, found by retracing the analysis with the add-on's own
// predicates: which piece failed and what was expected there.
function whyNotQualifier(q, name) {
  const u = q.QualifierUtils;
  const parts = name.split('-').filter(Boolean);
  const none = 'it has no pieces: a qualifier name is made of pieces joined by "-" and "_"';
  if (parts.length === 0) return none;
  const groupPiece = (piece, group) => {
    if (piece.length === 2 && u.isLanguageCode(piece)) return null;
    if (u.isRegionCode(piece)) return null;
    if ((piece.length === 3 || piece.length === 4) && /^\p{Alphabetic}+$/u.test(piece)) return null;
    if (u.isLanguageCode(piece)) return null;
    const hint = u.isRegionCode(piece.toUpperCase()) ? ` (region codes are upper case: ${piece.toUpperCase()})` : '';
    return `'${piece}' in '${group}' is neither a language code, a region code, nor a three- or four-letter script or language code${hint}`;
  };
  const group = (text) => {
    for (const piece of text.split('_').filter(Boolean)) {
      const why = groupPiece(piece, text);
      if (why) return why;
    }
    return null;
  };
  let stage = 0;
  let lastKind = null;
  for (let i = 0; i < parts.length; i += 1) {
    const part = parts[i];
    if (part.includes('_')) {
      if (i === 0 && part.startsWith('mcc') && part.includes('_mnc')) {
        const [p0, p1, ...more] = part.split('_');
        if (!u.isMccCode(p0)) return `'${p0}' is not a known mobile country code (mcc followed by a number such as 460)`;
        const mcc = codeNumber(p0.split('mcc').join(''));
        if (!u.isMncCode(p1, mcc)) return p1 === '' ? `the piece after '${p0}_' is empty: a network code such as mnc00 must follow` : `'${p1}' is not a mobile network code allowed under MCC ${mcc}`;
        const why = more.length > 0 ? group(more.join('_')) : null;
        if (why) return why;
      } else {
        if (stage > 1) return `the group '${part}' (language, script, region) comes after the ${lastKind} piece '${parts[i - 1]}': groups must come first`;
        const why = group(part);
        if (why) return why;
      }
      stage = 1;
      lastKind = 'language or region';
      continue;
    }
    if (i === 0 && (u.isLanguageCode(part) || u.isRegionCode(part))) {
      stage = 1;
      lastKind = 'language or region';
      continue;
    }
    const row = ORDERED.findIndex((r, at) => at >= stage - 1 && u[r.test](part));
    if (row >= 0) {
      stage = row + 2;
      lastKind = ORDERED[row].kind;
      continue;
    }
    const kindOf = ORDERED.find((r) => u[r.test](part));
    if (kindOf) {
      return kindOf.kind === lastKind
        ? `'${part}' is a second ${kindOf.kind}: each kind may stand once`
        : `'${part}' is a ${kindOf.kind}, which must come before the ${lastKind} '${parts[i - 1]}' (order: orientation, device type, colour mode, density)`;
    }
    if (/^mcc|^mnc/i.test(part)) return `'${part}': mobile country and network codes stand only at the start, together, as in mcc460_mnc00`;
    if (i > 0 && (u.isLanguageCode(part) || u.isRegionCode(part))) {
      return `'${part}' is a language or region code, which may stand only in the first piece or in a group joined by "_", as in zh_CN`;
    }
    if (i === 0 && (part.length === 3 || part.length === 4) && /^\p{Alphabetic}+$/u.test(part)) {
      return `'${part}' may be a script or three-letter language code, which is read only inside a group joined by "_", as in zh_Hant_TW`;
    }
    const expected = i === 0 ? 'a language or region code, or ' : '';
    const hint = i === 0 && u.isRegionCode(part.toUpperCase()) ? ` (region codes are upper case: ${part.toUpperCase()})` : '';
    return `'${part}' is not a qualifier: expected ${expected}${ORDERED.slice(Math.max(0, stage - 1)).map((r) => r.words).join(', or ')}${hint}`;
  }
  // Every part passed, so none held a piece (an underscore alone, as in '_').
  return none;
}

function analyse(q, name) {
  const pieces = q.QualifierUtils.analyzeQualifier(name).map((x) => ({ type: x.qualifierType, value: x.qualifierValue }));
  const mcc = pieces.find((p) => p.type === 'MCC')?.value.split('mcc').join('');
  const qualifier = pieces.length > 0;
  const fixed = FIXED.includes(name) ? name : null;
  return {
    name,
    qualifier,
    fixed,
    reason: qualifier ? null : fixed ? `it is ${FIXED_MEANING[fixed]}` : whyNotQualifier(q, name),
    pieces: pieces.map((p) => ({ ...p, description: describePiece(q, p, mcc) })),
  };
}

function qualifierText(results) {
  return results
    .map((r) => {
      if (!r.qualifier) return `${r.name} is not a qualifier name (${r.reason})`;
      const width = widest(r.pieces, (p) => displayWidth(p.value));
      const typeWidth = widest(r.pieces, (p) => p.type.length);
      const lines = r.pieces.map((p) => `  ${padTo(p.value, width)} → ${p.type.padEnd(typeWidth)}  (${p.description})`);
      return [`${r.name}`, ...lines].join('\n');
    })
    .join('\n\n');
}

// The entries that only this tool asks for, from a second load of the add-on's binary `q` came
// from: a load whose exports object names such an entry gets just that, and leaves the classes
// as they are (every other load, Node's require among them, gets the classes and no more).
function toolsOf(q) {
  const addon = Object.values(require.cache).find((m) => m.exports === q && m.filename.endsWith('.node'));
  const tools = { exports: { _elementTextFacts: undefined } };
  process.dlopen(tools, addon.filename);
  return tools.exports;
}

function loadAddon() {
  return require('..');
}

const warnings = (problems) => problems.map((p) => `quorvel: warning: ${displayPath(p.path)}:${p.line}:${p.column}: ${p.reason}\n`).join('');

// A pause for a descriptor that takes no more for now.
const PAUSE = new Int32Array(new SharedArrayBuffer(4));

// Writes the texts and buffers `pieces` to descriptor `fd` (1 or 2), then calls `done`. A pipe,
// a socket (what a Node parent's 'pipe' is) or a file is written straight to: making
// process.stdout for a pipe costs about a tenth of Node's own start-up. Anything else (a
// terminal, which on Windows wants its text converted) goes through the stream. A closed pipe
// (quorvel refs | head) ends the output quietly.
function writeOut(fd, pieces, done) {
  if (pieces.length === 0) {
    done();
    return;
  }
  let direct = false;
  try {
    const stat = fs.fstatSync(fd);
    direct = stat.isFIFO() || stat.isSocket() || stat.isFile();
  } catch {
    // No descriptor to look at: the stream says what it can.
  }
  if (!direct) {
    const stream = fd === 1 ? process.stdout : process.stderr;
    stream.on('error', (error) => {
      if (error.code === 'EPIPE') process.exit();
      throw error;
    });
    pieces.forEach((piece, i) => stream.write(piece, i === pieces.length - 1 ? done : undefined));
    return;
  }
  try {
    for (const piece of pieces) {
      const bytes = typeof piece === 'string' ? Buffer.from(piece) : piece;
      for (let at = 0; at < bytes.length;) {
        try {
          at += fs.writeSync(fd, bytes, at);
        } catch (error) {
          if (error.code !== 'EAGAIN') throw error;
          Atomics.wait(PAUSE, 0, 0, 1);
        }
      }
    }
  } catch (error) {
    if (error.code === 'EPIPE') process.exit();
    throw error;
  }
  done();
}

function run(argv) {
  const options = parseCommandLine(argv);
  if (options.help) return { out: HELP.trimEnd(), code: 0 };
  const { command, positionals, json } = options;
  // Only the requested form is built: either can be large.
  const print = (value, text) => (json ? JSON.stringify(value(), null, 2) : text());

  if (command === 'lsp') {
    if (!options.stdio) throw new UsageError('lsp speaks over standard input and output: start it as quorvel lsp --stdio');
    if (positionals.length > 0 || options.workspace !== undefined || json) throw new UsageError('lsp takes no workspace: it serves the root folder its editor opens');
    return { serve: true };
  }

  if (command === 'qualifier') {
    if (positionals.length === 0) throw new UsageError('qualifier needs at least one directory name');
    const q = loadAddon();
    const results = positionals.map((name) => analyse(q, name));
    return { out: print(() => results, () => qualifierText(results)), code: results.every((r) => r.qualifier) ? 0 : 1 };
  }

  if (command === 'refs') {
    if (positionals.length > 1) throw new UsageError(`too many arguments for refs: ${positionals.slice(1).join(' ')} (give the workspace with -w)`);
    const [filter] = positionals;
    const workspace = resolveWorkspace(options.workspace);
    const model = walk(loadAddon(), workspace, json ? null : refsTextReader(filter));
    const total = () => (filter === undefined ? 0 : model.files.reduce((sum, file) => sum + file.entryCount, 0));
    const text = () => refsText(model) ?? noEntriesText(model, filter, total());
    return { out: print(() => refsJson(workspace, filter, model), text), code: 0, problems: model.problems };
  }

  if (positionals.length > 1 || (positionals.length === 1 && options.workspace !== undefined)) {
    throw new UsageError(`too many arguments: ${positionals.slice(options.workspace !== undefined ? 0 : 1).join(' ')}`);
  }
  const workspace = resolveWorkspace(options.workspace ?? positionals[0]);
  const model = walk(loadAddon(), workspace);
  return { out: print(() => treeJson(workspace, model), () => treeText(workspace, model)), code: 0, problems: model.problems };
}

function main() {
  try {
    const result = run(process.argv.slice(2));
    if (result.serve) {
      require('../editor/server').startServer(process.stdin, process.stdout);
      return;
    }
    process.exitCode = result.code;
    // The process ends as soon as everything is written: left to end by itself, Node would
    // first take down, one by one, every object the walk made.
    let pending = 2;
    const written = () => {
      pending -= 1;
      if (pending === 0) process.exit();
    };
    const text = warnings(result.problems ?? []);
    writeOut(2, text === '' ? [] : [text], written);
    // A text, or buffers that would make a large one: each is written as it is, since the
    // output can be megabytes, which a concatenation would copy.
    writeOut(1, [...(typeof result.out === 'string' ? [result.out] : result.out), '\n'], written);
  } catch (error) {
    if (error instanceof UsageError) {
      process.stderr.write(`quorvel: ${error.message}\n${USAGE}\n`);
      process.exitCode = 2;
    } else {
      const message = String(error?.message ?? error).split('\n')[0];
      process.stderr.write(`quorvel: ${message}\n`);
      process.exitCode = 1;
    }
  }
}

if (require.main === module) main();

module.exports = { lineStarts, lineColumn, displayWidth, toolsOf };
