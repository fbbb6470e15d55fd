'use strict';
// Resource references in source texts: `$r('app.<type>.<name>')`, `$rawfile('<path>')` and
// `app.<type>.<name>` in .ets/.ts code, `"$<type>:<name>"` in .json/.json5 files. Offsets are
// UTF-16 offsets into the text (what a JavaScript string and the protocol's characters count).

// Resource types an application can declare; a bare `app.<word>.<name>` in code is a
// reference only for these, so that `app.context.name` on a variable called app is not.
const RESOURCE_TYPES = ['boolean', 'color', 'float', 'intarray', 'integer', 'media', 'pattern', 'plural', 'profile', 'strarray', 'string', 'symbol', 'theme'];
const KNOWN_TYPE = new Set(RESOURCE_TYPES);

const NAME = '[A-Za-z0-9_$.\\-\\u00C0-\\uFFFF]*';
const CALL = /\$(r|rawfile)\(\s*(['"`])/g;
const BARE = new RegExp(`(?<![\\w$.'"\`])app\\.([A-Za-z_]\\w*)\\.([A-Za-z_$][\\w$]*)`, 'g');
const JSON_STRING = /(["'])((?:\\.|(?!\1)[^\\\r\n])*)\1/g;
const JSON_REFERENCE = /^\$([A-Za-z_]\w*):(.+)$/s;

function languageOf(uriOrPath) {
  const lower = uriOrPath.toLowerCase();
  if (lower.endsWith('.json') || lower.endsWith('.json5')) return 'json';
  if (lower.endsWith('.ets') || lower.endsWith('.ts')) return 'code';
  return null;
}

// The code text with comments blanked (same length), so references in them do not count.
function blankComments(text) {
  let out = null;
  const n = text.length;
  let i = 0;
  const blank = (from, to) => {
    out ??= text.split('');
    for (let k = from; k < to; k += 1) if (out[k] !== '\n' && out[k] !== '\r') out[k] = ' ';
  };
  while (i < n) {
    const c = text[i];
    if (c === '"' || c === "'" || c === '`') {
      i += 1;
      while (i < n && text[i] !== c && (c === '`' || (text[i] !== '\n' && text[i] !== '\r'))) i += text[i] === '\\' ? 2 : 1;
      i += 1;
    } else if (c === '/' && text[i + 1] === '/') {
      const start = i;
      while (i < n && text[i] !== '\n' && text[i] !== '\r') i += 1;
      blank(start, i);
    } else if (c === '/' && text[i + 1] === '*') {
      const close = text.indexOf('*/', i + 2);
      const end = close < 0 ? n : close + 2;
      blank(i, end);
      i = end;
    } else {
      i += 1;
    }
  }
  return out ? out.join('') : text;
}

// Every reference in the text: { kind: 'resource' | 'rawfile', type, name, start, end, form }
// where start..end spans `app.<type>.<name>`, `$<type>:<name>` or the raw file's path.
function findReferences(text, language) {
  const refs = [];
  if (language === 'json') {
    JSON_STRING.lastIndex = 0;
    for (let m = JSON_STRING.exec(text); m; m = JSON_STRING.exec(text)) {
      const r = JSON_REFERENCE.exec(m[2]);
      if (r) refs.push({ kind: 'resource', type: r[1], name: r[2], start: m.index + 1, end: m.index + 1 + m[2].length, form: 'json' });
    }
    return refs;
  }
  if (language !== 'code') return refs;
  const code = blankComments(text);
  const taken = [];
  CALL.lastIndex = 0;
  for (let m = CALL.exec(code); m; m = CALL.exec(code)) {
    const start = m.index + m[0].length;
    const close = code.indexOf(m[2], start);
    const lineEnd = code.slice(start).search(/[\r\n]/);
    const end = close < 0 || (lineEnd >= 0 && close > start + lineEnd) ? null : close;
    if (end === null) continue;
    const inner = code.slice(start, end);
    taken.push([start, end]);
    if (m[1] === 'rawfile') {
      refs.push({ kind: 'rawfile', type: 'rawfile', name: inner, start, end, form: 'rawfile' });
      continue;
    }
    const r = /^app\.([A-Za-z_]\w*)\.(.+)$/s.exec(inner);
    if (r) refs.push({ kind: 'resource', type: r[1], name: r[2], start, end, form: 'call' });
  }
  BARE.lastIndex = 0;
  for (let m = BARE.exec(code); m; m = BARE.exec(code)) {
    if (!KNOWN_TYPE.has(m[1])) continue;
    if (taken.some(([s, e]) => m.index >= s && m.index < e)) continue;
    refs.push({ kind: 'resource', type: m[1], name: m[2], start: m.index, end: m.index + m[0].length, form: 'ets' });
  }
  refs.sort((a, b) => a.start - b.start);
  return refs;
}

// What is being typed at a UTF-16 offset, for completion: inside `$r('…`, `$rawfile('…` or a
// JSON string that begins with `$`. Gives { kind, type?, partial, start } where start is the
// offset at which the text to replace begins, or null.
function completionContext(text, offset, language) {
  const lineStart = Math.max(text.lastIndexOf('\n', offset - 1), text.lastIndexOf('\r', offset - 1)) + 1;
  const before = text.slice(lineStart, offset);
  if (language === 'code') {
    const m = new RegExp(`\\$(r|rawfile)\\(\\s*['"\`](${NAME})$`).exec(before);
    if (!m) return null;
    const partialStart = offset - m[2].length;
    if (m[1] === 'rawfile') return { kind: 'rawfile', partial: m[2], start: partialStart };
    const t = /^app\.([A-Za-z_]\w*)\.([^.]*)$/.exec(m[2]);
    if (t) return { kind: 'name', form: 'call', type: t[1], partial: t[2], start: offset - t[2].length };
    return { kind: 'type', form: 'call', partial: m[2], start: partialStart };
  }
  if (language === 'json') {
    const m = /(["'])(\$[A-Za-z_0-9]*)(:([^"':]*))?$/.exec(before);
    if (!m) return null;
    if (m[3] !== undefined) return { kind: 'name', form: 'json', type: m[2].slice(1), partial: m[4], start: offset - m[4].length };
    return { kind: 'type', form: 'json', partial: m[2], start: offset - m[2].length };
  }
  return null;
}

module.exports = { RESOURCE_TYPES, languageOf, findReferences, completionContext, blankComments };
