'use strict';
// Every resource a workspace defines, by type and name, read through quorvel's classes: the
// element entries of every element file (each file once, however many products share its
// resource root), the files of the media and profile directories, the raw files, and the
// application scope of each project. A host asks it where `app.string.title` is defined, what
// names a type has, and tells it when one file changed.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');

const { LineIndex } = require('./line-index');
const { scanElementEntries } = require('./element-scan');
const { toFileUrl, localPath, listedModuleNames, moduleNameOf, appScopeOf } = require('./workspace');

// Directories of a resource directory whose files are resources named after the file.
const FILE_TYPES = ['media', 'profile'];

const keyOf = (type, name) => `${type}\u0000${name}`;
const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
// base first, then qualifier directories by name; the application scope after the modules.
const entryOrder = (a, b) =>
  (a.directory === 'base' ? 0 : 1) - (b.directory === 'base' ? 0 : 1) ||
  byText(a.directory, b.directory) ||
  (a.scope === 'app' ? 1 : 0) - (b.scope === 'app' ? 1 : 0) ||
  byText(a.path, b.path) ||
  a.nameStart - b.nameStart;

function qualifiersOf(directory) {
  const q = directory.getQualifiers();
  return typeof q === 'string' ? q : q.map((x) => ({ type: x.qualifier_type, value: x.qualifier_value }));
}

function listFiles(dir) {
  try {
    return fs.readdirSync(dir, { withFileTypes: true }).filter((d) => d.isFile()).map((d) => d.name).sort(byText);
  } catch {
    return [];
  }
}

// Relative paths ('/'-separated) of every file below dir.
function listTree(dir, prefix = '', out = []) {
  let items;
  try {
    items = fs.readdirSync(dir, { withFileTypes: true });
  } catch {
    return out;
  }
  for (const item of items.sort((a, b) => byText(a.name, b.name))) {
    if (item.isDirectory()) listTree(path.join(dir, item.name), `${prefix}${item.name}/`, out);
    else if (item.isFile()) out.push(`${prefix}${item.name}`);
  }
  return out;
}

class ResourceIndex {
  // `workspace` is a folder path or a file: URL; `options.addon` the loaded add-on (the
  // package's own by default).
  constructor(workspace, options = {}) {
    this.workspaceUrl = toFileUrl(workspace);
    this.q = options.addon ?? require('..');
    this.complete = false;
    this.reset();
  }

  reset() {
    this.byKey = new Map(); // type\0name → entries
    this.namesByType = new Map(); // type → Map(name → count)
    this.elementFiles = new Map(); // file URL → record
    this.elementDirectories = new Map(); // element directory path → { elementDirectory, place }
    this.fileDirectories = new Map(); // media/profile directory path → { type, place, entries }
    this.rawfileDirectories = new Map(); // rawfile directory path → { place, files }
    this.resourceDirectories = new Map(); // resource directory path → place
    this.rootProducts = new Map(); // resource root URL → names of the products that list it
    this.projects = []; // project folders, as paths
    this.complete = false;
  }

  // Reads the whole workspace at once.
  scan() {
    for (const step of this.scanSteps()) void step;
    return this;
  }

  // Reads the workspace one small step at a time (a project's modules, a resource root's
  // directories, one element file), so a host can yield between steps.
  *scanSteps() {
    this.reset();
    const q = this.q;
    const detector = q.ProjectDetector.create(this.workspaceUrl);
    const projects = q.Project.findAll(detector);
    yield;
    this.projects = projects.map((project) => localPath(project.getUri()));
    for (const project of projects) {
      const projectPath = localPath(project.getUri());
      const listed = listedModuleNames(project);
      const allProducts = [];
      for (const module of q.Module.findAll(project)) {
        const moduleName = moduleNameOf(module, listed).name;
        const products = q.Product.findAll(module);
        allProducts.push(...products);
        for (const product of products) {
          for (const resource of q.Resource.findAll(product)) {
            const place = { scope: 'module', project: projectPath, module: moduleName, product: product.getName() };
            yield* this.readRoot(resource, place);
          }
        }
        yield;
      }
      const appScope = appScopeOf(q, project, allProducts);
      if (appScope) yield* this.readRoot(appScope, { scope: 'app', project: projectPath, module: null, product: null });
    }
    this.complete = true;
  }

