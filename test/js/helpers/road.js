'use strict';
// A small workspace with something at every level of the object tree, and a walk that makes
// objects of every class and calls every method on them. Lifetime, teardown and "reads only"
// tests share it; it also runs inside child processes and workers, so it takes the module as
// an argument and needs nothing but node's own modules.
const fs = require('node:fs');
const path = require('node:path');

function elementText(type, count) {
  const items = [];
  for (let i = 0; i < count; i += 1) items.push({ name: `${type}_${i}`, value: `value ${i} ✓` });
  return JSON.stringify({ [type]: items }, null, 2);
}

// Writes the workspace into `root` (an existing directory): one project with one module of
// two products, resource directories base, en_US and dark, each with two element files of
// `entries` entries. Returns the paths the walk starts from.
function writeWorkspace(root, { entries = 3 } = {}) {
  const project = path.join(root, 'app');
  const module = path.join(project, 'entry');
  const write = (file, text) => {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    fs.writeFileSync(file, text);
  };
  write(path.join(project, 'build-profile.json5'),
    '{ app: { products: [{ name: "default" }] }, modules: [{ name: "entry", srcPath: "./entry" }] }\n');
  write(path.join(module, 'build-profile.json5'),
    '{ apiType: "stageMode", targets: [{ name: "default" }, { name: "lite", resource: { directories: ["./src/main/resources"] } }] }\n');
  const resources = path.join(module, 'src', 'main', 'resources');
  for (const dir of ['base', 'en_US', 'dark']) {
    write(path.join(resources, dir, 'element', 'string.json'), elementText('string', entries));
    write(path.join(resources, dir, 'element', 'color.json'), elementText('color', entries));
  }
  fs.mkdirSync(path.join(resources, 'rawfile'), { recursive: true });
  return { workspace: root, project, module, resources };
}

// Every instance method of each class, called with no arguments (isEqual gets a Uri).
const METHODS = {
  ProjectDetector: ['getWorkspaceFolder'],
  Project: ['getBuildProfileContent', 'getBuildProfileUri', 'getParsedBuildProfile',
    'getProjectDetector', 'getUri'],
  Module: ['getBuildProfileContent', 'getBuildProfileUri', 'getModuleName',
    'getParsedBuildProfile', 'getProject', 'getUri'],
  Product: ['getCurrentTargetConfig', 'getModule', 'getName', 'getResourceDirectories',
    'getSourceDirectories'],
  Resource: ['getProduct', 'getUri'],
  ResourceDirectory: ['getQualifiers', 'getResource', 'getUri'],
  ElementDirectory: ['getResourceDirectory', 'getUri'],
  ElementJsonFile: ['getContent', 'getElementDirectory', 'getUri', 'parse'],
  ElementJsonFileReference: ['getElementJsonFile', 'getElementType', 'getFullElementType',
    'getNameEnd', 'getNameFullText', 'getNameStart', 'getNameText', 'getValueEnd',
    'getValueFullText', 'getValueStart', 'getValueText', 'toEtsFormat', 'toJsonFormat'],
  Uri: ['fragment', 'fsPath', 'host', 'password', 'path', 'port', 'query', 'scheme',
    'toString', 'username'],
};

const PREDICATES = [['isColorMode', 'dark'], ['isDeviceType', 'phone'], ['isLanguageCode', 'zh'],
  ['isMcc', 460], ['isMccCode', 'mcc460'], ['isMnc', 0, 460], ['isMncCode', 'mnc00', 460],
  ['isOrientation', 'vertical'], ['isRegionCode', 'CN'], ['isScreenDensity', 'xldpi']];

// Calls every method of `object` (of class `name`); every object or Uri it returns is passed
// to `seen` as well.
function callAll(q, name, object, seen) {
  for (const method of METHODS[name]) {
    const value = object[method]();
    if (value instanceof q.Uri) seen(value);
    if (Array.isArray(value)) for (const item of value) if (item instanceof q.Uri) seen(item);
  }
  if (name === 'Uri') {
    object.isEqual(object);
    seen(q.Uri.dirname(object));
    q.Uri.basename(object);
  }
}

// Walks the workspace folder `folder` (a path) with module `q`, making objects of every class
// through every factory and calling every method. `seen(object)` receives each object made,
// Uris included. With `methods: false` only the factories run. Returns the number of objects.
function walk(q, folder, { seen = () => {}, methods = true } = {}) {
  let count = 0;
  const take = (object) => {
    count += 1;
    seen(object);
    return object;
  };
  const visit = (name, object) => {
    take(object);
    if (methods) callAll(q, name, object, take);
    return object;
  };
  const detector = visit('ProjectDetector', q.ProjectDetector.create(`file://${folder}`));
  for (const project of q.Project.findAll(detector)) {
    visit('Project', project);
    if (methods) {
      q.Project.reload(project);
      const again = q.Project.create(detector, project.getUri().fsPath());
      if (again) visit('Project', again);
    }
    for (const module of q.Module.findAll(project)) {
      visit('Module', module);
      if (methods) {
        q.Module.reload(module);
        const again = q.Module.create(project, module.getUri().fsPath());
        if (again) visit('Module', again);
      }
      for (const product of q.Product.findAll(module)) {
        visit('Product', product);
        for (const resource of q.Resource.findAll(product)) {
          visit('Resource', resource);
          if (methods) {
            const again = q.Resource.create(product, resource.getUri().fsPath());
            if (again) visit('Resource', again);
          }
          for (const directory of q.ResourceDirectory.findAll(resource)) {
            visit('ResourceDirectory', directory);
            if (methods) {
              const again = q.ResourceDirectory.create(resource, directory.getUri().fsPath());
              if (again) visit('ResourceDirectory', again);
            }
            const elements = q.ElementDirectory.from(directory);
            if (elements === null) continue;
            visit('ElementDirectory', elements);
            for (const file of q.ElementJsonFile.findAll(elements)) {
              visit('ElementJsonFile', file);
              if (methods) {
                q.ElementJsonFile.reload(file);
                const again = q.ElementJsonFile.create(elements, file.getUri().fsPath());
                if (again) visit('ElementJsonFile', again);
              }
              for (const reference of q.ElementJsonFileReference.findAll(file)) {
                visit('ElementJsonFileReference', reference);
              }
            }
          }
        }
      }
    }
  }
  if (methods) {
    visit('Uri', q.Uri.file(folder));
    visit('Uri', q.Uri.parse('https://user:pw@host:8080/p/a%FFth?q=1#f'));
    for (const [predicate, ...args] of PREDICATES) q.QualifierUtils[predicate](...args);
    q.QualifierUtils.analyzeQualifier('mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xldpi');
  }
  return count;
}

module.exports = { writeWorkspace, walk, METHODS };
