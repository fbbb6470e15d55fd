#!/usr/bin/env node
'use strict';
// quorvel from the shell: the structure of an OpenHarmony workspace, its element entries with
// editor positions, and what a resource directory name means.

const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');
const { parseArgs } = require('node:util');

const DEFAULT_WORKSPACE = path.join(__dirname, '..', 'examples', 'workspace');
const COMMANDS = ['tree', 'refs', 'qualifier'];
const USAGE = 'usage: quorvel [tree] [workspace] | quorvel refs [workspace] [filter] | quorvel qualifier <name>... [--json] [-h]';

const HELP = `${USAGE}

Commands
  quorvel [tree] [workspace]
      The workspace as an indented tree: projects, modules (name and folder), products,
      resource roots, resource directories with what their qualifiers mean, and element
      files with the number of entries in each.
  quorvel refs [workspace] [filter]
      Every element entry as  app.<type>.<name>  $<type>:<name>  "value"  file:line:column
      Only entries whose either form contains <filter> (case-sensitive) when one is given.
      With a single argument, it is the workspace when it contains "/", is a URL or names an
      existing file or folder, and the filter otherwise.
  quorvel qualifier <name>...
      What each piece of a resource directory name means, e.g. mcc460_mnc00-zh_CN-dark.
      Exits with 1 when a name is not a qualifier name.

Arguments
  workspace   a folder (relative to the current one) or a file: URL; by default the bundled
              examples/workspace

Options
  --json      machine-readable output (shapes described in the README)
  -h, --help  this text

Positions
  line and column are 1-based; columns count Unicode code points (characters), so an emoji
  outside the Basic Multilingual Plane is one column, not two. Line breaks are \\n, \\r\\n and \\r.
  Element entries are named entries whose value is a string: plurals and other array values
  are not listed.
  Directories and files are sorted by name, so the output is the same on every machine.

Exit status: 0 done, 1 not a qualifier name (qualifier) or the workspace could not be read,
2 bad arguments or a missing workspace.
`;

class UsageError extends Error {}

