// Tables: the definition, begin and column groups, the cell, row and end codes, the cells'
// attributes and alignment, and the row format with its cell records.
#include <cstring>

#include "rdwp6.h"

namespace {

// Attribute numbers of the cell attribute word and what each stands for.
struct CellAttr {
  // A bit position in the cell's attribute word, tested as 1u << bit. Bits 0 to 4 have no row in
  // the table below: they pick character sizes, which Wp6CellStart sends and CellAttributes takes
  // back.
  int bit;
  int attr;
  // If either mask matches the document's current attributes or font style, the cell's attribute
  // is already in force and is neither sent nor cancelled. A styleBit of 0 never matches.
  uint16_t docBit, styleBit;
};
constexpr CellAttr kCellAttrs[] = {
    {12, SOATTR_BOLD, WP6A_BOLD, WP6S_BOLD},
    {14, SOATTR_UNDERLINE, WP6A_UNDERLINE | WP6A_WUNDERLINE, 0},
    {11, SOATTR_DUNDERLINE, WP6A_DUNDERLINE, 0},
    {8, SOATTR_ITALIC, WP6A_ITALIC, WP6S_ITALIC},
    {9, SOATTR_SHADOW, WP6A_SHADOW, WP6S_SHADOW},
    {15, SOATTR_SMALLCAPS, WP6A_SMALLCAPS, WP6S_SMALLCAPS},
    {13, SOATTR_STRIKEOUT, WP6A_STRIKEOUT, 0},
    {7, SOATTR_OUTLINE, WP6A_OUTLINE, WP6S_OUTLINE},
    {5, SOATTR_SUPERSCRIPT, WP6A_SUPERSCRIPT, 0},
    {6, SOATTR_SUBSCRIPT, WP6A_SUBSCRIPT, 0},
};

// The index is clamped to the array, so a current cell past the limit shares the last slot instead
// of reaching outside it.
WP6CELL& Current(WP6PROC* p) {
  WP6SPOT& s = p->spot;
  return s.cells[s.currentCell < WP6_MAXCELLS ? s.currentCell : WP6_MAXCELLS - 1];
}

// The alignment a cell's justification asks for, or 0 for none.
int CellAlign(uint8_t just) {
  // Value 5 also yields 0, because decimal alignment is done with a tab stop in Wp6CellStart and
  // undone in FinishColumn.
  switch (just & 7) {
    case 1:
    case 4: return SOALIGN_JUSTIFY;
    case 2: return SOALIGN_CENTER;
    case 3: return SOALIGN_RIGHT;
    default: return 0;
  }
}

// Called with true by Wp6CellStart and with false by CellEnd, before the current cell moves on,
// since both read the attribute word through Current.
void CellAttributes(WP6PROC* p, bool on) {
  const WP6SPOT& s = p->spot;
  const WP6CELL& c = Current(p);
  for (const CellAttr& a : kCellAttrs) {
    if (!(c.attr & (1u << a.bit))) continue;
    if ((s.attr & a.docBit) || (s.fontStyle & a.styleBit)) continue;
    Wp6PutAttr(p, a.attr, on);
  }
  // Any size bit may have changed the character height at the start of the cell, so the document's
  // own height is sent again.
  if (!on && (c.attr & 0x1F)) Wp6PutHeight(p);
}

// Closes one column of the current cell. A cell spanning several columns is handed on to its right
// neighbour, which keeps its own width and gets a span one smaller: a span of 3 in column 0 leaves
// 2 in column 1 and 1 in column 2. Wp6GiveRow later reads these falling counts as merge flags.
void FinishColumn(WP6PROC* p, uint32_t i) {
  WP6SPOT& s = p->spot;
  if (i >= WP6_MAXCELLS) return;
  WP6CELL& c = s.cells[i];
  if (c.span > 1 && i + 1 < WP6_MAXCELLS) {
    uint16_t width = s.cells[i + 1].width;
    s.cells[i + 1] = c;
    s.cells[i + 1].width = width;
    s.cells[i + 1].span = uint8_t(c.span - 1);
  }
  uint8_t j = c.just & 7;
  // Undoes what Wp6CellStart sent: the paragraph alignment if the cell's differed, or the ordinary
  // tab stops if a decimal stop had replaced them.
  if (j >= 1 && j <= 4) {
    if (CellAlign(j) != s.align) Wp6PutAlign(p, s.align);
  } else if (j == 5) {
    Wp6PutTabs(p);
  }
}

// The first half of every cell, row and end code: the cell's breaks, one per column it covers.
uint32_t CellEnd(WP6PROC* p, bool pageOwed = false) {
  WP6SPOT& s = p->spot;
  Wp6ParaStart(p);
  CellAttributes(p, false);
  uint32_t cur = s.currentCell, span = Current(p).span, k = 0;
  // A span never ends more cells than the row has left.
  uint32_t room = s.columns > cur ? s.columns - cur : 1;
  // With 4 columns, current cell 2 and a span of 3, room is 2, so two breaks go out and the caller
  // advances by 2.
  if (span > room) span = room;
  for (; k < span; ++k) {
    Wp6Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0));
    FinishColumn(p, cur + k);
  }
  if (pageOwed) s.pending |= WP6P_HARDPAGE;
  Wp6ParaEnd(p);
  return k;
}

