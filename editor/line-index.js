'use strict';
// Positions in a text three ways: code-point offsets (what quorvel reports), UTF-16 offsets
// (what a JavaScript string indexes) and { line, character } with the character in UTF-16 code
// units (what the Language Server Protocol uses). One pass over the text records where lines
// start and where the characters outside the Basic Multilingual Plane are, so every
// conversion afterwards is a binary search, however long a line is.

// The index of the last element of the ascending array `list` that is <= value, or -1.
function lastAtMost(list, value) {
  let low = 0;
  let high = list.length - 1;
  let found = -1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (list[mid] <= value) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return found;
}

// The number of elements of the ascending array `list` that are < value.
const countBelow = (list, value) => lastAtMost(list, value - 1) + 1;

class LineIndex {
  constructor(text) {
    if (typeof text !== 'string') throw new TypeError('LineIndex needs a string');
    this.text = text;
    // UTF-16 offsets at which lines start, and where each line's content ends (before its break).
    this.lineStarts = [0];
    this.lineEnds = [];
    // UTF-16 offsets of the high surrogate of every pair, and the code-point offsets of those
    // characters: the UTF-16 offset of a code point is its offset plus the pairs before it.
    this.pairUnits = [];
    this.pairPoints = [];
    const length = text.length;
    for (let i = 0; i < length; i += 1) {
      const unit = text.charCodeAt(i);
      if (unit === 10 || unit === 13) {
        this.lineEnds.push(i);
        if (unit === 13 && text.charCodeAt(i + 1) === 10) i += 1;
        this.lineStarts.push(i + 1);
      } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < length) {
        const next = text.charCodeAt(i + 1);
        if (next >= 0xdc00 && next <= 0xdfff) {
          this.pairPoints.push(i - this.pairUnits.length);
          this.pairUnits.push(i);
          i += 1;
        }
      }
    }
    this.lineEnds.push(length);
    this.codePointLength = length - this.pairUnits.length;
  }

  get lineCount() {
    return this.lineStarts.length;
  }

  // UTF-16 offset of a code-point offset (clamped to the text).
  utf16Offset(codePointOffset) {
    const point = Math.max(0, Math.min(this.codePointLength, Math.trunc(codePointOffset)));
    return point + countBelow(this.pairPoints, point);
  }

  // Code-point offset of a UTF-16 offset; an offset between the two halves of a pair counts as
  // the start of that character.
  codePointOffset(utf16Offset) {
    const unit = Math.max(0, Math.min(this.text.length, Math.trunc(utf16Offset)));
    return unit - countBelow(this.pairUnits, unit);
  }

  // { line, character } of a code-point offset; line and character are 0-based, the character
  // in UTF-16 code units from the line's start.
  positionAt(codePointOffset) {
    return this.positionAtUtf16(this.utf16Offset(codePointOffset));
  }

  positionAtUtf16(utf16Offset) {
    const unit = Math.max(0, Math.min(this.text.length, Math.trunc(utf16Offset)));
    const line = lastAtMost(this.lineStarts, unit);
    // An offset inside a CRLF break belongs to the end of its line.
    return { line, character: Math.min(unit, this.lineEnds[line]) - this.lineStarts[line] };
  }

  // UTF-16 offset of a position. As the protocol asks, a character past the end of its line
  // means the end of the line, and a line past the last means the end of the text; a
  // character inside a surrogate pair moves back to the pair's start.
  utf16OffsetAt(position) {
    const line = Math.trunc(position.line);
    if (line < 0) return 0;
    if (line >= this.lineStarts.length) return this.text.length;
    const start = this.lineStarts[line];
    let unit = start + Math.max(0, Math.min(Math.trunc(position.character), this.lineEnds[line] - start));
    if (unit > start && this.pairUnits[countBelow(this.pairUnits, unit) - 1] === unit - 1) unit -= 1;
    return unit;
  }

  // Code-point offset of a position.
  offsetAt(position) {
    return this.codePointOffset(this.utf16OffsetAt(position));
  }

  // The protocol range of a code-point span [start, end).
  rangeOf(start, end) {
    return { start: this.positionAt(start), end: this.positionAt(end) };
  }
}

module.exports = { LineIndex };
