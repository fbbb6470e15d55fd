'use strict';
// The module's own Unicode data (Unicode 17.0) held against the runtime's: case mappings and
// Alphabetic over every code point, NFC over sequences that decompose, reorder and compose,
// and the committed tables against what the generator writes today.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const root = path.join(__dirname, '..', '..');
const testAddon = require(path.join(root, 'build', 'quorvel_test_addon.node'));

const OUR_UNICODE = '17.0';
const sameVersion = process.versions.unicode === OUR_UNICODE;
const versionNote = sameVersion
  ? false
  : `this Node has Unicode ${process.versions.unicode}, the module ${OUR_UNICODE}: no comparison`;

const CHUNK = 0x1000;

// Every scalar value from `first` to `last`, each between newlines, which no mapping or
// composition crosses.
function codePointText(first, last) {
  const parts = [];
  for (let c = first; c <= last; c++) {
    if (c < 0xd800 || c > 0xdfff) parts.push(String.fromCodePoint(c));
  }
  return parts;
}

function firstDifference(ours, theirs, inputs) {
  const a = ours.split('\n');
  const b = theirs.split('\n');
  for (let i = 0; i < inputs.length; i++) {
    if (a[i] !== b[i]) {
      const hex = [...inputs[i]].map((c) => `U+${c.codePointAt(0).toString(16).toUpperCase()}`).join(' ');
      return `${hex}: ours ${JSON.stringify(a[i])}, runtime ${JSON.stringify(b[i])}`;
    }
  }
  return a.length === b.length ? null : 'the texts differ in length';
}

function compareInChunks(inputs, ours, theirs) {
  for (let i = 0; i < inputs.length; i += CHUNK) {
    const slice = inputs.slice(i, i + CHUNK);
    const text = slice.join('\n');
    const difference = firstDifference(ours(text), theirs(text), slice);
    assert.equal(difference, null);
  }
}

const everyCodePoint = codePointText(0, 0x10ffff);

test('full case mappings of every code point are the runtime’s', { skip: versionNote }, () => {
  compareInChunks(everyCodePoint, testAddon.toLowerCase, (s) => s.toLowerCase());
  compareInChunks(everyCodePoint, testAddon.toUpperCase, (s) => s.toUpperCase());
});

test('Alphabetic of every code point is the runtime’s', { skip: versionNote }, () => {
  for (let i = 0; i < everyCodePoint.length; i += CHUNK) {
    const text = everyCodePoint.slice(i, i + CHUNK).join('');
    const expected = [...text].filter((c) => /\p{Alphabetic}/u.test(c)).join('');
    assert.equal(testAddon.keepAlphabetic(text), expected, `in the chunk from ${i}`);
  }
});

test('a capital sigma lower-cases by what stands around it', { skip: versionNote }, () => {
  const cases = [
    'Σ', 'ΑΣ', 'ΑΣ Α', 'ΑΣΑ', 'ΑΣ.', "Α'Σ", "ΑΣ'", "ΑΣ'Α", 'Α\u0345Σ', '\u0345Σ', 'Σ\u0345',
    'ΑΣ\u0301', 'ΑΣ\u0301Α', '1Σ', 'ΑΣ1', 'ΑΣΣ', 'İΣ', 'ΑΣ\u200d', 'ΑΣ\u{1D400}',
  ];
  for (const text of cases) assert.equal(testAddon.toLowerCase(text), text.toLowerCase(), text);
});

// A small seeded generator, so that a failure names the same sequence every run.
function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 0x100000000;
  };
}

test('NFC of sequences that decompose, reorder and compose is the runtime’s', { skip: versionNote }, () => {
  const nfc = (s) => s.normalize('NFC');
  compareInChunks(everyCodePoint, testAddon.toNfc, nfc);
  // Marks of different classes after every code point, in and out of canonical order.
  for (const marks of ['\u0301', '\u0323\u0301', '\u0301\u0323', '\u0308\u0304', '\u0345\u0334']) {
    compareInChunks(everyCodePoint.map((c) => c + marks), testAddon.toNfc, nfc);
  }
  // Every Hangul L V and L V T sequence, and a syllable followed by a trailing jamo.
  const hangul = [];
  for (let l = 0x1100; l < 0x1113; l++) {
    for (let v = 0x1161; v < 0x1176; v++) {
      hangul.push(String.fromCodePoint(l, v));
      for (let t = 0x11a8; t < 0x11c3; t++) hangul.push(String.fromCodePoint(l, v, t));
    }
  }
  hangul.push('\uAC00\u11A8', '\uAC01\u11A8', '\u1100\u0301\u1161');
  compareInChunks(hangul, testAddon.toNfc, nfc);
  // Random mixtures of starters that compose, non-starters of many classes and joiners.
  const pool = [
    ...'aeiouAEIOUnNcCsSzZαεηιοωΑΕΗΙΟΩиеИЕ',
    ...codePointText(0x300, 0x36f), ...codePointText(0x591, 0x5c7), ...codePointText(0x64b, 0x65f),
    ...codePointText(0x1dc0, 0x1dff), ...codePointText(0x20d0, 0x20f0), '\u0B47', '\u0B3E', '\u0B57',
    '\u0CC6', '\u0CC2', '\u0CD5', '\u1100', '\u1161', '\u11A8', '\uAC00', '\u0F71', '\u0F72',
    '\u0F74', '\u{1D165}', '\u{1D16E}', '\u{11099}', '\u{110BA}', '\u3099', '\u304B',
  ];
  const next = random(18);
  const sequences = [];
  for (let i = 0; i < 50000; i++) {
    let s = '';
    const length = 1 + Math.floor(next() * 8);
    for (let j = 0; j < length; j++) s += pool[Math.floor(next() * pool.length)];
    sequences.push(s);
  }
  compareInChunks(sequences, testAddon.toNfc, nfc);
});

test('the committed Unicode tables are what the generator writes', { skip: versionNote }, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-unicode-'));
  try {
    const result = spawnSync(process.execPath, [path.join(root, 'scripts', 'unicode.js'), dir], {
      encoding: 'utf8', timeout: 300_000, killSignal: 'SIGKILL',
    });
    assert.equal(result.status, 0, result.stderr);
    const committedDir = path.join(root, 'src', 'utils', 'unicode', 'generated');
    const written = fs.readdirSync(dir).sort();
    assert.ok(written.length > 0);
    for (const name of written) {
      const committed = path.join(committedDir, name);
      assert.ok(fs.existsSync(committed), `${name} is not committed`);
      assert.ok(fs.readFileSync(path.join(dir, name)).equals(fs.readFileSync(committed)), `${name} differs`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