// Parsed command line: { command, positionals, json, help }.
function parseCommandLine(argv) {
  const { positionals, tokens } = parseArgs({
    args: argv,
    options: { json: { type: 'boolean' }, help: { type: 'boolean', short: 'h' } },
    allowPositionals: true,
    strict: false,
    tokens: true,
  });
  let json = false;
  let help = false;
  for (const token of tokens) {
    if (token.kind !== 'option') continue;
    if (token.name !== 'json' && token.name !== 'help') throw new UsageError(`unknown option '${token.rawName}'`);
    if (token.value !== undefined) throw new UsageError(`option '${token.rawName}' takes no value`);
    if (token.name === 'json') json = true;
    else help = true;
  }
  let command = 'tree';
  let rest = positionals;
  if (COMMANDS.includes(positionals[0])) {
    [command, ...rest] = positionals;
  } else if (positionals.length > 0 && !looksLikeWorkspace(positionals[0])) {
    throw new UsageError(`unknown command '${positionals[0]}' (commands: ${COMMANDS.join(', ')}; a workspace must exist)`);
  }
  return { command, positionals: rest, json, help };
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
    folder = DEFAULT_WORKSPACE;
    url = pathToFileURL(folder).href;
  } else if (isUrl(arg)) {
    let parsed;
    try {
      parsed = new URL(arg);
    } catch {
      throw new UsageError(`not a valid URL: ${arg}`);
    }
    if (parsed.protocol !== 'file:') throw new UsageError(`not a file URL: ${arg}`);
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

// Code-point offsets at which the lines of `text` start.
function lineStarts(text) {
  const starts = [0];
  let offset = 0;
  let previous = '';
  for (const ch of text) {
    offset += 1;
    if (ch === '\n' && previous === '\r') starts[starts.length - 1] = offset;
    else if (ch === '\n' || ch === '\r') starts.push(offset);
    previous = ch;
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

// A path as this system writes it. The add-on's paths are the same strings everywhere: on
// Windows the file URL file:///C:/w/x has the path /C:/w/x, which is C:\w\x.
function localPath(uri) {
  const fsPath = uri.fsPath();
  if (process.platform !== 'win32' || !/^\/[A-Za-z]:(\/|$)/.test(fsPath)) return fsPath;
  const native = fsPath.slice(1).replaceAll('/', '\\');
  if (native.length === 2) return `${native}\\`;
  return native.length > 3 && native.endsWith('\\') ? native.slice(0, -1) : native;
}

// Everything below the workspace folder, as plain data. An element file reachable from
// several products is read and parsed once.
function walk(q, workspaceUrl) {
  const files = new Map();
  const detector = q.ProjectDetector.create(workspaceUrl);
  const fsPathOf = (object) => localPath(object.getUri());

  const elementFiles = (directory) => {
    const elementDirectory = q.ElementDirectory.from(directory);
    if (elementDirectory === null) return [];
    return q.ElementJsonFile.findAll(elementDirectory)
      .map((file) => {
        const uri = file.getUri().toString();
        let entry = files.get(uri);
        if (!entry) {
          const filePath = localPath(file.getUri());
          entry = { name: path.basename(filePath), path: filePath, uri, file, refs: q.ElementJsonFileReference.findAll(file), places: [] };
          files.set(uri, entry);
        }
        return entry;
      })
      .sort(byName);
  };

  const projects = q.Project.findAll(detector)
    .map((project) => ({
      path: fsPathOf(project),
      uri: project.getUri().toString(),
      modules: q.Module.findAll(project).map((module) => ({
        name: module.getModuleName(),
        path: fsPathOf(module),
        uri: module.getUri().toString(),
        products: q.Product.findAll(module).map((product) => ({
          name: product.getName(),
          config: product.getCurrentTargetConfig(),
          sourceDirectories: product.getSourceDirectories().map(localPath),
          resourceDirectories: product.getResourceDirectories().map(localPath),
          resources: q.Resource.findAll(product).map((resource) => ({
            path: fsPathOf(resource),
            uri: resource.getUri().toString(),
            directories: q.ResourceDirectory.findAll(resource)
              .map((directory) => {
                const directoryPath = fsPathOf(directory);
                const qualifiers = directory.getQualifiers();
                return {
                  name: path.basename(directoryPath),
                  path: directoryPath,
                  uri: directory.getUri().toString(),
                  kind: typeof qualifiers === 'string' ? qualifiers : 'qualifiers',
                  qualifiers: Array.isArray(qualifiers)
                    ? qualifiers.map((x) => ({ type: x.qualifier_type, value: x.qualifier_value }))
                    : [],
                  elementFiles: elementFiles(directory),
                };
              })
              .sort(directoryOrder),
          })),
        })),
      })),
    }))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));

  // Where each file was reached from, for the entries' context, in the order of the tree.
  const ordered = [];
  for (const project of projects) {
    for (const module of project.modules) {
      for (const product of module.products) {
        for (const resource of product.resources) {
          for (const directory of resource.directories) {
            for (const file of directory.elementFiles) {
              if (file.places.length === 0) {
                Object.assign(file, { project, module, directory });
                ordered.push(file);
              }
              if (!file.places.includes(product.name)) file.places.push(product.name);
            }
          }
        }
      }
    }
  }
  return { projects, files: ordered };
}

const relative = (from, to) => path.relative(from, to) || '.';

function qualifierSummary(directory) {
  if (directory.kind !== 'qualifiers') return '';
  return `  (${directory.qualifiers.map((x) => `${x.type} ${x.value}`).join(', ')})`;
}

function configuredResources(product) {
  const directories = product.config?.resource?.directories;
  if (!Array.isArray(directories) || directories.length === 0) return '';
  return `  (resource directories: ${directories.map((d) => (typeof d === 'string' ? d : JSON.stringify(d))).join(', ')})`;
}

function treeText(workspace, model) {
  const lines = [`Workspace ${workspace.folder}`];
  if (model.projects.length === 0) lines.push('  (no projects)');
  for (const project of model.projects) {
    lines.push(`  Project ${relative(workspace.folder, project.path)}`);
    if (project.modules.length === 0) lines.push('    (no modules)');
    for (const module of project.modules) {
      lines.push(`    Module ${module.name || '(unnamed)'}  ${relative(project.path, module.path)}`);
      if (module.products.length === 0) lines.push('      (no products)');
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
          lines.push(`        ${where}${resource.directories.length === 0 ? '  (no resource directories)' : ''}`);
          for (const directory of resource.directories) {
            lines.push(`          ${directory.name}${qualifierSummary(directory)}`);
            for (const file of directory.elementFiles) {
              const count = file.refs.length === 0 ? 'no string entries' : `${file.refs.length} ${file.refs.length === 1 ? 'entry' : 'entries'}`;
              lines.push(`            element/${file.name}  ${count}`);
            }
          }
        }
      }
    }
  }
  return lines.join('\n');
}

