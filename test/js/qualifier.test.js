'use strict';
// Qualifier names as a host sees them: the QualifierType object, analyzeQualifier and the ten
// predicates, number arguments read as unsigned 32-bit values, and the Unicode rules.
const test = require('node:test');
const assert = require('node:assert/strict');

const { QualifierUtils, QualifierType } = require('../..');

const KINDS = ['MCC', 'MNC', 'RegionCode', 'Orientation', 'ScreenDensity', 'ColorMode',
  'LanguageCode', 'DeviceType'];

// The language table, stored capitalised, and the region table, compared exactly.
const LANGUAGES = new Set(('Aa Ab Ae Af Ak Am An Ar As Av Ay Az Ba Be Bg Bi Bm Bn Bo Br Bs Ca Ce Ch '
  + 'Co Cr Cs Cu Cv Cy Da De Dv Dz Ee El En Eo Es Et Eu Fa Ff Fi Fj Fo Fr Fy Ga Gd Gl Gn Gu Gv Ha '
  + 'He Hi Ho Hr Ht Hu Hy Hz Ia Id Ie Ig Ii Ik Io Is It Iu Ja Jv Ka Kg Ki Kj Kk Kl Km Kn Ko Kr Ks '
  + 'Ku Kv Kw Ky La Lb Lg Li Ln Lo Lt Lu Lv Mg Mh Mi Mk Ml Mn Mr Ms Mt My Na Nb Nd Ne Ng Nl Nn No '
  + 'Nr Nv Ny Oc Oj Om Or Os Pa Pi Pl Ps Pt Qu Rm Rn Ro Ru Rw Sa Sc Sd Se Sg Si Sk Sl Sm Sn So Sq '
  + 'Sr Ss St Su Sv Sw Ta Te Tg Th Ti Tk Tl Tn To Tr Ts Tt Tw Ty Ug Uk Ur Uz Ve Vi Vo Wa Wo Xh Yi '
  + 'Yo Za Zh Zu').split(' '));
const REGIONS = new Set(('AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL '
  + 'BM BN BO BQ BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK '
  + 'DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU '
  + 'GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ '
  + 'LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ MR MS MT MU MV MW MX MY '
  + 'MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR PS PT PW PY QA RE RO RS RU '
  + 'RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO '
  + 'TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW').split(' '));

// JavaScript's own full case mappings, applied one code point at a time (String#toLowerCase on a
// whole string would apply the final-sigma context rule, which is not a per-character mapping).
const lower = (text) => [...text].map((c) => c.toLowerCase()).join('');
const capitalise = (text) => {
  const [first = '', ...rest] = [...text];
  return first.toUpperCase() + rest.map((c) => c.toLowerCase()).join('');
};
const bytes = (text) => Buffer.byteLength(text, 'utf8');

const q = (...pairs) => pairs.map(([qualifierType, qualifierValue]) => ({ qualifierType, qualifierValue }));

test('QualifierType holds the eight kinds in declaration order, each named by itself', () => {
  assert.deepEqual(Object.keys(QualifierType), KINDS);
  for (const kind of KINDS) {
    const d = Object.getOwnPropertyDescriptor(QualifierType, kind);
    assert.equal(d.value, kind);
    assert.equal(typeof d.get, 'undefined', `${kind} is a data property`);
  }
  assert.equal(QualifierType.ColorMode, 'ColorMode');
  assert.equal(Object.getPrototypeOf(QualifierType), Object.prototype);
});

