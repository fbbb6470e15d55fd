// The package as an ES module host imports it: every export by name, the same objects as
// require('quorvel') gives, and the road through the folder given, printed as JSON.
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import quorvel, {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, QualifierUtils, QualifierType, Uri,
} from 'quorvel';

const named = {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, QualifierUtils, QualifierType, Uri,
};
const required = createRequire(import.meta.url)('quorvel');
const differing = [...new Set([...Object.keys(named), ...Object.keys(required)])]
  .filter((name) => named[name] === undefined || named[name] !== required[name]);

let entries = 0;
const detector = ProjectDetector.create(pathToFileURL(process.argv[2]).href);
for (const project of Project.findAll(detector)) {
  for (const module of Module.findAll(project)) {
    for (const product of Product.findAll(module)) {
      for (const resource of Resource.findAll(product)) {
        for (const directory of ResourceDirectory.findAll(resource)) {
          const element = ElementDirectory.from(directory);
          if (element === null) continue;
          for (const file of ElementJsonFile.findAll(element)) entries += ElementJsonFileReference.findAll(file).length;
        }
      }
    }
  }
}

console.log(JSON.stringify({
  node: process.version,
  differing,
  defaultIsRequire: quorvel === required,
  entries,
  colorMode: QualifierType.ColorMode,
  isColorMode: QualifierUtils.isColorMode('dark'),
  basename: Uri.basename(Uri.parse('file:///a/b/string.json')),
}));
