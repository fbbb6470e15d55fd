// reload is static and takes the project; the instance has no such method.
import { Project, ProjectDetector } from '../..';

const [project] = Project.findAll(ProjectDetector.create('file:///ws'));
project.reload(); // error TS2576
