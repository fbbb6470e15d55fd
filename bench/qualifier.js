'use strict';
// The qualifier analysis written plainly in JavaScript, as a host would write it, to compare
// the add-on's analysis with. The value tables are read once from the add-on's own predicates
// so that both sides decide on the same data; the analysis itself calls nothing native.

function tablesFrom(QualifierUtils) {
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  const languages = new Set();
  const regions = new Set();
  for (const a of letters) {
    for (const b of letters) {
      if (QualifierUtils.isLanguageCode(a + b)) languages.add(a.toUpperCase() + b);
      const region = (a + b).toUpperCase();
      if (QualifierUtils.isRegionCode(region)) regions.add(region);
    }
  }
  const mccs = new Set();
  const mncs = new Map();
  for (let mcc = 0; mcc < 1000; ++mcc) {
    if (QualifierUtils.isMcc(mcc)) mccs.add(mcc);
    const allowed = new Set();
    for (let mnc = 0; mnc < 1000; ++mnc) if (QualifierUtils.isMnc(mnc, mcc)) allowed.add(mnc);
    if (allowed.size > 0) mncs.set(mcc, allowed);
  }
  return { languages, regions, mccs, mncs };
}

function makeAnalyzer({ languages, regions, mccs, mncs }) {
  const utf8Length = (s) => {
    let n = 0;
    for (let i = 0; i < s.length; ++i) {
      const c = s.charCodeAt(i);
      if (c < 0x80) n += 1;
      else if (c < 0x800) n += 2;
      else if (c >= 0xd800 && c < 0xdc00) { n += 4; ++i; } else n += 3;
    }
    return n;
  };
  const capitalise = (s) => {
    if (s.length === 0) return s;
    const first = String.fromCodePoint(s.codePointAt(0));
    return first.toUpperCase() + s.slice(first.length).toLowerCase();
  };
  const isLanguageCode = (s) => languages.has(capitalise(s));
  const isRegionCode = (s) => regions.has(s);
  const isOrientation = (s) => { const l = s.toLowerCase(); return l === 'vertical' || l === 'horizontal'; };
  const DEVICES = new Set(['phone', 'tablet', 'car', 'tv', 'wearable', '2in1']);
  const DENSITIES = new Set(['sdpi', 'mdpi', 'ldpi', 'xldpi', 'xxldpi', 'xxxldpi']);
  const isDeviceType = (s) => DEVICES.has(s.toLowerCase());
  const isColorMode = (s) => { const l = s.toLowerCase(); return l === 'dark' || l === 'light'; };
  const isScreenDensity = (s) => DENSITIES.has(s.toLowerCase());
  const alphabetic = /^\p{Alphabetic}+$/u;
  const codeNumber = (s) => {
    const digits = s.startsWith('+') ? s.slice(1) : s;
    if (!/^[0-9]+$/.test(digits)) return -1;
    const n = Number(digits);
    return n <= 0xffffffff ? n : -1;
  };
  const prefixedCode = (s, prefix) => {
    if (!s.startsWith(prefix)) return -1;
    return codeNumber(s.split(prefix).join(''));
  };
  const isMccCode = (s) => { const n = prefixedCode(s, 'mcc'); return n >= 0 && mccs.has(n); };
  const isMncCode = (s, mcc) => {
    const n = prefixedCode(s, 'mnc');
    const allowed = mncs.get(mcc);
    return n >= 0 && allowed !== undefined && allowed.has(n);
  };

  const ORDERED = [[isOrientation, 'Orientation', 1, 2], [isDeviceType, 'DeviceType', 2, 3],
    [isColorMode, 'ColorMode', 3, 4], [isScreenDensity, 'ScreenDensity', 4, 5]];

  // Appends to `out`; false when the group is not a qualifier group.
  const group = (text, out) => {
    for (const piece of text.split('_')) {
      if (piece === '') continue;
      const length = utf8Length(piece);
      if (length === 2 && isLanguageCode(piece)) out.push({ qualifierType: 'LanguageCode', qualifierValue: piece });
      else if (isRegionCode(piece)) out.push({ qualifierType: 'RegionCode', qualifierValue: piece });
      else if ((length === 3 || length === 4) && alphabetic.test(piece)) out.push({ qualifierType: 'LanguageCode', qualifierValue: piece });
      else if (isLanguageCode(piece)) out.push({ qualifierType: 'LanguageCode', qualifierValue: piece });
      else return false;
    }
    return true;
  };
  const mccMnc = (text, out) => {
    const pieces = text.split('_');
    if (!isMccCode(pieces[0])) return false;
    out.push({ qualifierType: 'MCC', qualifierValue: pieces[0] });
    if (!isMncCode(pieces[1], prefixedCode(pieces[0], 'mcc'))) return false;
    out.push({ qualifierType: 'MNC', qualifierValue: pieces[1] });
    return pieces.length <= 2 || group(pieces.slice(2).join('_'), out);
  };

  return function analyzeQualifier(name) {
    const parts = name.split('-').filter((p) => p !== '');
    const out = [];
    let stage = 0;
    for (let i = 0; i < parts.length; ++i) {
      const part = parts[i];
      if (part.includes('_')) {
        if (i === 0 && part.startsWith('mcc') && part.includes('_mnc')) {
          if (!mccMnc(part, out)) return [];
        } else if (stage > 1 || !group(part, out)) {
          return [];
        }
        stage = 1;
        continue;
      }
      if (i === 0 && isLanguageCode(part)) {
        out.push({ qualifierType: 'LanguageCode', qualifierValue: part });
        stage = 1;
        continue;
      }
      if (i === 0 && isRegionCode(part)) {
        out.push({ qualifierType: 'RegionCode', qualifierValue: part });
        stage = 1;
        continue;
      }
      let taken = false;
      for (const [test, kind, upTo, next] of ORDERED) {
        if (stage <= upTo && test(part)) {
          out.push({ qualifierType: kind, qualifierValue: part });
          stage = next;
          taken = true;
          break;
        }
      }
      if (!taken) return [];
    }
    return out;
  };
}

module.exports = { tablesFrom, makeAnalyzer };
