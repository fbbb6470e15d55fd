// The ES module face of the package: the same objects as require('quorvel'), by name.
import quorvel from './index.js';

export const {
  ProjectDetector,
  Project,
  Module,
  Product,
  Resource,
  ResourceDirectory,
  ElementDirectory,
  ElementJsonFile,
  ElementJsonFileReference,
  QualifierUtils,
  QualifierType,
  Uri,
} = quorvel;

export default quorvel;