test('analyzeQualifier takes names apart into typed pieces', async (t) => {
  const LC = 'LanguageCode';
  const RC = 'RegionCode';
  const cases = [
    ['zh_CN', q([LC, 'zh'], [RC, 'CN'])],
    ['zh_Hans_CN', q([LC, 'zh'], [LC, 'Hans'], [RC, 'CN'])],
    // Inside a group a two-letter piece is a language first, whatever its case.
    ['de_DE', q([LC, 'de'], [LC, 'DE'])],
    ['CN_zh', q([RC, 'CN'], [LC, 'zh'])],
    ['en_GB_Hans', q([LC, 'en'], [RC, 'GB'], [LC, 'Hans'])],
    ['zh__CN', q([LC, 'zh'], [RC, 'CN'])],
    ['en_us', []],
    ['zh_Cn', []],
    ['ZH_cn', []],
    ['fil_PH', q([LC, 'fil'], [RC, 'PH'])],
    ['zh_123', []],
    ['en_Latn_US_POSIX', []],
    ['IT', q([LC, 'IT'])],
    ['CN', q([RC, 'CN'])],
    ['cn', []],
    ['Hant', []],
    ['zh-CN', []],
    ['CN-zh', []],
    ['zh-dark', q([LC, 'zh'], ['ColorMode', 'dark'])],
    ['en_GB-phone', q([LC, 'en'], [RC, 'GB'], ['DeviceType', 'phone'])],
    ['mcc460_mnc00', q(['MCC', 'mcc460'], ['MNC', 'mnc00'])],
    ['mcc460_mnc00_zh_CN', q(['MCC', 'mcc460'], ['MNC', 'mnc00'], [LC, 'zh'], [RC, 'CN'])],
    ['mcc460_mnc00_', q(['MCC', 'mcc460'], ['MNC', 'mnc00'])],
    ['mcc460_mnc00-dark', q(['MCC', 'mcc460'], ['MNC', 'mnc00'], ['ColorMode', 'dark'])],
    ['mcc460_mnc00-zh_Hans_CN-vertical-phone-dark-xxldpi', q(['MCC', 'mcc460'], ['MNC', 'mnc00'],
      [LC, 'zh'], [LC, 'Hans'], [RC, 'CN'], ['Orientation', 'vertical'], ['DeviceType', 'phone'],
      ['ColorMode', 'dark'], ['ScreenDensity', 'xxldpi'])],
    ['mcc0460_mnc0', q(['MCC', 'mcc0460'], ['MNC', 'mnc0'])],
    ['mccmcc460_mnc00', q(['MCC', 'mccmcc460'], ['MNC', 'mnc00'])],
    ['mcc+460_mnc+0', q(['MCC', 'mcc+460'], ['MNC', 'mnc+0'])],
    ['mcc460', []],
    ['mnc00', []],
    ['mcc999_mnc01', []],
    ['mcc460_mnc04', []],
    ['mcc460__mnc00', []],
    ['mcc460_zh', []],
    ['mcc460_mnc00_zh_123', []],
    ['zh_CN-mcc460_mnc00', []],
    ['mcc460_mnc00-mcc460_mnc00', []],
    ['Dark', q(['ColorMode', 'Dark'])],
    ['DARK', q(['ColorMode', 'DARK'])],
    ['dark', q(['ColorMode', 'dark'])],
    ['2in1', q(['DeviceType', '2in1'])],
    ['horizontal-tablet-light-sdpi', q(['Orientation', 'horizontal'], ['DeviceType', 'tablet'],
      ['ColorMode', 'light'], ['ScreenDensity', 'sdpi'])],
    ['phone-dark', q(['DeviceType', 'phone'], ['ColorMode', 'dark'])],
    ['dark-phone', []],
    ['xxxldpi-dark', []],
    ['vertical-vertical', []],
    ['dark-dark', []],
    ['xxldpi-vertical', []],
    ['vertical-zh_CN', []],
    ['phone-zh_CN', []],
    ['zh_CN-en_US', q([LC, 'zh'], [RC, 'CN'], [LC, 'en'], [RC, 'US'])],
    ['', []],
    ['-', []],
    ['--', []],
    ['_', []],
    ['zh-', q([LC, 'zh'])],
    ['-zh', q([LC, 'zh'])],
    ['zh--dark', q([LC, 'zh'], ['ColorMode', 'dark'])],
    ['zh-_', q([LC, 'zh'])],
    ['base', []],
    ['element', []],
    ['rawfile', []],
    // Case mappings are Unicode's: the Kelvin sign lower-cases to k.
    ['DAR\u212A', q(['ColorMode', 'DAR\u212A'])],
    ['k\u212A', q([LC, 'k\u212A'])],
    ['\u0131d', q([LC, '\u0131d'])],
  ];
  for (const [name, expected] of cases) {
    await t.test(JSON.stringify(name), () => {
      const actual = QualifierUtils.analyzeQualifier(name);
      assert.ok(Array.isArray(actual));
      assert.deepEqual(actual, expected);
      for (const entry of actual) assert.deepEqual(Object.keys(entry), ['qualifierType', 'qualifierValue']);
    });
  }
});

test('analyzeQualifier returns a new array on every call', () => {
  const a = QualifierUtils.analyzeQualifier('zh_CN');
  const b = QualifierUtils.analyzeQualifier('zh_CN');
  assert.notEqual(a, b);
  assert.notEqual(a[0], b[0]);
  a[0].qualifierValue = 'changed';
  assert.equal(QualifierUtils.analyzeQualifier('zh_CN')[0].qualifierValue, 'zh');
});

