// The property-modifier interpreter: modifier lists, character exceptions and piece modifiers
// applied to the working records.
#include <algorithm>
#include <cstring>

#include "rdwind.h"

namespace {

// Operand bytes of the codes that only skip theirs, and of the simple fixed ones.
int FixedOperand(unsigned code) {
  // ForEachSprm steps through a list by these counts, so a wrong one makes it read operand bytes
  // as codes from there on. Codes with a variable length are measured in OperandLength before they
  // get here.
  switch (code) {
    case 2: case 5: case 24: case 25: case 58: case 69: case 73: case 74: case 76: case 94:
    case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 29:
    case 75: case 77: case 117: case 118: case 121: case 122: case 125: case 126: case 127:
    case 128: case 133: case 134: case 137: case 138:
      return 1;
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 28: case 30: case 31:
    case 32: case 33: case 38: case 39: case 40: case 41: case 68: case 96: case 97: case 98:
    case 99: case 139: case 141: case 142: case 146: case 147: case 148: case 153: case 159:
    case 161: case 162:
    case 26: case 27: case 34: case 35: case 36: case 42: case 43: case 45: case 47: case 48:
    case 49: case 52: case 53: case 54: case 55: case 71: case 72: case 115: case 116: case 119:
    case 120: case 123: case 124: case 129: case 130: case 131: case 132: case 135: case 136:
    case 140: case 143: case 144: case 145:
      return 2;
    case 70: return 3;
    case 158: case 160: case 164: case 165: return 4;
    case 157: case 163: return 5;
    case 78: return 9;
    case 95: return 15;
    // Codes named nowhere above take no operand, so the walk goes on at the very next byte.
    default:
      if (code >= 60 && code <= 67) return 1;
      return 0;
  }
}

// A reader of one operand: bytes past its end read as 0.
struct Operand {
  const uint8_t* d;
  size_t n, i = 0;
  // The index moves on even past the end, so a short operand gives zeros and later fields keep
  // their places.
  uint8_t B() { return i < n ? d[i++] : (i++, 0); }
  uint16_t W() {
    // The low byte is read in its own statement because the operands of | have no fixed order of
    // evaluation.
    uint16_t lo = B();
    return uint16_t(lo | B() << 8);
  }
  // i may have run past n, and a plain n - i would then wrap to a huge count.
  size_t Left() const { return i < n ? n - i : 0; }
};

void SetFlag(uint8_t& flags, uint8_t bit, int on) { flags = on ? (flags | bit) : (flags & ~bit); }

// Gives the character properties that toggles and resets are measured against: those of the style
// in toggleStyle, or the defaults when there is no such style. The result is a reference, so copy
// it if the style table may change.
const WWCHARPROPS& StyleChp(WWPROC* p) {
  static const WWCHARPROPS kDefaults = WwDefaultChp();
  const WWSTYLE* s = WwStyle(p, p->doc->toggleStyle);
  return s ? s->chp : kDefaults;
}

void Underline(WWCHARPROPS& c, unsigned kind) {
  // The old kind is cleared first, so at most one underline bit is left, and a kind outside 1 to 4
  // leaves none.
  c.flagsA &= ~WWA_ANYUNDERLINE;
  if (kind == 1) c.flagsA |= WWA_UNDERLINE;
  if (kind == 2) c.flagsA |= WWA_WUNDERLINE;
  if (kind == 3) c.flagsA |= WWA_DUNDERLINE;
  if (kind == 4) c.flagsA |= WWA_DOTUNDERLINE;
}

// v works as a signed byte of which only the sign counts: 3 gives superscript, 253 (that is, -3)
// gives subscript, and 0 clears both.
void Position(WWCHARPROPS& c, uint8_t v) {
  c.flagsB &= ~(WWB_SUPERSCRIPT | WWB_SUBSCRIPT);
  if (v >= 1 && v <= 127) c.flagsB |= WWB_SUPERSCRIPT;
  if (v >= 128) c.flagsB |= WWB_SUBSCRIPT;
}

void TabChange(WWPARAPROPS& pp, Operand& o, bool tolerances) {
  o.B();  // length, not used
  unsigned dels = o.B();
  // The counts are single bytes, so 255 entries hold whatever the operand claims. All entries are
  // read before the counts are cut to 64 and 50, since cutting earlier would leave the reader in
  // the wrong place for the added stops.
  uint16_t del[255], tol[255];
  for (unsigned i = 0; i < dels; ++i) del[i] = o.W();
  for (unsigned i = 0; i < dels; ++i) tol[i] = tolerances ? o.W() : 0;
  unsigned adds = o.B();
  uint16_t add[255];
  uint8_t type[255];
  for (unsigned i = 0; i < adds; ++i) add[i] = o.W();
  for (unsigned i = 0; i < adds; ++i) type[i] = o.B();
  dels = std::min(dels, 64u);
  adds = std::min(adds, 50u);

  WWTABSTOP kept[WW_TABLIST];
  unsigned k = 0, j = 0;
  for (unsigned s = 0; s < pp.tabCount; ++s) {
    int32_t pos = pp.tabs[s].position;
    // Deletions are taken in order, each removing at most one stop. A tolerance is the full width
    // of the window: deleting 720 with tolerance 50 matches stops from 695 to 745.
    if (j < dels) {
      int32_t half = tol[j] / 2;
      if (pos >= int32_t(del[j]) - half && pos <= int32_t(del[j]) + half) {
        ++j;
        continue;
      }
    }
    kept[k++] = pp.tabs[s];
  }
  WWTABSTOP out[WW_TABLIST];
  unsigned n = 0, s = 0, a = 0;
  // Stops beyond WW_MAXTABS are dropped silently, which keeps the final copy within that limit.
  auto push = [&](WWTABSTOP t) {
    if (n < WW_MAXTABS) out[n++] = t;
  };
  // Merges the kept and the added stops by position. Both lists must be in ascending order for the
  // result to be so. 65535 stands in for the next addition once there are none left.
  while (s < k || a < adds) {
    int32_t insert = a < adds ? add[a] : 65535;
    if (s < k && kept[s].position < insert) {
      if (kept[s].position != 0) push(kept[s]);
      ++s;
      continue;
    }
    if (a >= adds) {  // only stops at or past 65535 are left
      if (kept[s].position != 0) push(kept[s]);
      ++s;
      continue;
    }
    // An added stop replaces a kept one at the same position. When its low three type bits are 4
    // it isn't stored either, so such an entry just removes the stop there.
    if (s < k && kept[s].position == insert) ++s;
    if ((type[a] & 7) != 4) push({int32_t(uint16_t(insert)), type[a]});
    ++a;
  }
  std::copy(out, out + n, pp.tabs);
  pp.tabCount = uint8_t(n);
}

void ClearCell(WWCELLDEF& c) { c = WWCELLDEF{}; }

// The operand holds the cell count n, then n + 1 boundaries, then up to five words for each cell.
// Both loops can touch index WW_MAXCELLS, so cell and width need one entry more than that.
void TableDefinition(WWROWDEF& r, Operand& o) {
  unsigned n = o.B();
  unsigned cells = std::min(n, unsigned(WW_MAXCELLS));
  r.cells = uint16_t(cells);
  for (unsigned c = 0; c <= cells; ++c) ClearCell(r.cell[c]);
  int16_t prev = 0;
  for (unsigned c = 0; c <= n; ++c) {
    int16_t b = int16_t(o.W());
    // Boundaries become widths by subtraction: -108, 2000, 5000 give left -108, widths 2108 and
    // 3000, and 5000 itself in width[2].
    if (c == 0) r.left = b;
    else if (c - 1 <= WW_MAXCELLS) r.width[c - 1] = int16_t(b - prev);
    if (c == n && n <= WW_MAXCELLS) r.width[n] = b;  // the right boundary
    prev = b;
  }
  // A lone last byte counts as the low half of a word.
  auto field = [&]() -> uint16_t {
    if (o.Left() >= 2) return o.W();
    return o.Left() == 1 ? o.B() : 0;
  };
  // There may be fewer descriptions than cells; the remaining cells stay as they were cleared
  // above.
  for (unsigned c = 0; c < n && o.Left(); ++c) {
    uint16_t v[5] = {0, 0, 0, 0, 0};
    for (int f = 0; f < 5 && o.Left(); ++f) v[f] = field();
    if (c >= cells) continue;
    WWCELLDEF& cd = r.cell[c];
    cd.firstMerged = v[0] & 1;
    cd.merged = (v[0] >> 1) & 1;
    // The last two words go to border 3 and border 2, in that order. The border modifiers in Apply
    // use the same crossing, so keep them in step.
    cd.border[0] = v[1], cd.border[1] = v[2], cd.border[3] = v[3], cd.border[2] = v[4];
  }
}

// Cells [first, limit) of the row, bounded by the row's 32 cells.
template <class F>
void ForCells(unsigned first, unsigned limit, F f) {
  // The bound is WW_MAXCELLS and not r.cells, so cells past the row's present count can be written
  // too.
  for (unsigned c = first; c < limit && c < WW_MAXCELLS; ++c) f(c);
}

void InsertCells(WWROWDEF& r, unsigned at, unsigned k, int16_t width) {
  if (at >= r.cells || at >= WW_MAXCELLS) return;
  unsigned cells = std::min<unsigned>(r.cells + k, WW_MAXCELLS);
  // Copies from right to left so that no cell is overwritten before it has moved. With 3 cells, at
  // 1 and k 2, cell 2 goes to 4 and 1 to 3, then 1 and 2 are cleared. Cells pushed past
  // WW_MAXCELLS are lost.
  for (int c = int(cells) - 1; c >= int(at + k); --c) {
    r.cell[c] = r.cell[c - k];
    r.width[c] = r.width[c - k];
  }
  for (unsigned c = at; c < at + k && c < cells; ++c) {
    ClearCell(r.cell[c]);
    r.width[c] = width;
  }
  r.cells = uint16_t(cells);
}

void DeleteCells(WWROWDEF& r, unsigned first, unsigned limit) {
  limit = std::min<unsigned>(limit, r.cells);
  if (first >= limit) return;
  unsigned k = limit - first;
  // Copies from left to right, the reverse of InsertCells, for the same reason. Removing [1, 3)
  // from 5 cells moves 3 to 1 and 4 to 2.
  for (unsigned c = first; c + k < r.cells; ++c) {
    r.cell[c] = r.cell[c + k];
    r.width[c] = r.width[c + k];
  }
  r.cells = uint16_t(r.cells - k);
}

// Builds r, the defaults with the given exception applied, and compares it with the current
// properties one by one. A property equal to r's goes back to the style's value, the others stay.
// With font 3 in r and 5 in the style, a current font 3 becomes 5 but a 4 remains.
void MajorityReset(WWPROC* p, Operand& o) {
  o.B();
  uint8_t x[8];
  for (uint8_t& b : x) b = o.B();
  x[1] |= 0x7E;
  WWCHARPROPS r = WwDefaultChp();
  // Eight bytes are too few to reach the picture offset in either layout, so this call changes
  // only r and loads no picture.
  WwApplyChpx(p, &r, x, 8);
  WWCHARPROPS& c = p->doc->chp;
  const WWCHARPROPS& s = StyleChp(p);
  auto bitA = [&](uint8_t m) {
    if ((c.flagsA & m) == (r.flagsA & m)) c.flagsA = uint8_t((c.flagsA & ~m) | (s.flagsA & m));
  };
  auto bitB = [&](uint8_t m) {
    if ((c.flagsB & m) == (r.flagsB & m)) c.flagsB = uint8_t((c.flagsB & ~m) | (s.flagsB & m));
  };
  for (uint8_t m : {WWA_BOLD, WWA_ITALIC, WWA_CAPS, WWA_UNDERLINE, WWA_DUNDERLINE, WWA_WUNDERLINE,
                    WWA_DOTUNDERLINE})
    bitA(m);
  for (uint8_t m : {WWB_STRIKEOUT, WWB_OUTLINE, WWB_SHADOW, WWB_SMALLCAPS, WWB_HIDDEN, WWB_SPECIAL,
                    WWB_SUPERSCRIPT, WWB_SUBSCRIPT})
    bitB(m);
  if (c.font == r.font) c.font = s.font;
  if (c.size == r.size) c.size = s.size;
  if (c.colour == r.colour) c.colour = s.colour;
}

// Code 2 at the head of a list: the paragraph takes a style whole.
void TakeStyle(WWPROC* p, uint8_t code) {
  WWDOC& d = *p->doc;
  unsigned index = WwStyleIndex(d, code);
  WWSTYLE* s = WwStyle(p, index);
  if (!s) return;
  // A number outside the style table is recorded as style 0.
  if (index >= d.styles.size()) code = 0;
  d.chp = s->chp;
  WwStylePap(d, *s, &d.pap);
  // Set after WwStylePap has filled the record, so that the paragraph ends up with this number.
  d.pap.style = code;
  // Taken from where s lies in the table, so that later toggles compare with the very style whose
  // properties were just copied.
  d.toggleStyle = uint8_t(s - d.styles.data());
  if (d.reading) WwSendParaProps(p);
}

// One modifier; false ends the list.
bool Apply(WWPROC* p, unsigned code, Operand& o, bool first) {
  WWDOC& d = *p->doc;
  WWCHARPROPS& c = d.chp;
  WWPARAPROPS& pp = d.pap;
  WWROWDEF& r = d.row;
  // The bit is worked out from the style's value, not from the current one, so applying the same
  // toggle twice gives the same result as once.
  auto toggleA = [&](uint8_t bit) { SetFlag(c.flagsA, bit, WwToggle(o.B(), (StyleChp(p).flagsA & bit) != 0)); };
  auto toggleB = [&](uint8_t bit) { SetFlag(c.flagsB, bit, WwToggle(o.B(), (StyleChp(p).flagsB & bit) != 0)); };
  switch (code) {
    case 2: {
      uint8_t v = o.B();
      // A style replaces both the character and paragraph records, so anywhere but at the head it
      // would wipe out modifiers already applied.
      if (first) TakeStyle(p, v);
      break;
    }
    case 3: {
      // A style permutation names the paragraph's style before the style is taken
      // (WwPermutedStyle); here it is only passed over.
      unsigned n = o.B();
      o.i += n;
      break;
    }
    case 5: pp.align = o.B(); break;
    case 15: case 23: TabChange(pp, o, code == 23); break;
    case 16: pp.right = int16_t(o.W()); break;
    case 17: pp.left = int16_t(o.W()); break;
    // A relative indent that stops at zero: left 300 with operand -720 gives 0, not -420.
    case 18: pp.left = int16_t(std::max(0, pp.left + int16_t(o.W()))); break;
    case 19: pp.first = int16_t(o.W()); break;
    case 20: pp.line = int16_t(o.W()); break;
    case 21: pp.before = int16_t(o.W()); break;
    case 22: pp.after = int16_t(o.W()); break;
    case 24: pp.inTable = o.B(); break;
    case 25: pp.rowEnd = o.B(); break;
    case 30: case 38: pp.border[0] = int16_t(o.W()); break;
    case 31: case 39: pp.border[1] = int16_t(o.W()); break;
    case 32: case 40: pp.border[3] = int16_t(o.W()); break;
    case 33: case 41: pp.border[2] = int16_t(o.W()); break;
    case 57: c = WwDefaultChp(); break;
    case 58: {
      o.B();
      // WWB_SPECIAL is carried over the reset; every other property comes from the style.
      uint8_t special = c.flagsB & WWB_SPECIAL;
      c = StyleChp(p);
      c.flagsB = uint8_t((c.flagsB & ~WWB_SPECIAL) | special);
      break;
    }
    case 60: toggleA(WWA_BOLD); break;
    case 61: toggleA(WWA_ITALIC); break;
    case 62: toggleB(WWB_STRIKEOUT); break;
    case 63: toggleB(WWB_OUTLINE); break;
    case 64: toggleB(WWB_SHADOW); break;
    case 65: toggleB(WWB_SMALLCAPS); break;
    case 66: toggleA(WWA_CAPS); break;
    case 67: toggleB(WWB_HIDDEN); break;
    case 68: c.font = o.W(); break;
    case 69: {
      uint8_t v = o.B();
      // Unlike Underline, a value other than 0 adds its bit to those already set.
      if (v == 0) c.flagsA &= ~WWA_ANYUNDERLINE;
      else c.flagsA |= v == 2 ? WWA_WUNDERLINE : v == 3 ? WWA_DUNDERLINE : v == 4 ? WWA_DOTUNDERLINE : WWA_UNDERLINE;
      break;
    }
    // Version 1 numbers its colours one lower than the record does; WwApplyChpx adds the same 1.
    case 73: c.colour = uint8_t(o.B() + (d.version == 1 ? 1 : 0)); break;
    case 74: c.size = o.B(); break;
    case 76: Position(c, o.B()); break;
    case 78: MajorityReset(p, o); break;
    case 94: d.pic.borderStyle = o.B(); break;
    case 95: {
      // The first word's meaning is unknown; it is read and left alone.
      o.B();
      o.W();
      d.pic.scaleX = o.W(), d.pic.scaleY = o.W();
      for (int16_t& crop : d.pic.crop) crop = int16_t(o.W());
      break;
    }
    case 96: d.pic.border[0] = o.W(); break;
    case 97: d.pic.border[1] = o.W(); break;
    case 98: d.pic.border[2] = o.W(); break;
    case 99: d.pic.border[3] = o.W(); break;
    case 139: d.textWidth = int16_t(o.W()) - d.leftMargin - d.rightMargin; break;
    case 141: {
      int32_t v = int16_t(o.W());
      // The sum of text width and margins stays constant, so the width must be adjusted while the
      // old margin is still known. Going from 1800 to 1440 widens the text by 360.
      d.textWidth += d.leftMargin - v, d.leftMargin = v;
      break;
    }
    case 142: {
      int32_t v = int16_t(o.W());
      d.textWidth += d.rightMargin - v, d.rightMargin = v;
      break;
    }
    case 146: {
      uint16_t v = o.W();
      r.align = v == 1 ? SOALIGN_CENTER : v == 2 ? SOALIGN_RIGHT : SOALIGN_LEFT;
      break;
    }
    case 147: r.left = int16_t(o.W()); break;
    case 148: r.gap = int16_t(o.W()); break;
    case 152: case 154: {
      size_t total = o.W();
      // The length word counts itself, hence the 2 taken off. The definition gets a reader of its
      // own, so it can't read beyond its stated length.
      Operand t{o.d + o.i, std::min(total >= 2 ? total - 2 : 0, o.Left())};
      TableDefinition(r, t);
      o.i += total >= 2 ? total - 2 : 0;
      break;
    }
    case 153: r.height = int16_t(o.W()); break;
    case 155: {
      unsigned n = o.W() / 2;
      // More shadings than a row has cells ends the whole list, the only case here that does.
      if (n > WW_MAXCELLS) return false;
      for (unsigned i = 0; i < n; ++i) r.cell[i].shading = o.W();
      break;
    }
    case 157: case 163: {
      unsigned first = o.B(), limit = o.B(), flags = o.B();
      uint16_t b = o.W();
      ForCells(first, limit, [&](unsigned i) {
        if (flags & 1) r.cell[i].border[0] = b;
        if (flags & 2) r.cell[i].border[1] = b;
        if (flags & 4) r.cell[i].border[3] = b;
        if (flags & 8) r.cell[i].border[2] = b;
      });
      break;
    }
    case 158: {
      unsigned at = o.B(), k = o.B();
      InsertCells(r, at, k, int16_t(o.W()));
      break;
    }
    case 159: {
      unsigned first = o.B(), limit = o.B();
      DeleteCells(r, first, limit);
      break;
    }
    case 160: {
      unsigned first = o.B(), limit = o.B();
      int16_t w = int16_t(o.W());
      ForCells(first, limit, [&](unsigned i) { r.width[i] = w; });
      break;
    }
    case 161: {
      unsigned first = o.B(), limit = o.B();
      ForCells(first, limit, [&](unsigned i) {
        // The first cell of the range is marked as the start of the merge and the rest as merged
        // into it: [2, 5) starts at 2 and merges 3 and 4.
        r.cell[i].firstMerged = i == first;
        r.cell[i].merged = i != first;
      });
      break;
    }
    case 162: {
      unsigned first = o.B(), limit = o.B();
      ForCells(first, limit, [&](unsigned i) { r.cell[i].firstMerged = r.cell[i].merged = 0; });
      break;
    }
    case 164: {
      unsigned first = o.B(), limit = o.B();
      uint16_t v = o.W();
      ForCells(first, limit, [&](unsigned i) { r.cell[i].shading = v; });
      break;
    }
    default: o.i += size_t(FixedOperand(code)); break;
  }
  return true;
}

// The operand's length in the list at data[0..n), or -1 when it runs past the end.
long OperandLength(unsigned code, const uint8_t* d, size_t n) {
  auto b = [&](size_t at) -> long { return at < n ? d[at] : -1; };
  auto w = [&](size_t at) -> long { return at + 1 < n ? long(d[at] | d[at + 1] << 8) : -1; };
  switch (code) {
    case 3: return b(0) < 0 ? -1 : 1 + b(0);
    case 15: case 23: {
      long dels = b(1);
      if (dels < 0) return -1;
      // The length byte at 0 is passed over and the size comes from the counts. One deletion and
      // two additions under code 15 put the second count at 4 and make 11 bytes; the tolerances of
      // code 23 make it 13.
      size_t at = 2 + size_t(dels) * (code == 23 ? 4 : 2);
      long adds = b(at);
      return adds < 0 ? -1 : long(at + 1 + size_t(adds) * 3);
    }
    // At least the length word itself is consumed, even when it says 0 or 1.
    case 152: case 154: return w(0) < 0 ? -1 : std::max(2L, w(0));
    // An odd byte count is rounded down, as in Apply: 7 means three shadings, 8 bytes in all.
    case 155: return w(0) < 0 ? -1 : 2 + (w(0) / 2) * 2;
    default: return FixedOperand(code);
  }
}

// Calls f(code, operand, first) for each modifier of the list at data[0..n) until f answers
// false; an operand that runs past the list ends it.
template <class F>
void ForEachSprm(const uint8_t* data, size_t n, F f) {
  size_t pos = 0;
  while (pos < n) {
    unsigned code = data[pos];
    // Codes 0, 1 and those above 165 are stepped over as single bytes. Of these, 0 and 1 aren't
    // passed to f, yet they do take up the first position.
    long len = code == 0 || code == 1 || code > 165 ? 0 : OperandLength(code, data + pos + 1, n - pos - 1);
    if (len < 0 || size_t(len) > n - pos - 1) return;
    Operand o{data + pos + 1, size_t(len)};
    if ((len > 0 || code >= 2) && !f(code, o, pos == 0)) return;
    pos += 1 + size_t(len);
  }
}

// The modifier list a piece modifier names: false for a single modifier or a list not there.
bool PrmList(const WWDOC& d, uint16_t prm, const uint8_t** data, size_t* n) {
  // With bit 0 set, the remaining bits are an index into d.lists, whose entries are offsets into
  // complexPart. The list there begins with a two-byte count of its bytes. Those offsets must lie
  // inside complexPart.
  if (!(prm & 1)) return false;
  size_t k = prm >> 1;
  if (k >= d.lists.size()) return false;
  size_t at = d.lists[k];
  size_t count = size_t(d.complexPart[at] | (at + 1 < d.complexPart.size() ? d.complexPart[at + 1] << 8 : 0));
  size_t from = at + 2;
  // A list with nothing after its count is treated as not there; a count that is too large is cut
  // to the bytes that remain.
  if (from >= d.complexPart.size()) return false;
  *data = d.complexPart.data() + from;
  *n = std::min(count, d.complexPart.size() - from);
  return true;
}

}  // namespace

