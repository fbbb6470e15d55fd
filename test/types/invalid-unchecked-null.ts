// create gives null for a path that is not a directory; strict checking makes the caller test it.
import { Module, Product, Project, ProjectDetector, Resource } from '../..';

const [project] = Project.findAll(ProjectDetector.create('file:///ws'));
const [product] = Product.findAll(Module.findAll(project)[0]);
export const root: Resource = Resource.create(product, '/ws/app/entry/src/main/resources'); // error TS2322