// The current cell moves on by the breaks sent, never past the table's last column.
void Advance(WP6PROC* p, uint32_t breaks) {
  // Needs at least one column, or the subtraction below would wrap; Wp6TableCode returns before
  // this when columns is 0. In a table of 4 columns, a break sent from cell 3 leaves the current
  // cell at 3.
  WP6SPOT& s = p->spot;
  uint32_t next = uint32_t(s.currentCell) + breaks;
  uint32_t last = (s.columns < WP6_MAXCELLS ? s.columns : WP6_MAXCELLS) - 1u;
  s.currentCell = uint16_t(next < last ? next : last);
}

void CellPrefix(WP6PROC* p, const Wp6Group& g) {
  const WP6SPOT& s = p->spot;
  WP6CELL& c = Current(p);
  // A nonzero vspan means the cell is covered by one from a row above, so it keeps the lines and
  // fill it got there.
  if (c.vspan != 0) return;
  std::memset(c.lines, 0, sizeof c.lines);
  c.borderFlags = 0;
  c.colourFlag = 1;
  std::memcpy(c.colour, s.cellColour, 3);
  const WP6INDEXENTRY* fill = Wp6Entry(p, s.tableFill);
  c.fill = fill ? fill->link : 0;
  // Maps the order of the ids in the group to the order of c.lines, which is left, top, right,
  // bottom. A fifth id gives the fill. A side whose id names nothing stays 0, and SideLine may
  // then use the table's default line.
  static constexpr int kSide[4] = {1, 0, 3, 2};  // top, left, bottom, right
  for (size_t k = 0; k < g.idCount && k < 5; ++k) {
    uint16_t id = g.Id(k);
    const WP6INDEXENTRY* e = Wp6Entry(p, id);
    if (!e) continue;  // names nothing
    if (k < 4)
      c.lines[kSide[k]] = id;
    else
      c.fill = e->link;
  }
}

