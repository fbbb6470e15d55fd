'use strict';
// Where a workspace's source files (.ets, .ts, .json, .json5) refer to resources, for "find
// references": each file's references with their protocol ranges, by type and name. The
// folders the classes never enter (node_modules, oh_modules, names beginning with ".") and
// build output are passed over.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const { LineIndex } = require('./line-index');
const { findReferences, languageOf } = require('./references');

const SKIPPED = new Set(['node_modules', 'oh_modules', 'build']);
const keyOf = (type, name) => `${type}\u0000${name}`;

// Whether a protocol position lies in a range, both ends included.
const contains = (range, position) =>
  (position.line > range.start.line || (position.line === range.start.line && position.character >= range.start.character)) &&
  (position.line < range.end.line || (position.line === range.end.line && position.character <= range.end.character));

class ReferenceIndex {
  constructor() {
    this.byFile = new Map(); // file URL → references with ranges
    this.byKey = new Map(); // type\0name → Set of file URLs
  }

  // Lists and reads the source files below `folder`, one directory or file per step.
  *scanSteps(folder) {
    this.byFile.clear();
    this.byKey.clear();
    const pending = [folder];
    while (pending.length > 0) {
      const dir = pending.pop();
      let items;
      try {
        items = fs.readdirSync(dir, { withFileTypes: true });
      } catch {
        continue;
      }
      yield;
      for (const item of items) {
        if (item.name.startsWith('.') || SKIPPED.has(item.name)) continue;
        const full = path.join(dir, item.name);
        if (item.isDirectory()) {
          pending.push(full);
        } else if (item.isFile() && languageOf(item.name)) {
          let text;
          try {
            text = fs.readFileSync(full, 'utf8');
          } catch {
            continue;
          }
          this.update(pathToFileURL(full).href, text);
          yield;
        }
      }
    }
  }

  // Takes the current text of one file (null when it is gone).
  update(uri, text) {
    const old = this.byFile.get(uri);
    if (old) {
      for (const ref of old) {
        const files = this.byKey.get(keyOf(ref.type, ref.name));
        files?.delete(uri);
        if (files?.size === 0) this.byKey.delete(keyOf(ref.type, ref.name));
      }
      this.byFile.delete(uri);
    }
    const language = languageOf(uri);
    if (text === null || !language) return;
    const found = findReferences(text, language);
    if (found.length === 0) return;
    const lines = new LineIndex(text);
    const refs = found.map((r) => ({ ...r, range: { start: lines.positionAtUtf16(r.start), end: lines.positionAtUtf16(r.end) } }));
    this.byFile.set(uri, refs);
    for (const ref of refs) {
      const key = keyOf(ref.type, ref.name);
      let files = this.byKey.get(key);
      if (!files) this.byKey.set(key, (files = new Set()));
      files.add(uri);
    }
  }

  // The reference at a position of a file as last read, or null.
  referenceAt(uri, position) {
    return this.byFile.get(uri)?.find((r) => contains(r.range, position)) ?? null;
  }

  // { uri, range } of every reference to type/name, file by file.
  references(type, name) {
    const out = [];
    for (const uri of [...(this.byKey.get(keyOf(type, name)) ?? [])].sort()) {
      for (const ref of this.byFile.get(uri)) if (ref.type === type && ref.name === name) out.push({ uri, range: ref.range });
    }
    return out;
  }
}

module.exports = { ReferenceIndex, contains };