test('the word predicates lower-case their text', async (t) => {
  const cases = [
    ['isColorMode', ['dark', 'light', 'DARK', 'Light', 'dAr\u212A'], ['', 'dim', 'darkk', ' dark', 'dark\u0130']],
    ['isOrientation', ['vertical', 'horizontal', 'VERTICAL', 'Horizontal'],
      ['landscape', 'portrait', 'VERT\u0130CAL', 'vertical-']],
    ['isDeviceType', ['phone', 'tablet', 'car', 'tv', 'wearable', '2in1', 'PHONE', '2IN1', 'TV'],
      ['', 'watch', 'pc', 'default', 'phones', '2in2']],
    ['isScreenDensity', ['sdpi', 'mdpi', 'ldpi', 'xldpi', 'xxldpi', 'xxxldpi', 'XXXLDPI', 'MdPi'],
      ['hdpi', 'xxxxldpi', 'dpi', '\u017Fdpi', '']],
  ];
  for (const [predicate, accepted, refused] of cases) {
    await t.test(predicate, () => {
      for (const text of accepted) assert.equal(QualifierUtils[predicate](text), true, text);
      for (const text of refused) assert.equal(QualifierUtils[predicate](text), false, text);
    });
  }
});

test('the word predicates agree with JavaScript lower-casing on non-ASCII text', () => {
  // Every sample lower-cases to something: compare with the accepted words directly.
  const words = { isColorMode: ['dark', 'light'], isDeviceType: ['phone', 'tablet', 'car', 'tv', 'wearable', '2in1'] };
  const samples = ['DAR\u212A', 'dar\u212A', 'T\u0130', 'CAR\u0130', '\u212Aark', 'ph\u00D6ne', 'PHONE\u0307',
    'LIGHT', 'L\u0130GHT', '\u0131ight'];
  for (const [predicate, list] of Object.entries(words)) {
    for (const text of samples) {
      assert.equal(QualifierUtils[predicate](text), list.includes(lower(text)), `${predicate}(${JSON.stringify(text)})`);
    }
  }
});

test('isLanguageCode capitalises and looks the result up', async (t) => {
  await t.test('ASCII', () => {
    for (const text of ['zh', 'ZH', 'Zh', 'zH', 'en', 'os', 'Zu', 'aa']) assert.equal(QualifierUtils.isLanguageCode(text), true, text);
    for (const text of ['zho', 'bh', 'Bh', 'z', '', 'zh ', ' zh', 'xx', 'fil', 'zh_CN']) {
      assert.equal(QualifierUtils.isLanguageCode(text), false, text);
    }
  });
  await t.test('non-ASCII, against JavaScript case mapping', () => {
    // 'ß' upper-cases to 'SS', the ligature 'ﬁ' to 'FI'; U+0130 lower-cases to two characters;
    // the dotless i and the long s upper-case to ASCII letters; the Kelvin sign lower-cases to k.
    const samples = [
      ['\u00DF', false], ['\u00DFs', false], ['s\u00DF', false],
      ['\u212A', false], ['k\u212A', true], ['K\u212A', true], ['\u212Ak', false],
      ['\u01C5', false], ['\u01C5a', false],
      ['\u0130', false], ['i\u0130', false], ['\u0130d', false],
      ['\u0131d', true], ['\u017Fq', true], ['s\u017F', false],
      ['\uFB01', false], ['\uFF5A\uFF48', false],
    ];
    for (const [text, expected] of samples) {
      assert.equal(LANGUAGES.has(capitalise(text)), expected, `oracle for ${JSON.stringify(text)}`);
      assert.equal(QualifierUtils.isLanguageCode(text), expected, JSON.stringify(text));
    }
  });
});

test('isRegionCode compares exactly', () => {
  for (const text of ['CN', 'GB', 'SS', 'BQ', 'CW', 'SX', 'US', 'AX', 'ZW']) assert.equal(QualifierUtils.isRegionCode(text), true, text);
  for (const text of ['cn', 'Cn', 'cN', 'XK', 'UK', 'EU', '', 'C', 'CNN', ' CN', '\uFF23\uFF2E']) {
    assert.equal(QualifierUtils.isRegionCode(text), false, text);
  }
});