// Finds the style number a paragraph ends up with, changing nothing in the records. The
// paragraph's own modifiers are searched first, then the piece's list. Each table found maps the
// original code, not an earlier result, so the last match wins.
unsigned WwPermutedStyle(WWPROC* p, const uint8_t* sprms, size_t n, uint16_t prm, unsigned code) {
  const WWDOC& d = *p->doc;
  if (!d.complex || code == 0) return code;
  unsigned permuted = code;
  auto look = [&](unsigned c, Operand& o, bool) {
    if (c == 3) {
      // Reading the count leaves o.i at 1, so code 3 takes byte 3, the third entry. The min keeps
      // the index inside the operand.
      size_t m = std::min<size_t>(o.B(), d.styles.size());
      // The table maps the codes below its length (from 1).
      if (m > code) permuted = o.d[std::min(o.i + code - 1, o.n - 1)];
    }
    return true;
  };
  ForEachSprm(sprms, n, look);
  const uint8_t* list = nullptr;
  size_t count = 0;
  if (PrmList(d, prm, &list, &count)) ForEachSprm(list, count, look);
  return permuted;
}

int WwToggle(uint8_t operand, int styleValue) {
  // With the high bit set, bit 0 says whether to differ from the style: 0x80 gives the style's
  // value and 0x81 its opposite. Without it, bit 0 is the value.
  if (operand & 0x80) return (operand & 1) ^ (styleValue ? 1 : 0);
  return operand & 1;
}