function treeJson(workspace, model) {
  return {
    workspace: workspace.url,
    projects: model.projects.map((project) => ({
      path: project.path,
      uri: project.uri,
      modules: project.modules.map((module) => ({
        name: module.name,
        path: module.path,
        uri: module.uri,
        products: module.products.map((product) => ({
          name: product.name,
          sourceDirectories: product.sourceDirectories,
          resourceDirectories: product.resourceDirectories,
          resources: product.resources.map((resource) => ({
            path: resource.path,
            uri: resource.uri,
            directories: resource.directories.map((directory) => ({
              name: directory.name,
              path: directory.path,
              uri: directory.uri,
              kind: directory.kind,
              qualifiers: directory.qualifiers,
              elementFiles: directory.elementFiles.map((file) => ({
                name: file.name, path: file.path, uri: file.uri, entries: file.refs.length,
              })),
            })),
          })),
        })),
      })),
    })),
  };
}

function entriesOf(model, filter) {
  const entries = [];
  for (const file of model.files) {
    const starts = lineStarts(file.file.getContent());
    for (const ref of file.refs) {
      const ets = ref.toEtsFormat();
      const json = ref.toJsonFormat();
      if (filter !== undefined && !ets.includes(filter) && !json.includes(filter)) continue;
      const name = lineColumn(starts, ref.getNameStart());
      const value = lineColumn(starts, ref.getValueStart());
      entries.push({
        ets,
        json,
        type: ref.getElementType(),
        name: ref.getNameText(),
        value: ref.getValueText(),
        path: file.path,
        uri: file.uri,
        line: name.line,
        column: name.column,
        valueLine: value.line,
        valueColumn: value.column,
        nameStart: ref.getNameStart(),
        nameEnd: ref.getNameEnd(),
        valueStart: ref.getValueStart(),
        valueEnd: ref.getValueEnd(),
        project: file.project.path,
        module: file.module.name,
        products: file.places,
        directory: file.directory.name,
        valueFullText: ref.getValueFullText(),
      });
    }
  }
  return entries;
}

// Not Math.max(...list): spreading a large list overflows the stack.
const widest = (list, width) => list.reduce((most, item) => Math.max(most, width(item)), 0);

// Paths as a shell user would type them: relative when below the current folder.
function displayPath(p) {
  const r = path.relative(process.cwd(), p);
  return r && !r.startsWith('..') && !path.isAbsolute(r) ? r : p;
}

function refsText(entries) {
  if (entries.length === 0) return '(no entries)';
  const etsWidth = widest(entries, (e) => e.ets.length);
  const jsonWidth = widest(entries, (e) => e.json.length);
  return entries
    .map((e) => `${e.ets.padEnd(etsWidth)}  ${e.json.padEnd(jsonWidth)}  ${e.valueFullText}  ${displayPath(e.path)}:${e.line}:${e.column}`)
    .join('\n');
}

const refsJson = (workspace, filter, entries) => ({
  workspace: workspace.url,
  filter: filter ?? null,
  entries: entries.map(({ valueFullText, ...rest }) => rest),
});