test('underscore groups accept three- and four-byte alphabetic pieces', async (t) => {
  // The kind the group rule gives the piece after 'zh_', or null when the group fails.
  // Lengths are UTF-8 bytes: two Greek letters are four bytes, one CJK character three.
  const cases = [
    ['Hans', 'LanguageCode'],
    ['fil', 'LanguageCode'],
    ['\u03A9\u03BC', 'LanguageCode'],
    ['\u03A9\u03BC\u03AD', null],
    ['\u03A9', null],
    ['\u4E2D', 'LanguageCode'],
    ['\u4E2D\u6587', null],
    ['\u00E9', null],
    ['\u00E9e', 'LanguageCode'],
    ['e\u0301', null],
    ['\u0345a', 'LanguageCode'],
    ['\u01C5a', 'LanguageCode'],
    ['\u2170', 'LanguageCode'],
    ['\uFB01', 'LanguageCode'],
    ['\u212Ak', 'LanguageCode'],
    ['\u{1F600}', null],
    ['a1b', null],
    ['ab', 'LanguageCode'],
    ['xy', null],
    ['GB', 'RegionCode'],
    ['abcde', null],
  ];
  const oracle = (piece) => {
    if (bytes(piece) === 2 && LANGUAGES.has(capitalise(piece))) return 'LanguageCode';
    if (REGIONS.has(piece)) return 'RegionCode';
    if ((bytes(piece) === 3 || bytes(piece) === 4) && /^\p{Alphabetic}+$/u.test(piece)) return 'LanguageCode';
    if (LANGUAGES.has(capitalise(piece))) return 'LanguageCode';
    return null;
  };
  for (const [piece, kind] of cases) {
    await t.test(JSON.stringify(piece), () => {
      assert.equal(oracle(piece), kind, 'oracle');
      const expected = kind === null ? [] : q(['LanguageCode', 'zh'], [kind, piece]);
      assert.deepEqual(QualifierUtils.analyzeQualifier(`zh_${piece}`), expected);
    });
  }
});

test('code-number predicates on text', async (t) => {
  await t.test('isMccCode', () => {
    const cases = [
      ['mcc460', true], ['mcc202', true], ['mcc+460', true], ['mcc0460', true], ['mccmcc460', true],
      ['mcc460mcc', true], [`mcc${'0'.repeat(20)}460`, true],
      ['MCC460', false], ['Mcc460', false], ['mcc', false], ['mc', false], ['', false], ['460', false],
      ['mcc901', false], ['mcc999', false], ['mcc0', false], ['mcc-460', false], ['mcc++460', false],
      ['mcc+', false], ['mcc460 ', false], [' mcc460', false], ['mcc4a', false], ['mcc46O', false],
      ['mcc\u0664\u0666\u0660', false], ['mcc4294967296', false], ['mcc4294967756', false],
      ['mcc460_mnc00', false],
    ];
    for (const [text, expected] of cases) assert.equal(QualifierUtils.isMccCode(text), expected, text);
  });
  await t.test('isMncCode', () => {
    const cases = [
      ['mnc00', 460, true], ['mnc0', 460, true], ['mnc000', 460, true], ['mnc+0', 460, true],
      ['mncmnc0', 460, true], ['mnc11', 460, true], ['mnc901', 262, true], ['mnc750', 404, true],
      ['mnc250', 310, true], ['mnc4', 316, true],
      ['mnc04', 460, false], ['mnc260', 310, false], ['mnc01', 213, false], ['mnc00', 0, false],
      ['MNC00', 460, false], ['mnc', 460, false], ['mnc-0', 460, false], ['mcc00', 460, false],
      ['mnc4294967296', 460, false], ['mnc00', 999, false],
    ];
    for (const [text, mcc, expected] of cases) assert.equal(QualifierUtils.isMncCode(text, mcc), expected, `${text} ${mcc}`);
  });
});

test('table predicates on numbers', async (t) => {
  await t.test('isMcc', () => {
    for (const mcc of [460, 202, 750, 213, 310, 316, 602, 643, 655]) assert.equal(QualifierUtils.isMcc(mcc), true, mcc);
    for (const mcc of [901, 999, 0, 201, 203, 644, 751, 4294967295]) assert.equal(QualifierUtils.isMcc(mcc), false, mcc);
  });
  await t.test('isMnc takes the network code first', () => {
    const cases = [
      [0, 460, true], [460, 0, false], [11, 460, true], [4, 460, false], [20, 461, true],
      [901, 262, true], [750, 404, true], [929, 406, true], [3, 213, false], [260, 310, false],
      [250, 310, true], [501, 257, true], [0, 441, true], [57, 440, false], [1000, 262, false],
      [1, 999, false],
    ];
    for (const [mnc, mcc, expected] of cases) assert.equal(QualifierUtils.isMnc(mnc, mcc), expected, `${mnc} ${mcc}`);
  });
});