  *readRoot(resource, place) {
    const rootUrl = resource.getUri().toString();
    const known = this.rootProducts.get(rootUrl);
    if (known) {
      // A root shared by several products is read once; its entries name every product.
      if (place.product !== null && !known.includes(place.product)) known.push(place.product);
      return;
    }
    const products = place.product === null ? [] : [place.product];
    this.rootProducts.set(rootUrl, products);
    for (const directory of this.q.ResourceDirectory.findAll(resource)) {
      const dirPath = localPath(directory.getUri());
      const dirPlace = { ...place, root: rootUrl, directory: path.basename(dirPath), qualifiers: qualifiersOf(directory), products };
      this.resourceDirectories.set(dirPath, dirPlace);
      if (dirPlace.directory === 'rawfile') {
        this.rawfileDirectories.set(dirPath, { place: dirPlace, files: listTree(dirPath) });
        continue;
      }
      for (const type of FILE_TYPES) this.readFileDirectory(path.join(dirPath, type), type, dirPlace);
      const elementDirectory = this.q.ElementDirectory.from(directory);
      if (elementDirectory === null) continue;
      this.elementDirectories.set(localPath(elementDirectory.getUri()), { elementDirectory, place: dirPlace });
      for (const file of this.q.ElementJsonFile.findAll(elementDirectory)) {
        this.addElementFile(file, dirPlace);
        yield;
      }
    }
    yield;
  }

  readFileDirectory(dir, type, place) {
    const old = this.fileDirectories.get(dir);
    if (old) for (const entry of old.entries) this.removeEntry(entry);
    const names = listFiles(dir);
    if (names.length === 0 && !old) return;
    const entries = names.map((file) => {
      const filePath = path.join(dir, file);
      const name = file.includes('.') ? file.slice(0, file.lastIndexOf('.')) : file;
      return this.makeEntry(place, { type, name, value: file, kind: 'file', path: filePath, uri: pathToFileURL(filePath).href });
    });
    for (const entry of entries) this.addEntry(entry);
    this.fileDirectories.set(dir, { type, place, entries });
  }

  makeEntry(place, fields) {
    return {
      ets: `app.${fields.type}.${fields.name}`,
      json: `$${fields.type}:${fields.name}`,
      nameStart: null,
      nameEnd: null,
      valueStart: null,
      valueEnd: null,
      nameRange: null,
      valueRange: null,
      ...fields,
      directory: place.directory,
      qualifiers: place.qualifiers,
      scope: place.scope,
      project: place.project,
      module: place.module,
      products: place.products,
    };
  }

  addElementFile(file, place) {
    const uri = file.getUri().toString();
    const record = { uri, path: localPath(file.getUri()), file, place, entries: [] };
    this.elementFiles.set(uri, record);
    this.readEntries(record);
    return record;
  }

