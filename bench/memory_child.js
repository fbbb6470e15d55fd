'use strict';
// Run by run.js with --expose-gc, once per side: holds the entries of the given element files
// live and prints what they cost.
//
//   node --expose-gc memory_child.js quorvel|plain WORKDIR FILE...
//
// Both sides make the same objects before the baseline (the add-on loaded, the chain down to
// the element files, every file read by the add-on); many small files keep the transient
// memory of one parse small against what is held. What each side then keeps:
//   quorvel: the ElementJsonFileReference objects of every file;
//   plain:   one plain object per entry with the record's fields (element type, name, value,
//            the four positions, the file), found by scanning the file's bytes in JavaScript;
//            texts are fresh strings decoded from the bytes, as a JavaScript tree walker gets
//            them, and the type text is shared per file and type, as such a walker reads the
//            key once per member.
// Cost = (heapUsed after - before) + max(0, (rss - heapTotal) after - before): the live V8
// heap plus the growth of resident memory outside the V8 heap, which is where native records
// live. Both are read after full collections and a turn of the event loop, so that pending
// finalizers have run.
const quorvel = require('..');
const { elementDirectoryIn } = require('./inputs');

const [side, work, ...files] = process.argv.slice(2);
const { elementDirectory } = elementDirectoryIn(quorvel, work);
const elementFiles = files.map((f) => quorvel.ElementJsonFile.create(elementDirectory, f));

const fs = require('node:fs');

async function settle() {
  for (let i = 0; i < 3; ++i) {
    global.gc();
    await new Promise((resolve) => setImmediate(resolve));
  }
  const m = process.memoryUsage();
  return { heapUsed: m.heapUsed, outside: m.rss - m.heapTotal, rss: m.rss };
}

// The entries of the element file at `filePath` found in JavaScript. The generated files put
// every entry's name member before its value member, each written `"name": "..."`.
function plainEntries(filePath, file, held) {
  const bytes = fs.readFileSync(filePath);
  const NAME = Buffer.from('"name": ');
  const VALUE = Buffer.from('"value": ');
  const typeEnd = bytes.indexOf('": [');
  const typeStart = bytes.lastIndexOf('"', typeEnd - 1);
  const elementType = bytes.toString('utf8', typeStart, typeEnd + 1);
  let codePoints = 0;
  let counted = 0;
  const position = (byte) => {
    for (; counted < byte; ++counted) if ((bytes[counted] & 0xc0) !== 0x80) ++codePoints;
    return codePoints;
  };
  const stringEnd = (start) => {
    let i = start + 1;
    while (bytes[i] !== 0x22) i += bytes[i] === 0x5c ? 2 : 1;
    return i + 1;
  };
  for (let at = bytes.indexOf(NAME); at >= 0; at = bytes.indexOf(NAME, at)) {
    const nameStart = at + NAME.length;
    const nameEnd = stringEnd(nameStart);
    const valueStart = bytes.indexOf(VALUE, nameEnd) + VALUE.length;
    const valueEnd = stringEnd(valueStart);
    held.push({
      elementType,
      name: bytes.toString('utf8', nameStart, nameEnd),
      value: bytes.toString('utf8', valueStart, valueEnd),
      nameStart: position(nameStart),
      nameEnd: position(nameEnd),
      valueStart: position(valueStart),
      valueEnd: position(valueEnd),
      elementJsonFile: file,
    });
    at = valueEnd;
  }
}

(async () => {
  const before = await settle();
  const held = [];
  for (let i = 0; i < elementFiles.length; ++i) {
    if (side === 'quorvel') {
      for (const ref of quorvel.ElementJsonFileReference.findAll(elementFiles[i])) held.push(ref);
    } else {
      plainEntries(files[i], elementFiles[i], held);
    }
  }
  const after = await settle();
  const heap = after.heapUsed - before.heapUsed;
  const outside = Math.max(0, after.outside - before.outside);
  process.stdout.write(`${JSON.stringify({ side, count: held.length, heap, outside, total: heap + outside, rssDelta: after.rss - before.rss })}\n`);
  if (held.length === 0) process.exitCode = 1;
})();