test('numbers are converted as unsigned 32-bit values', async (t) => {
  // [argument, the uint32 it becomes, whether that is a network code under 460]
  const mncCases = [
    [0.9, 0, true],
    [11.99, 11, true],
    [4.5, 4, false],
    [-0, 0, true],
    [NaN, 0, true],
    [Infinity, 0, true],
    [-Infinity, 0, true],
    [2 ** 32 + 11, 11, true],
    [-(2 ** 32) + 5, 5, true],
    [-1, 4294967295, false],
    [1e20, 1661992960, false],
  ];
  await t.test('network code', () => {
    for (const [value, converted, expected] of mncCases) {
      assert.equal(value >>> 0, converted, `conversion of ${value}`);
      assert.equal(QualifierUtils.isMnc(value, 460), expected, String(value));
    }
  });
  await t.test('country code', () => {
    const cases = [
      [460.7, true], [460.0001, true], [2 ** 32 + 460, true], [-4294966836, true], [-460, false],
      [NaN, false], [2 ** 32, false], [2 ** 53, false], [Number.MAX_VALUE, false],
    ];
    for (const [value, expected] of cases) {
      assert.equal(QualifierUtils.isMcc(value), expected, String(value));
      assert.equal(QualifierUtils.isMnc(0, value), expected, `isMnc(0, ${value})`);
      assert.equal(QualifierUtils.isMncCode('mnc00', value), expected, `isMncCode(mnc00, ${value})`);
    }
  });
});

test('wrongly typed arguments throw the conversion failures', async (t) => {
  const notNumbers = ['460', undefined, null, true, 460n, {}, [460], Object(460)];
  await t.test('numbers expected', () => {
    for (const value of notNumbers) {
      const label = typeof value === 'bigint' ? '460n' : JSON.stringify(value) ?? String(value);
      assert.throws(() => QualifierUtils.isMcc(value), { code: 'NumberExpected' }, `isMcc(${label})`);
      assert.throws(() => QualifierUtils.isMnc(value, 460), { code: 'NumberExpected' }, `isMnc(${label}, 460)`);
      assert.throws(() => QualifierUtils.isMnc(0, value), { code: 'NumberExpected' }, `isMnc(0, ${label})`);
      assert.throws(() => QualifierUtils.isMncCode('mnc00', value), { code: 'NumberExpected' }, `isMncCode(mnc00, ${label})`);
    }
    assert.throws(() => QualifierUtils.isMcc(), { code: 'NumberExpected' });
    assert.throws(() => QualifierUtils.isMnc(0), { code: 'NumberExpected' });
    assert.throws(() => QualifierUtils.isMncCode('mnc00'), { code: 'NumberExpected' });
    // The failure names the type of the value.
    assert.throws(() => QualifierUtils.isMcc('460'), (e) => e instanceof Error && /string/.test(e.message));
  });
  await t.test('strings expected', () => {
    const stringPredicates = ['analyzeQualifier', 'isColorMode', 'isDeviceType', 'isLanguageCode',
      'isMccCode', 'isOrientation', 'isRegionCode', 'isScreenDensity'];
    for (const name of stringPredicates) {
      for (const value of [460, undefined, null, false, { a: 1 }, ['dark'], Object('dark')]) {
        assert.throws(() => QualifierUtils[name](value), { code: 'StringExpected' }, `${name}(${String(value)})`);
      }
    }
    assert.throws(() => QualifierUtils.isMncCode(0, 460), { code: 'StringExpected' });
    assert.throws(() => QualifierUtils.isMncCode(undefined, 460), { code: 'StringExpected' });
  });
  await t.test('arguments are converted first to last', () => {
    assert.throws(() => QualifierUtils.isMncCode(0, '460'), { code: 'StringExpected' });
    assert.throws(() => QualifierUtils.isMnc('0', '460'), { code: 'NumberExpected' });
  });
});