void WwApplySprms(WWPROC* p, const uint8_t* data, size_t n) {
  ForEachSprm(data, n, [p](unsigned code, Operand& o, bool first) { return Apply(p, code, o, first); });
}

// Applies a character exception, which may stop after any byte; most fields beyond its end stay
// unchanged. The flags are flipped, not set, so chp must hold the base properties on entry, and a
// second call would undo the flips.
void WwApplyChpx(WWPROC* p, WWCHARPROPS* chp, const uint8_t* x, size_t n) {
  WWCHARPROPS& c = *chp;
  auto has = [&](size_t at) { return at < n; };
  auto flipA = [&](uint8_t bit, bool on) { if (on) c.flagsA ^= bit; };
  auto flipB = [&](uint8_t bit, bool on) { if (on) c.flagsB ^= bit; };
  size_t picAt = 0;
  if (p->doc->version == 2) {
    if (has(0)) {
      uint8_t t = x[0];
      flipA(WWA_BOLD, t & 1), flipA(WWA_ITALIC, t & 2), flipB(WWB_OUTLINE, t & 8);
      flipB(WWB_SHADOW, t & 16), flipB(WWB_SMALLCAPS, t & 32), flipA(WWA_CAPS, t & 64);
      flipB(WWB_HIDDEN, t & 128);
    }
    if (has(1)) {
      flipB(WWB_SPECIAL, x[1] & 2), flipB(WWB_STRIKEOUT, x[1] & 4), flipA(WWA_TOGGLED, x[1] & 8);
    }
    uint8_t present = has(2) ? x[2] : 0;
    // The underline is marked as present but its byte is cut off, which means no underline.
    if ((present & 8) && n <= 9) c.flagsA &= ~WWA_ANYUNDERLINE;
    if (present & 2) {
      if (n <= 4) c.font = 0;
      else c.font = uint16_t(x[4] | (has(5) ? x[5] << 8 : 0));
    }
    if ((present & 4) && has(6)) c.size = uint16_t(x[6] | (has(7) ? x[7] << 8 : 0));
    // One byte holds both values: 0x62 is colour 2 in the low five bits and underline kind 3 in
    // the top three.
    if (has(9)) {
      if (present & 1) c.colour = x[9] & 0x1F;
      if (present & 8) Underline(c, x[9] >> 5);
    }
    if ((present & 16) && has(10)) Position(c, x[10]);
    // Tested after the flips above, so it is the resulting flag that counts. 0 in picAt means
    // there is no picture.
    if ((c.flagsB & WWB_SPECIAL) && n > 14) picAt = 14;
  } else {
    if (has(0)) {
      uint8_t t = x[0];
      flipA(WWA_BOLD, t & 1), flipA(WWA_ITALIC, t & 2), flipB(WWB_STRIKEOUT, t & 4);
      flipB(WWB_OUTLINE, t & 8), flipB(WWB_SHADOW, t & 16), flipB(WWB_SMALLCAPS, t & 32);
      flipA(WWA_CAPS, t & 64), flipB(WWB_HIDDEN, t & 128);
    }
    uint8_t present = has(1) ? x[1] : 0;
    flipB(WWB_SPECIAL, present & 2);
    if ((present & 0x20) && n <= 7) c.flagsA &= ~WWA_ANYUNDERLINE;
    if ((present & 8) && has(3)) c.font = uint16_t(x[2] | x[3] << 8);
    if ((present & 16) && has(4)) c.size = x[4];
    if ((present & 64) && has(5)) Position(c, x[5]);
    if (has(7)) {
      // Here the underline is cleared as soon as byte 7 exists, even if its presence bit is off.
      // With both bits on, 0x25 gives colour 6 and underline kind 2.
      c.flagsA &= ~WWA_ANYUNDERLINE;
      if (present & 4) c.colour = uint8_t((x[7] & 15) + 1);
      if (present & 0x20) Underline(c, (x[7] >> 4) & 7);
    }
    if ((c.flagsB & WWB_SPECIAL) && n > 8) picAt = 8;
  }
  if (picAt) {
    WWDOC& d = *p->doc;
    // The picture state goes to the document even when chp is some other record. The old one is
    // saved before its position is overwritten with a three-byte offset, low byte first, absent
    // bytes counting as 0.
    d.prevPic = d.pic;
    d.pic.position = x[picAt] | uint32_t(has(picAt + 1) ? x[picAt + 1] : 0) << 8 |
                     uint32_t(has(picAt + 2) ? x[picAt + 2] : 0) << 16;
    if (d.pic.position) WwReadPicture(p);
  }
}

void WwApplyPrm(WWPROC* p, uint16_t prm) {
  WWDOC& d = *p->doc;
  if (prm & 1) {
    const uint8_t* list = nullptr;
    size_t n = 0;
    if (PrmList(d, prm, &list, &n)) WwApplySprms(p, list, n);
    return;
  }
  // A single modifier has its code in bits 1 to 7 and its operand in the high byte: 0x1C94 is code
  // 74 with operand 28.
  unsigned code = (prm >> 1) & 0x7F;
  uint8_t v = uint8_t(prm >> 8);
  Operand o{&v, 1};
  switch (code) {
    case 73: d.chp.colour = v; break;
    case 74:
      // A size of 0 leaves the current size alone.
      if (v) d.chp.size = v;
      break;
    case 5: case 57: case 58: case 69: case 76:
      // Passed as not first, since a piece modifier is never the head of a list. Codes not named
      // in this switch are ignored.
      Apply(p, code, o, false);
      break;
    default:
      if (code >= 60 && code <= 67) Apply(p, code, o, false);
      break;
  }
}