void CellData(WP6PROC* p, const Wp6Group& g) {
  WP6SPOT& s = p->spot;
  WP6CELL& c = Current(p);
  // Start from the column's defaults, so overrides from the cell that last used this slot do not
  // carry over; a 0x84 record below may replace them.
  c.just = c.colJust;
  c.attr = c.colAttr;
  const Wp6Data& d = g.data;
  // The area's size is the word before it; only what lies inside the group counts.
  size_t size = size_t(d.d[-2] | d.d[-1] << 8);
  if (size > d.n) size = d.n;
  // The first word counts bytes to pass over before the records. With a skip of 6 the first record
  // starts at offset 8.
  size_t skip = d.W(0);
  if (skip + 2 >= size) return;
  size_t at = 2 + skip;
  while (at < size) {
    uint8_t code = d.At(at);
    size_t payload;
    switch (code) {
      case 0x80: payload = 3; break;
      case 0x81:
      case 0x8A: {
        // These records carry their own length, which includes both code bytes. A length of 10
        // gives a payload of 8; below 4 there is no room for the length word and the two codes.
        size_t whole = d.W(at + 1);
        if (whole < 4) return;
        payload = whole - 2;
        break;
      }
      case 0x82: case 0x83: case 0x88: case 0x85: payload = 2; break;
      case 0x84: payload = 7; break;
      case 0x86: case 0x89: payload = 8; break;
      case 0x87: payload = 4; break;
      case 0x8B: case 0x8C: case 0x8D: payload = 1; break;
      default: payload = 0; break;
    }
    // Each record is its code, the payload and the same code again. A record that runs past the
    // area or lacks the closing code ends the parse, and what earlier records set is kept.
    if (!d.Has(at, payload + 2) || at + payload + 2 > size || d.At(at + payload + 1) != code) return;
    size_t q = at + 1;
    switch (code) {
      case 0x80:
        s.rowHeight = uint16_t(Wp6Twips(d.W(q + 1)));
        s.heightRule = (d.At(q) & 2) ? 2 : 1;
        break;
      case 0x84:
        if (d.At(q)) c.attr = d.W(q + 3);
        if (d.At(q) & 2) c.just = d.At(q + 1);
        break;
      case 0x85:
        // A cell already covered from above cannot start a new span. For 2 columns by 3 rows, the
        // two cells get spans 2 and 1, and both get vspan 0x8003; the top bit marks the row where
        // the vertical span begins.
        if (c.vspan == 0) {
          uint32_t cols = d.At(q) & 0x7F, rows = d.At(q + 1) & 0x7F;
          for (uint32_t k = 0; k < cols && k < WP6_MAXCELLS && s.currentCell + k < WP6_MAXCELLS; ++k) {
            WP6CELL& t = s.cells[s.currentCell + k];
            t.span = uint8_t(cols - k);
            if (rows > 1) t.vspan = uint16_t(0x8000 + rows);
          }
        }
        break;
      case 0x86: c.fill = d.At(q + 3); break;
      case 0x87:
        c.colourFlag = 1;
        for (int i = 0; i < 3; ++i) c.colour[i] = d.At(q + i);
        break;
      case 0x8B: c.borderFlags = d.At(q); break;
      default: break;
    }
    at += payload + 2;
  }
}

// The rest of a row code: the group's cell fields, the row break, and the row's first cell.
void NewRow(WP6PROC* p, const Wp6Group* g) {
  // Must run after Wp6GiveRow, which still needs the old row's height and cells. Without a group
  // only the row defaults are set, and the first cell keeps the attributes it holds.
  WP6SPOT& s = p->spot;
  s.currentCell = 0;
  s.rowHeight = 240;
  s.heightRule = 1;
  if (g) {
    CellPrefix(p, *g);
    CellData(p, *g);
  }
}

// Returns null unless the id names an entry of type 0x44 whose link lies inside the border array,
// so callers must be ready for a table without a border set.
const WP6BORDERSET* TableBorders(WP6PROC* p) {
  const WP6INDEXENTRY* e = Wp6Entry(p, p->spot.tableBorder);
  if (!e || e->type != 0x44 || e->link >= p->work.borders.count) return nullptr;
  return &p->work.borders.data[e->link];
}

CHBORDER SideLine(WP6PROC* p, WP6CELL& c, int side, uint16_t flagBit) {
  const uint8_t* colour = c.colourFlag ? c.colour : nullptr;
  // A side with no line of its own takes the table's default line unless its flag bit forbids
  // that. The choice is stored in the cell, so a later call that finds it still there takes the
  // path below and adds 0x40.
  if (c.lines[side] == 0 && !(c.borderFlags & flagBit)) {
    c.lines[side] = p->spot.tableLine;
    return Wp6BorderRecord(p, c.lines[side], 0, colour);
  }
  return Wp6BorderRecord(p, c.lines[side], 0x40, colour);
}

}  // namespace

