// A host program in TypeScript, checked under --strict as an ES module (program.mts), as
// CommonJS under nodenext (program.cts) and under module commonjs (program.ts), then run.
import {
  ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory,
  ElementJsonFile, ElementJsonFileReference, QualifierUtils, QualifierType, Uri,
} from 'quorvel';
import type { QuorvelError, JsonValue } from 'quorvel';

// The one thing of Node's own the program uses, declared here so that it needs no @types/node.
declare const process: { argv: string[] };

const folder: string = process.argv[2];
const detector: ProjectDetector | null = ProjectDetector.create(Uri.file(folder).toString());
const names: string[] = [];
if (detector !== null) {
  for (const project of Project.findAll(detector)) {
    for (const module of Module.findAll(project)) {
      const name: string = module.getModuleName();
      for (const product of Product.findAll(module)) {
        for (const resource of Resource.findAll(product)) {
          for (const directory of ResourceDirectory.findAll(resource)) {
            const element: ElementDirectory | null = ElementDirectory.from(directory);
            if (element === null) continue;
            for (const file of ElementJsonFile.findAll(element)) {
              const parsed: JsonValue = file.parse();
              const refs: ElementJsonFileReference[] = ElementJsonFileReference.findAll(file);
              if (parsed !== null && refs.length > 0) names.push(`${name} ${refs[0].toEtsFormat()}`);
            }
          }
        }
      }
    }
  }
}

let code: string = '';
try {
  Uri.parse(42 as unknown as string);
} catch (error) {
  code = (error as QuorvelError).code;
}
const kind: QualifierType = QualifierType.ColorMode;
console.log(JSON.stringify({ names: names.length, code, kind, dark: QualifierUtils.isColorMode('dark') }));
