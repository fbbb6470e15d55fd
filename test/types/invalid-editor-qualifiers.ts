// An entry's qualifiers may be a fixed name: reading them as an array needs narrowing first.
import { ResourceIndex } from 'quorvel/editor';

const [entry] = new ResourceIndex('/ws').entries('string', 'x');
export const kind: string = entry.qualifiers[0].type; // error TS2339