CHBORDER Wp6BorderRecord(WP6PROC* p, uint16_t line, uint16_t styleFlag, const uint8_t* colour) {
  CHBORDER b{};
  // Style 1 with zero width remains when the id names no usable line style. Otherwise the switch
  // replaces it: an id of -3 gives 0x20, and an id of -9 gives 0 or 8 depending on whether the
  // width is below 60.
  b.style = 1;
  const WP6INDEXENTRY* e = Wp6Entry(p, line);
  if (e && e->type == 0x42 && e->link < p->work.lines.count) {
    const WP6LINESTYLE& r = p->work.lines.data[e->link];
    b.width = r.width;
    std::memcpy(b.colour, colour ? colour : r.colour, 3);
    switch (r.id + 9) {
      case 1: case 7: b.style = 0; break;
      case 2: case 3: case 8: b.style = 2; break;
      case 6: b.style = 0x20; break;
      case 0: case 4: case 5: b.style = r.width < 60 ? 0 : 8; break;
      default: b.style = 0; break;
    }
  }
  b.style = WORD(b.style | styleFlag);
  return b;
}

void Wp6CellStart(WP6PROC* p) {
  const WP6SPOT& s = p->spot;
  const WP6CELL& c = Current(p);
  uint8_t j = c.just & 7;
  if (j == 5) {
    // A single decimal stop at half the cell's width, followed by a tab, puts the text on that
    // stop. The ordinary tab stops must not be sent afterwards, hence the j != 5 test below.
    CHTABSTOP t{CHTAB_DECIMAL, '.', ' ', c.width / 2};
    Wp6Put<SORTN_STARTTABSTOPS>(p);
    Wp6Put<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
    Wp6Put<SORTN_ENDTABSTOPS>(p);
    Wp6PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  } else if (int a = CellAlign(j); a && a != s.align) {
    Wp6PutAlign(p, a);
  }
  if (!p->work.tabRelative && j != 5) Wp6PutTabs(p);
  CellAttributes(p, true);
  struct Size {
    int bit;
    uint8_t num, den;
  };
  // Each row is a bit and a ratio to the font size: bit 4 turns a size of 20 into 12. If several
  // bits are set, the largest height is sent last.
  static constexpr Size kSizes[] = {{4, 6, 10}, {3, 8, 10}, {2, 12, 10}, {1, 15, 10}, {0, 2, 1}};
  for (const Size& z : kSizes)
    if ((c.attr & (1u << z.bit)) && s.ratioNum != (z.den == 1 ? 2 : z.num))
      Wp6Put<SORTN_PUTCHARHEIGHT>(p, uint16_t(uint32_t(s.fontSize) * z.num / z.den));
}

Wp6Flow Wp6TableCode(WP6PROC* p, int code, Wp6Group* g, bool* handled) {
  WP6SPOT& s = p->spot;
  enum Kind { None, Cell, Row, PageRow, End } kind = None;
  if (g) {
    if (code == 0x0A) kind = Cell;
    else if (code >= 0x0B && code <= 0x0D) kind = Row;
    else if (code >= 0x0E && code <= 0x10) kind = PageRow;
    else if (code >= 0x11 && code <= 0x13) kind = End;
  } else {
    if (code == 0xC6) kind = Cell;
    else if (code >= 0xC0 && code <= 0xC5) kind = Row;
    else if (code >= 0xBD && code <= 0xBF) kind = End;
  }
  *handled = kind != None;
  // Outside a table (no columns defined) the codes have nothing to act on.
  if (kind == None || s.columns == 0) return Wp6Flow::Go;
  switch (kind) {
    case Cell:
      Advance(p, CellEnd(p));
      if (g) {
        CellPrefix(p, *g);
        CellData(p, *g);
      }
      Wp6CellStart(p);
      return Wp6Flow::Go;
    case Row:
      // The first row code only opens the row, as there is no earlier row to close or describe.
      if (s.rows == 0) {
        s.rows = 1;
        NewRow(p, g);
        Wp6CellStart(p);
        return Wp6Flow::Go;
      }
      CellEnd(p);
      // The row is described before rows is incremented, because Wp6GiveRow recognises the top row
      // by rows == 1. NewRow then comes before the break, so on Stop the state already belongs to
      // the new row, but its cell start has not been sent.
      Wp6GiveRow(p, 0);
      ++s.rows;
      NewRow(p, g);
      if (Wp6Break(p, SOBREAK_TABLEROW)) return Wp6Flow::Stop;
      Wp6CellStart(p);
      return Wp6Flow::Go;
    case PageRow:
      CellEnd(p, true);
      Wp6GiveRow(p, 0);
      ++s.rows;
      NewRow(p, g);
      if (Wp6Break(p, SOBREAK_TABLEROW)) return Wp6Flow::Stop;
      // Reached only if the break did not stop the read; on Stop the flag set by CellEnd stays
      // pending.
      s.pending &= uint8_t(~WP6P_HARDPAGE);
      Wp6PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
      Wp6CellStart(p);
      return Wp6Flow::Go;
    case End:
      CellEnd(p);
      Wp6GiveRow(p, 1);
      s.pending |= WP6P_ENDTABLE;
      if (Wp6Break(p, SOBREAK_TABLEROW)) return Wp6Flow::Stop;
      s.pending &= uint8_t(~WP6P_ENDTABLE);
      Wp6Put<SORTN_ENDTABLE>(p);
      p->work.indentsChanged = 1;
      // With columns at 0, later table codes are reported as handled but do nothing until a column
      // group defines a new table.
      s.rows = s.currentCell = s.columns = 0;
      Wp6ParaEnd(p);
      Wp6PutTabs(p);
      return Wp6Flow::Go;
    default: return Wp6Flow::Go;
  }
}

