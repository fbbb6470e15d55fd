'use strict';
// A tolerant reader of the shape of an element file, for the entries whose value is not a
// string (plurals, string arrays, integers, booleans, patterns): ElementJsonFileReference
// lists only string values, yet `$r('app.plural.x')` must still lead somewhere. It reads the
// top-level object, its members' arrays and the objects in them, and reports each object's
// name and value with UTF-16 offsets. On malformed text it stops and returns what it found.

const WHITE = new Set([0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20, 0xa0, 0xfeff, 0x2028, 0x2029]);
const IDENTIFIER = /[\p{L}\p{Nl}$_\\][\p{L}\p{Nl}\p{Mn}\p{Mc}\p{Nd}\p{Pc}$_\\\u200c\u200d]*/uy;
const PRIMITIVE = /[^\s,\]}/'"]+/y;

class Malformed extends Error {}

function scanElementEntries(text) {
  const n = text.length;
  let i = 0;

  const skip = () => {
    for (;;) {
      const c = text.charCodeAt(i);
      if (WHITE.has(c)) {
        i += 1;
      } else if (c === 0x2f && text.charCodeAt(i + 1) === 0x2f) {
        while (i < n && text.charCodeAt(i) !== 0x0a && text.charCodeAt(i) !== 0x0d) i += 1;
      } else if (c === 0x2f && text.charCodeAt(i + 1) === 0x2a) {
        const close = text.indexOf('*/', i + 2);
        i = close < 0 ? n : close + 2;
      } else {
        return;
      }
    }
  };
  const expect = (ch) => {
    skip();
    if (text[i] !== ch) throw new Malformed();
    i += 1;
  };
  const string = () => {
    const quote = text[i];
    const start = i;
    i += 1;
    while (i < n && text[i] !== quote) i += text[i] === '\\' ? 2 : 1;
    if (i >= n) throw new Malformed();
    i += 1;
    return { start, end: i, inner: text.slice(start + 1, i - 1) };
  };
  const key = () => {
    skip();
    if (text[i] === '"' || text[i] === "'") return string().inner;
    IDENTIFIER.lastIndex = i;
    const m = IDENTIFIER.exec(text);
    if (!m) throw new Malformed();
    i += m[0].length;
    return m[0];
  };
  // Any value, passed over; its span and whether it is a string.
  const value = () => {
    skip();
    const start = i;
    const c = text[i];
    if (c === '"' || c === "'") {
      string();
      return { start, end: i, string: true };
    }
    if (c === '[' || c === '{') {
      const close = c === '[' ? ']' : '}';
      i += 1;
      for (;;) {
        skip();
        if (text[i] === close) break;
        if (c === '{') {
          key();
          expect(':');
        }
        value();
        skip();
        if (text[i] === ',') i += 1;
        else if (text[i] !== close) throw new Malformed();
      }
      i += 1;
      return { start, end: i, string: false };
    }
    PRIMITIVE.lastIndex = i;
    const m = PRIMITIVE.exec(text);
    if (!m) throw new Malformed();
    i += m[0].length;
    return { start, end: i, string: false };
  };
  // A comma or the closing bracket, which is left in place.
  const next = (close) => {
    skip();
    if (text[i] === ',') i += 1;
    else if (text[i] !== close) throw new Malformed();
  };

  const entries = [];
  try {
    expect('{');
    for (;;) {
      skip();
      if (text[i] === '}' || i >= n) break;
      const type = key();
      expect(':');
      skip();
      if (text[i] !== '[') {
        value();
        next('}');
        continue;
      }
      i += 1;
      for (;;) {
        skip();
        if (text[i] === ']') break;
        if (text[i] !== '{') {
          value();
          next(']');
          continue;
        }
        i += 1;
        let name = null;
        let val = null;
        for (;;) {
          skip();
          if (text[i] === '}') break;
          const k = key();
          expect(':');
          skip();
          const start = i;
          const v = value();
          if (k === 'name' && v.string) name = { start, end: v.end, inner: text.slice(start + 1, v.end - 1) };
          else if (k === 'value') val = v;
          next('}');
        }
        i += 1;
        if (name && val) entries.push({ type, name: name.inner, nameStart: name.start, nameEnd: name.end, valueStart: val.start, valueEnd: val.end, string: val.string });
        next(']');
      }
      i += 1;
      next('}');
    }
  } catch (error) {
    if (!(error instanceof Malformed)) throw error;
  }
  return entries;
}

module.exports = { scanElementEntries };