// Qualifier pieces in words.
const languageNames = new Intl.DisplayNames(['en'], { type: 'language', fallback: 'none' });
const scriptNames = new Intl.DisplayNames(['en'], { type: 'script', fallback: 'none' });
const regionNames = new Intl.DisplayNames(['en'], { type: 'region', fallback: 'none' });
const displayName = (names, code) => {
  try {
    return names.of(code);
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

function describePiece(piece, mcc) {
  const { type, value } = piece;
  const lower = value.toLowerCase();
  const code = (prefix) => value.split(prefix).join('');
  switch (type) {
    case 'MCC': return `mobile country code ${code('mcc')}`;
    case 'MNC': return `mobile network code ${code('mnc')}${mcc ? ` under MCC ${mcc}` : ''}`;
    case 'RegionCode': {
      const name = displayName(regionNames, value);
      return `country or region${name ? `: ${name}` : ''}`;
    }
    case 'LanguageCode': {
      if (value.length === 4) {
        const name = displayName(scriptNames, value[0].toUpperCase() + value.slice(1).toLowerCase());
        return `script${name ? `: ${name}` : ''}`;
      }
      const name = displayName(languageNames, lower);
      return `language${name ? `: ${name}` : ''}`;
    }
    case 'Orientation': return `screen orientation: ${lower}, ${lower === 'vertical' ? 'portrait' : 'landscape'}`;
    case 'DeviceType': return `device type: ${DEVICE[lower] ?? lower}`;
    case 'ColorMode': return `colour mode: ${lower}`;
    case 'ScreenDensity': return `screen density: ${lower}${DENSITY[lower] ? `, up to ${DENSITY[lower]} dpi` : ''}`;
    default: return type;
  }
}

function analyse(q, name) {
  const pieces = q.QualifierUtils.analyzeQualifier(name).map((x) => ({ type: x.qualifierType, value: x.qualifierValue }));
  const mcc = pieces.find((p) => p.type === 'MCC')?.value.split('mcc').join('');
  return {
    name,
    qualifier: pieces.length > 0,
    fixed: FIXED.includes(name) ? name : null,
    pieces: pieces.map((p) => ({ ...p, description: describePiece(p, mcc) })),
  };
}

function qualifierText(results) {
  return results
    .map((r) => {
      if (!r.qualifier) return `${r.name} is not a qualifier name${r.fixed ? ` (it is ${FIXED_MEANING[r.fixed]})` : ''}`;
      const width = widest(r.pieces, (p) => [...p.value].length);
      const typeWidth = widest(r.pieces, (p) => p.type.length);
      const lines = r.pieces.map((p) => `  ${p.value.padEnd(width)} → ${p.type.padEnd(typeWidth)}  (${p.description})`);
      return [`${r.name}`, ...lines].join('\n');
    })
    .join('\n\n');
}

function loadAddon() {
  return require('..');
}

function run(argv) {
  const options = parseCommandLine(argv);
  if (options.help) return { out: HELP.trimEnd(), code: 0 };
  const { command, positionals, json } = options;
  // Only the requested form is built: either can be large.
  const print = (value, text) => (json ? JSON.stringify(value(), null, 2) : text());

  if (command === 'qualifier') {
    if (positionals.length === 0) throw new UsageError('qualifier needs at least one directory name');
    const q = loadAddon();
    const results = positionals.map((name) => analyse(q, name));
    return { out: print(() => results, () => qualifierText(results)), code: results.every((r) => r.qualifier) ? 0 : 1 };
  }

  if (command === 'refs') {
    if (positionals.length > 2) throw new UsageError(`too many arguments for refs: ${positionals.slice(2).join(' ')}`);
    let [workspaceArg, filter] = positionals;
    if (positionals.length === 1 && !looksLikeWorkspace(workspaceArg)) [workspaceArg, filter] = [undefined, workspaceArg];
    const workspace = resolveWorkspace(workspaceArg);
    const entries = entriesOf(walk(loadAddon(), workspace.url), filter);
    return { out: print(() => refsJson(workspace, filter, entries), () => refsText(entries)), code: 0 };
  }

  if (positionals.length > 1) throw new UsageError(`too many arguments: ${positionals.slice(1).join(' ')}`);
  const workspace = resolveWorkspace(positionals[0]);
  const model = walk(loadAddon(), workspace.url);
  return { out: print(() => treeJson(workspace, model), () => treeText(workspace, model)), code: 0 };
}

function main() {
  // A closed pipe (quorvel refs | head) ends the output quietly.
  process.stdout.on('error', (error) => {
    if (error.code === 'EPIPE') process.exit(process.exitCode ?? 0);
    throw error;
  });
  try {
    const { out, code } = run(process.argv.slice(2));
    process.stdout.write(`${out}\n`);
    process.exitCode = code;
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

module.exports = { lineStarts, lineColumn };
