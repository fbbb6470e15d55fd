// create needs the parent and the path.
import { Project, ProjectDetector } from '../..';

const detector = ProjectDetector.create('file:///ws');
export const project = Project.create(detector); // error TS2554
