// A host program using quorvel/editor, through the package's own export of it. It is only
// type-checked, never run.
import { LineIndex, Position, Range, ResourceEntry, ResourceIndex, findReferences, completionContext, toFileUrl } from 'quorvel/editor';

const lines = new LineIndex('a\u{1F30A}b');
const position: Position = lines.positionAt(2);
const offset: number = lines.offsetAt(position);
const range: Range = lines.rangeOf(0, offset);

const index = new ResourceIndex(toFileUrl('/home/dev/ws'));
for (const step of index.scanSteps()) void step;
const entries: ResourceEntry[] = index.scan().entries('string', 'app_name');
const first: Range | null = entries[0]?.nameRange ?? null;
const scope: 'module' | 'app' | undefined = entries[0]?.scope;
const result: 'changed' | 'added' | 'removed' | 'unknown' = index.refresh('/home/dev/ws/a.json');
const names: string[] = index.names('string');
const refs = findReferences("$r('app.string.x')", 'code').map((r) => [r.type, r.name, r.start]);
const context = completionContext("$r('app.", 8, 'code');
const partial: string | undefined = context?.partial;

export { range, first, scope, result, names, refs, partial };
