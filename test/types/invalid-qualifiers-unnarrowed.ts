// getQualifiers gives a fixed name or an array; the array must be told apart first.
import { ResourceDirectory, ResourceQualifier } from '../..';

declare const directory: ResourceDirectory;
export const kinds = directory.getQualifiers().map((q: ResourceQualifier) => q.qualifier_type); // error TS2339
