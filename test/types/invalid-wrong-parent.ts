// Resource roots belong to a product, not to a module.
import { Module, Project, ProjectDetector, Resource } from '../..';

const [project] = Project.findAll(ProjectDetector.create('file:///ws'));
const [module] = Module.findAll(project);
export const roots = Resource.findAll(module); // error TS2345