  // The entries of one element file's current text.
  readEntries(record) {
    for (const entry of record.entries) this.removeEntry(entry);
    const text = record.file.getContent();
    const lines = new LineIndex(text);
    const { place } = record;
    const entries = [];
    const seen = new Set();
    for (const ref of this.q.ElementJsonFileReference.findAll(record.file)) {
      const nameStart = ref.getNameStart();
      seen.add(nameStart);
      entries.push(this.makeEntry(place, {
        type: ref.getElementType(),
        name: ref.getNameText(),
        value: ref.getValueText(),
        kind: 'string',
        path: record.path,
        uri: record.uri,
        nameStart,
        nameEnd: ref.getNameEnd(),
        valueStart: ref.getValueStart(),
        valueEnd: ref.getValueEnd(),
        nameRange: lines.rangeOf(nameStart, ref.getNameEnd()),
        valueRange: lines.rangeOf(ref.getValueStart(), ref.getValueEnd()),
      }));
    }
    // Entries whose value is an array, a number or a boolean, which the references leave out.
    if (/"value"\s*:\s*[^\s"]/.test(text) || /\bvalue\s*:\s*[^\s"']/.test(text)) {
      for (const found of scanElementEntries(text)) {
        if (found.string) continue;
        const nameStart = lines.codePointOffset(found.nameStart);
        if (seen.has(nameStart)) continue;
        const nameEnd = lines.codePointOffset(found.nameEnd);
        const valueStart = lines.codePointOffset(found.valueStart);
        const valueEnd = lines.codePointOffset(found.valueEnd);
        entries.push(this.makeEntry(place, {
          type: found.type,
          name: found.name,
          value: text.slice(found.valueStart, found.valueEnd),
          kind: 'other',
          path: record.path,
          uri: record.uri,
          nameStart,
          nameEnd,
          valueStart,
          valueEnd,
          nameRange: lines.rangeOf(nameStart, nameEnd),
          valueRange: lines.rangeOf(valueStart, valueEnd),
        }));
      }
      entries.sort((a, b) => a.nameStart - b.nameStart);
    }
    record.entries = entries;
    for (const entry of entries) this.addEntry(entry);
  }

  addEntry(entry) {
    const key = keyOf(entry.type, entry.name);
    const list = this.byKey.get(key);
    if (list) list.push(entry);
    else this.byKey.set(key, [entry]);
    let names = this.namesByType.get(entry.type);
    if (!names) this.namesByType.set(entry.type, (names = new Map()));
    names.set(entry.name, (names.get(entry.name) ?? 0) + 1);
  }

  removeEntry(entry) {
    const key = keyOf(entry.type, entry.name);
    const list = this.byKey.get(key);
    if (list) {
      const at = list.indexOf(entry);
      if (at >= 0) list.splice(at, 1);
      if (list.length === 0) this.byKey.delete(key);
    }
    const names = this.namesByType.get(entry.type);
    if (!names) return;
    const count = (names.get(entry.name) ?? 1) - 1;
    if (count > 0) names.set(entry.name, count);
    else names.delete(entry.name);
    if (names.size === 0) this.namesByType.delete(entry.type);
  }

  // Every definition of app.<type>.<name>: base first, then the qualifier directories by name.
  // With `project` (a project folder), only the definitions inside that project.
  entries(type, name, { project } = {}) {
    const list = this.byKey.get(keyOf(type, name)) ?? [];
    return (project ? list.filter((e) => e.project === project) : [...list]).sort(entryOrder);
  }

  // The names of a type, sorted; with `project`, those defined inside that project.
  names(type, { project } = {}) {
    const names = [...(this.namesByType.get(type)?.keys() ?? [])];
    const inProject = (name) => this.byKey.get(keyOf(type, name)).some((e) => e.project === project);
    return (project ? names.filter(inProject) : names).sort(byText);
  }

  // The innermost project folder that holds a path or URL, or null.
  projectOf(uriOrPath) {
    let filePath;
    try {
      filePath = fileURLToPath(toFileUrl(uriOrPath));
    } catch {
      return null;
    }
    let best = null;
    for (const project of this.projects) {
      const inside = filePath === project || filePath.startsWith(project.endsWith(path.sep) ? project : project + path.sep);
      if (inside && (best === null || project.length > best.length)) best = project;
    }
    return best;
  }

  // The types that have at least one name, sorted.
  types() {
    return [...this.namesByType.keys()].sort(byText);
  }

  // The file URLs that define app.<type>.<name>, each once, in the order of `entries`.
  files(type, name) {
    return [...new Set(this.entries(type, name).map((e) => e.uri))];
  }

  // Every entry, file by file.
  *allEntries() {
    for (const list of this.byKey.values()) yield* list;
  }

  get entryCount() {
    let count = 0;
    for (const list of this.byKey.values()) count += list.length;
    return count;
  }

  // The raw files a `$rawfile('<relative>')` names, as { uri, path, directory }.
  rawfiles(relative) {
    const found = [];
    for (const [dir, { place, files }] of this.rawfileDirectories) {
      if (files.includes(relative)) {
        const filePath = path.join(dir, ...relative.split('/'));
        found.push({ uri: pathToFileURL(filePath).href, path: filePath, directory: dir, module: place.module });
      }
    }
    return found;
  }

  // Every raw file's relative path, each once, sorted.
  rawfileNames() {
    const names = new Set();
    for (const { files } of this.rawfileDirectories.values()) for (const f of files) names.add(f);
    return [...names].sort(byText);
  }

  // The element file record for a URL or path, if the index holds it.
  elementFile(uriOrPath) {
    return this.elementFiles.get(toFileUrl(uriOrPath)) ?? null;
  }

  // Takes in the change of one file: an element file is read again (ElementJsonFile.reload),
  // a new one in a known element directory is added, one that is gone is dropped, and a
  // file in a media, profile or rawfile directory relists that directory. Says what it did:
  // 'changed', 'added', 'removed', or 'unknown' for a file the index cannot place (a build
  // profile, a new resource directory), after which a host scans again.
  refresh(uriOrPath) {
    const url = toFileUrl(uriOrPath);
    let filePath = null;
    try {
      filePath = fileURLToPath(url);
    } catch {
      // not a file: URL
    }
    if (filePath === null) return 'unknown';
    const stat = fs.statSync(filePath, { throwIfNoEntry: false });
    const record = this.elementFiles.get(url);
    if (record) {
      if (!stat?.isFile()) {
        for (const entry of record.entries) this.removeEntry(entry);
        this.elementFiles.delete(url);
        return 'removed';
      }
      this.q.ElementJsonFile.reload(record.file);
      this.readEntries(record);
      return 'changed';
    }
    const parent = path.dirname(filePath);
    const elementDirectory = this.elementDirectories.get(parent);
    if (elementDirectory && filePath.endsWith('.json')) {
      if (!stat?.isFile()) return 'changed';
      const file = this.q.ElementJsonFile.create(elementDirectory.elementDirectory, url);
      if (file === null) return 'changed';
      this.addElementFile(file, elementDirectory.place);
      return 'added';
    }
    const files = this.fileDirectories.get(parent);
    if (files) {
      this.readFileDirectory(parent, files.type, files.place);
      return 'changed';
    }
    const fileType = FILE_TYPES.find((t) => path.basename(parent) === t);
    const place = fileType && this.resourceDirectories.get(path.dirname(parent));
    if (place) {
      this.readFileDirectory(parent, fileType, place);
      return 'changed';
    }
    for (const [dir, raw] of this.rawfileDirectories) {
      if (filePath.startsWith(dir + path.sep)) {
        raw.files = listTree(dir);
        return 'changed';
      }
    }
    return 'unknown';
  }
}

module.exports = { ResourceIndex };
