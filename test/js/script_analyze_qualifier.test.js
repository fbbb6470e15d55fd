'use strict';
// analyze_qualifier.js alone, with a fake native half: the pieces it builds from the slots the
// native half fills, and the full analysis it hands longer names to.
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('node:vm');
const { loadScript, freshContext } = require('./helpers/addon_script');

const TYPES = ['MCC', 'MNC', 'LanguageCode', 'RegionCode'];

// Pieces of a name as the native half finds them: each '-'-separated part, of the kind
// named by its length modulo the kinds, with UTF-16 offsets into the name.
function piecesOf(name) {
  const pieces = [];
  let start = 0;
  for (const part of name.split('-')) {
    if (part !== '') pieces.push({ type: part.length % TYPES.length, start, end: start + part.length });
    start += part.length + 1;
  }
  return pieces;
}

function load(prelude = '') {
  const context = freshContext(prelude);
  const slots = new Uint32Array(3 * 8);
  const fully = [];
  const analyze = (name) => {
    const pieces = piecesOf(name);
    pieces.slice(0, 8).forEach((p, i) => slots.set([p.type, p.start, p.end], 3 * i));
    return pieces.length;
  };
  const analyzeFully = (name) => {
    fully.push(name);
    return ['fully', name];
  };
  const analyzeQualifier = loadScript('analyze_qualifier', context)(analyze, analyzeFully, slots,
    TYPES);
  return { context, analyzeQualifier, fully };
}

// Results are of the script's context; compared as plain data.
const plain = (value) => JSON.parse(JSON.stringify(value));

const expected = (name) => piecesOf(name).map((p) => ({
  qualifierType: TYPES[p.type], qualifierValue: name.slice(p.start, p.end),
}));

test('up to eight pieces are built from the slots; more go to the full analysis', () => {
  const { analyzeQualifier, fully } = load();
  const names = ['', 'a', 'ab-c', 'a-bb-ccc', 'x-y-z-w', 'a-b-c-d-e', 'a-b-c-d-e-f',
    'a-b-c-d-e-f-g', 'a-b-c-d-e-f-g-h', 'zh-𝒳𝒴-Hans'];
  for (const name of names) {
    assert.deepEqual(plain(analyzeQualifier(name)), expected(name), name);
  }
  assert.deepEqual(fully, []);
  const nine = 'a-b-c-d-e-f-g-h-i';
  assert.deepEqual(analyzeQualifier(nine), ['fully', nine], 'the full analysis, as it is');
  assert.deepEqual(fully, [nine]);
});

test('the method has a length of 0 and its name', () => {
  const { analyzeQualifier } = load();
  assert.equal(analyzeQualifier.name, 'analyzeQualifier');
  assert.equal(analyzeQualifier.length, 0);
});

test('what code does to the built-ins does not reach the results', () => {
  const prelude = `
    for (const p of [Array.prototype, Object.prototype]) {
      for (const key of [0, 1, 'qualifierType', 'qualifierValue']) {
        Object.defineProperty(p, key, { set() { throw new Error('setter ran'); }, configurable: true });
      }
    }`;
  const { context, analyzeQualifier } = load(prelude);
  vm.runInContext(`
    String.prototype.slice = () => 'replaced';
    Function.prototype.call = () => { throw new Error('call ran'); };`, context);
  const name = 'mcc460-mnc00-zh-Hans-CN';
  const pieces = analyzeQualifier(name);
  assert.deepEqual(plain(pieces), expected(name));
  assert.ok(pieces.every((piece, i) => Object.hasOwn(pieces, i) && Object.hasOwn(piece, 'qualifierType')));
});