test('analyzeQualifier entries are plain data objects in a plain array', () => {
  const result = QualifierUtils.analyzeQualifier('mcc460_mnc01_zh_Hans_CN-vertical-car-dark-xldpi');
  assert.strictEqual(Object.getPrototypeOf(result), Array.prototype);
  assert.deepStrictEqual(Reflect.ownKeys(result), [...result.keys()].map(String).concat('length'));
  for (const entry of result) {
    assert.strictEqual(Object.getPrototypeOf(entry), Object.prototype);
    assert.ok(Object.isExtensible(entry));
    assert.deepStrictEqual(Reflect.ownKeys(entry), ['qualifierType', 'qualifierValue']);
    for (const key of ['qualifierType', 'qualifierValue']) {
      assert.deepStrictEqual(Object.getOwnPropertyDescriptor(entry, key),
        { value: entry[key], writable: true, enumerable: true, configurable: true });
    }
  }
  assert.deepStrictEqual(result.map((e) => e.qualifierType),
    ['MCC', 'MNC', 'LanguageCode', 'LanguageCode', 'RegionCode', 'Orientation', 'DeviceType', 'ColorMode', 'ScreenDensity']);
});

const LANGUAGE = 'LanguageCode';
const REGION = 'RegionCode';

test('analyzeQualifier values are the very pieces of the JavaScript string', async (t) => {
  // Pieces after non-ASCII text and pieces that are astral (two code units each).
  const cases = [
    ['zh_\u{10400}', q([LANGUAGE, 'zh'], [LANGUAGE, '\u{10400}'])],
    ['zh_\u{10400}-dark', q([LANGUAGE, 'zh'], [LANGUAGE, '\u{10400}'], ['ColorMode', 'dark'])],
    ['\u0131t-dark', q([LANGUAGE, '\u0131t'], ['ColorMode', 'dark'])],
    ['CN_\u017F\u212A-vertical-DAR\u212A', q([REGION, 'CN'], [LANGUAGE, '\u017F\u212A'], ['Orientation', 'vertical'],
      ['ColorMode', 'DAR\u212A'])],
    ['zh_\u4E2D-car', q([LANGUAGE, 'zh'], [LANGUAGE, '\u4E2D'], ['DeviceType', 'car'])],
  ];
  for (const [name, expected] of cases) {
    await t.test(JSON.stringify(name), () => assert.deepEqual(QualifierUtils.analyzeQualifier(name), expected));
  }
  await t.test('any number of pieces in a group', () => {
    for (let count = 1; count <= 12; ++count) {
      const pieces = Array.from({ length: count }, (_, i) => (i % 2 === 0 ? 'zh' : 'CN'));
      const expected = q(...pieces.map((p, i) => [i % 2 === 0 ? LANGUAGE : REGION, p]));
      assert.deepEqual(QualifierUtils.analyzeQualifier(pieces.join('_')), expected, `${count} pieces`);
      assert.deepEqual(QualifierUtils.analyzeQualifier(`${pieces.join('_')}-\u{10400}`), [], `${count} pieces, then not one`);
    }
  });
});

test('analyzeQualifier is a plain static method whose results no later change to the built-ins alters', () => {
  assert.deepEqual(Object.getOwnPropertyDescriptor(QualifierUtils, 'analyzeQualifier'),
    { value: QualifierUtils.analyzeQualifier, writable: false, enumerable: false, configurable: false });
  assert.equal(QualifierUtils.analyzeQualifier.name, 'analyzeQualifier');
  assert.equal(QualifierUtils.analyzeQualifier.length, 0);
  const script = `
    const { QualifierUtils } = require(${JSON.stringify(require.resolve('../..'))});
    const { slice } = String.prototype;
    const { call } = Function.prototype;
    String.prototype.slice = () => 'patched';
    Function.prototype.call = () => 'patched';
    Object.defineProperty(Array.prototype, '0', { set() {}, configurable: true });
    Object.defineProperty(Object.prototype, 'qualifierValue', { set() {}, configurable: true });
    const r = QualifierUtils.analyzeQualifier('zh_CN-dark');
    // The runtime's own output needs them back.
    Function.prototype.call = call;
    String.prototype.slice = slice;
    delete Array.prototype[0];
    delete Object.prototype.qualifierValue;
    process.stdout.write(JSON.stringify(r.map((e) => [Object.keys(e), e.qualifierType, e.qualifierValue])));`;
  const { execFileSync } = require('node:child_process');
  const out = execFileSync(process.execPath, ['-e', script], { encoding: 'utf8', timeout: 60_000, killSignal: 'SIGKILL' });
  const fields = ['qualifierType', 'qualifierValue'];
  assert.deepEqual(JSON.parse(out), [[fields, LANGUAGE, 'zh'], [fields, REGION, 'CN'], [fields, 'ColorMode', 'dark']]);
});