void Wp6TableGroup(WP6PROC* p, Wp6Group& g) {
  WP6SPOT& s = p->spot;
  WP6WORK& w = p->work;
  const Wp6Data& d = g.data;
  if (g.sub == 0x2A) {
    // One past the last index entry, so the default names no entry.
    uint16_t none = uint16_t(w.index.count);
    s.tableFill = s.tableLine = s.tableBorder = none;
    for (size_t k = 0; k < g.idCount; ++k) {
      const WP6INDEXENTRY* e = Wp6Entry(p, g.Id(k));
      if (!e) continue;
      if (e->type == 0x42) s.tableLine = g.Id(k);
      else if (e->type == 0x43) s.tableFill = g.Id(k);
      else if (e->type == 0x44) s.tableBorder = g.Id(k);
    }
    s.rows = s.currentCell = s.columns = 0;
    s.tableLeft = 0;
    s.tableFlags = d.At(0);
    s.tableColourFlag = 0;
    const WP6BORDERSET* set = TableBorders(p);
    if (set && !(s.tableFlags & 1) && (set->colourFlag & 1)) {
      s.tableColourFlag = 1;
      std::memcpy(s.tableColour, set->colour, 3);
    }
    switch (d.At(1) & 7) {
      case 1: s.rowAlign = SOALIGN_RIGHT; break;
      case 2: s.rowAlign = SOALIGN_CENTER; break;
      case 4:
        s.rowAlign = SOALIGN_LEFT;
        s.tableLeft = int16_t(Wp6Twips(d.W(2)) - s.leftMargin);
        break;
      default: s.rowAlign = SOALIGN_LEFT; break;
    }
    for (int i = 0; i < 3; ++i) s.cellColour[i] = d.At(4 + i);
    if ((d.W(10) & 0x8000) && d.W(8) > 7) {
      uint16_t f = d.W(26);
      size_t at = 12;
      for (int bit : {15, 14, 13}) at += (f >> bit) & 1 ? 2 : 0;
      for (int bit : {12, 11}) at += (f >> bit) & 1 ? 8 : 0;
      at += (f >> 10) & 1 ? 7 : 0;
      if ((f & 0x0200) && d.Has(at, 3)) {
        s.tableColourFlag = 1;
        for (int i = 0; i < 3; ++i) s.tableColour[i] = d.At(at + i);
      }
    }
    return;
  }
  if (g.sub == 0x2B) {
    Wp6Put<SORTN_BEGINTABLE>(p);
    w.leftSent = s.leftIndent;
    w.firstSent = s.leftIndent + s.firstIndent;
    w.rightSent = s.rightIndent;
    Wp6Put<SORTN_PUTPARAINDENTS>(p, s.leftIndent, s.rightIndent, w.firstSent);
    return;
  }
  if (g.sub == 0x2C && s.columns < WP6_MAXCELLS) {
    // Each column group appends one column; the definition group must come first, as it resets the
    // count. Columns beyond WP6_MAXCELLS are dropped. The span starts at 1 because CellEnd would
    // send no break for a span of 0.
    WP6CELL& c = s.cells[s.columns];
    std::memset(&c, 0, sizeof c);
    c.width = uint16_t(Wp6Twips(d.W(1)));
    if (s.columns == 0) s.cellGap = uint16_t(Wp6Twips(int32_t(d.W(3)) + d.W(5)) / 2);
    c.colAttr = d.W(7);
    c.colJust = d.At(11);
    c.span = 1;
    ++s.columns;
  }
}

// Sends the row format, then one record per column, and uses up the row's spans as it goes. It
// must therefore run once per row: a second call would count the vertical spans down again.
int16_t Wp6GiveRow(WP6PROC* p, uint8_t last) {
  WP6SPOT& s = p->spot;
  Wp6Put<SORTN_PUTTABLEROWFORMAT>(p, int32_t(s.tableLeft), s.rowHeight, s.heightRule, s.cellGap, s.rowAlign,
                                  s.columns);
  if (s.columns == 0) return 0;
  const WP6BORDERSET* set = TableBorders(p);
  const uint8_t* tableColour = s.tableColourFlag ? s.tableColour : nullptr;
  // The border set orders its lines left, right, top, bottom, unlike c.lines. A result of 0 makes
  // the outer edge fall back to the cell's own line.
  auto tableLine = [&](int side) -> uint16_t {
    return set && Wp6Entry(p, set->lines[side]) ? set->lines[side] : 0;
  };
  uint16_t prev = 0;
  uint32_t n = s.columns < WP6_MAXCELLS ? s.columns : WP6_MAXCELLS;
  for (uint32_t i = 0; i < n; ++i) {
    WP6CELL& c = s.cells[i];
    CHCELLFORMAT f{};
    // Flags 1 and 2 join a cell to its left and right neighbours, 4 and 8 to the rows above and
    // below. Spans of 3, 2, 1 across a row give 2, 3, 1.
    uint16_t m = (prev & 2) ? 1 : 0;
    if (c.span != 0 && c.span > 1) m |= 2;
    if (c.vspan != 0) {
      // A vspan of 0x8003 gives flag 8 and leaves 2, the next row gives 4 and 8 and leaves 1, and
      // the last gives 4 and leaves 0, which frees the cell for CellPrefix.
      uint16_t v = c.vspan;
      if (v & 0x8000)
        v &= 0x7FFF;
      else
        m |= 4;
      if (v > 1)
        m |= 8;
      else
        c.span = 1;
      c.vspan = uint16_t(v - 1);
    } else {
      c.span = 1;
    }
    if (i == 0 && tableLine(0))
      f.borderLeft = Wp6BorderRecord(p, tableLine(0), 0, tableColour);
    else
      f.borderLeft = SideLine(p, c, 0, 1);
    if (s.rows == 1 && tableLine(2))
      f.borderTop = Wp6BorderRecord(p, tableLine(2), 0, tableColour);
    else
      f.borderTop = SideLine(p, c, 1, 4);
    if (i + 1 == n && tableLine(1))
      f.borderRight = Wp6BorderRecord(p, tableLine(1), 0, tableColour);
    else
      f.borderRight = SideLine(p, c, 2, 2);
    if (last == 1 && tableLine(3))
      f.borderBottom = Wp6BorderRecord(p, tableLine(3), 0, tableColour);
    else
      f.borderBottom = SideLine(p, c, 3, 8);
    f.width = c.width;
    f.mergeFlags = m;
    // Scales a percentage to 0 to 255, rounding down: 50 becomes 127.
    f.shading = WORD(uint32_t(c.fill) * 255 / 100);
    Wp6Put<SORTN_PUTTABLECELLINFO>(p, static_cast<const CHCELLFORMAT*>(&f));
    prev = m;
  }
  return int16_t(s.columns);
}

extern "C" int16_t GIVEROWINFORMATION(HPROC proc, BYTE last) {
  WP6PROC* p = VwProc<WP6PROC>(proc);
  return p ? Wp6GiveRow(p, last) : 0;
}
