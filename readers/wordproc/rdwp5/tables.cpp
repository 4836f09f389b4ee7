// Tables: the table definition, rows and their formats, cells with their attributes, sizes and
// spans, and the end of a table.
#include "rdwp5.h"

namespace {

// Clamps rather than fails, since the index can be a column byte straight from the file or a
// currentCell that CloseCells has stepped past the last column: cell 200 lands on the last column
// kept, and the cell before column 0 is column 0.
WP5COLUMN& Column(WP5PROC* p, int i) {
  if (i < 0) i = 0;
  if (i >= WP5_MAXCOLUMNS) i = WP5_MAXCOLUMNS - 1;
  return p->spot.columns[i];
}
// Table columns in use: the file's count, never more than the spot holds.
int TableColumns(const WP5PROC* p) {
  return p->spot.fmt.tableColumns < WP5_MAXCOLUMNS ? p->spot.fmt.tableColumns : WP5_MAXCOLUMNS;
}

struct CellBit {
  uint16_t word;  // bit of the cell attribute word
  // Bits of the running text's attributes that mean this one is already on; 0 where only the font
  // bits can tell.
  uint8_t attrMask;
  uint8_t fontMask;  // in the font bits: the own bit (for small capitals and superscript) or the
                     // font's (bold, italic...)
  uint8_t fontOwn;
  uint16_t attr;
};
constexpr CellBit kCellBits[] = {
    {0x1000, WP5A_BOLD, WP5F_FONTBOLD, 0, SOATTR_BOLD},
    {0x4000, WP5A_UNDERLINE, 0, 0, 0},  // the underline of the mode
    {0x0800, WP5A_DUNDERLINE, 0, 0, SOATTR_DUNDERLINE},
    {0x0100, WP5A_ITALIC, WP5F_FONTITALIC, 0, SOATTR_ITALIC},
    {0x0200, WP5A_SHADOW, WP5F_FONTSHADOW, 0, SOATTR_SHADOW},
    {0x8000, 0, WP5F_FONTSMALLCAPS, WP5F_SMALLCAPS, SOATTR_SMALLCAPS},
    {0x2000, WP5A_STRIKEOUT, 0, 0, SOATTR_STRIKEOUT},
    {0x0080, WP5A_OUTLINE, WP5F_FONTOUTLINE, 0, SOATTR_OUTLINE},
    {0x0020, 0, 0, WP5F_SUPERSCRIPT, SOATTR_SUPERSCRIPT},
    {0x0040, WP5A_SUBSCRIPT, 0, 0, SOATTR_SUBSCRIPT},
};
struct CellSize {
  uint16_t word;
  uint8_t rel;
  uint8_t num, den;
};
// Fractions keep the height in whole numbers: at a font size of 24 the first entry gives 24 x 6 /
// 10 = 14, the last 48. With several bits set, each height is sent in this order and the last one
// holds.
constexpr CellSize kCellSizes[] = {
    {0x10, WP5R_FINE, 6, 10},      {0x08, WP5R_SMALL, 8, 10},     {0x04, WP5R_LARGE, 12, 10},
    {0x02, WP5R_VERYLARGE, 15, 10}, {0x01, WP5R_EXTRALARGE, 2, 1},
};

// Sends the cell's own attributes, on at its start and off at its end. One that the running text
// already has is passed over both times, so that closing a bold cell inside bold text does not
// turn the text's bold off.
void CellAttributes(WP5PROC* p, bool on) {
  const WP5FORMAT& s = p->spot.fmt;
  for (const CellBit& b : kCellBits) {
    if (!(s.cellAttr & b.word)) continue;
    bool already = (s.attr & b.attrMask) || (s.fontBits & (b.fontMask | b.fontOwn));
    if (already) continue;
    uint16_t attr = b.attr;
    if (b.word == 0x4000) attr = Wp5UnderlineAttr(s);
    Wp5Put<SORTN_PUTCHARATTR>(p, attr, uint16_t(on ? 1 : 0));
  }
}

// 0 means that the cell asks for no alignment and the paragraph's stays. Value 4 also ends here,
// because Wp5CellStart handles it with a decimal tab stop.
int JustAlign(int just) {
  switch (just) {
    case 1: return SOALIGN_JUSTIFY;
    case 2: return SOALIGN_CENTER;
    case 3: return SOALIGN_RIGHT;
    default: return 0;
  }
}

void CellEnd(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  CellAttributes(p, false);
  bool sized = false;
  for (const CellSize& z : kCellSizes) sized |= (s.cellAttr & z.word) != 0;
  // One height is enough however many size bits were set, because it goes back to that of the
  // running text.
  if (sized) Wp5Put<SORTN_PUTCHARHEIGHT>(p, Wp5RelHeight(s));
  int a = JustAlign(s.cellJust);
  if (a && a != s.align) Wp5PutAlign(p, s.align);
}

// Takes one column off the open cell's span and hands the rest to the column just entered, so that
// Wp5GiveRow finds a span in every covered column. A span of 3 in column 0 leaves 3, 2, 1 in
// columns 0 to 2.
void SpanStep(WP5PROC* p) {
  WP5FORMAT& s = p->spot.fmt;
  if (s.spanCounter == 0) return;
  if (--s.spanCounter > 0) {
    WP5COLUMN& c = Column(p, s.currentCell);
    const WP5COLUMN& before = Column(p, s.currentCell - 1);
    c.span = uint8_t(before.span - 1);
    c.span2 = before.span2;
  }
}

// A read that stops at one of the cell breaks leaves WP5P_CLOSING set; the table code is then
// taken again and the closing goes on after the break already sent.
Wp5Flow CloseCells(WP5PROC* p) {
  WP5FORMAT& s = p->spot.fmt;
  bool resumed = (s.pending & WP5P_CLOSING) != 0;
  s.pending &= uint8_t(~WP5P_CLOSING);
  do {
    if (!resumed) {
      // Stepped before the break, so that a read stopping there leaves the next cell in the spot.
      // The resumed pass skips both the step and the break, and starts with the SpanStep still
      // due.
      ++s.currentCell;
      if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0)) == 1) {
        s.pending |= WP5P_CLOSING;
        return Wp5Flow::Stop;
      }
    }
    resumed = false;
    SpanStep(p);
  } while (s.spanCounter > 0);
  CellEnd(p);
  return Wp5Flow::Go;
}

Wp5Flow TableRow(WP5PROC* p, Wp5Data& d, bool pageRow, bool hardPage) {
  WP5FORMAT& s = p->spot.fmt;
  if (s.rowsBegun > 0) {
    // The finished row goes out before anything of the new one is read, because the height, rule
    // and borders read below overwrite the values that Wp5GiveRow sends.
    if (CloseCells(p) == Wp5Flow::Stop) return Wp5Flow::Stop;
    Wp5GiveRow(p);
  }
  d.Skip(3);
  uint8_t k = d.B();
  d.Skip(k & 0x7F);
  uint8_t c = d.B();
  s.rowHeightRule = (c & 2) ? 2 : 3;
  s.rowHeight = uint16_t(Wp5Twips(d.W()));
  uint8_t g = d.B();
  if (!(g & 0x80)) {
    d.Skip(g & 0x7F);
  } else {
    // The low seven bits count bytes, not columns. A plain word holds one column's borders; a word
    // with the top bit set gives a number of columns, and the next two bytes hold the borders they
    // share: 0x8002, 0x1212 sets two columns.
    int left = g & 0x7F, col = 0;
    while (left >= 2) {
      uint16_t v = d.W();
      left -= 2;
      int cover = 1;
      uint8_t b1, b2;
      if (v & 0x8000) {
        cover = v & 0x7F;
        b1 = d.B(), b2 = d.B();
        left -= 2;
      } else {
        b1 = uint8_t(v & 0xFF), b2 = uint8_t(v >> 8);
      }
      for (int i = 0; i < cover && col < WP5_MAXCOLUMNS; ++i, ++col) {
        CHBORDER* b = p->spot.columns[col].borders;
        // Three bits a side, in the order top, left, bottom, right: the word 0x0A11 has b1 = 0x11
        // and b2 = 0x0A, which gives 1, 2, 2, 1.
        b[0] = Wp5BorderStyle(b1 & 7);
        b[1] = Wp5BorderStyle((b1 >> 3) & 7);
        b[2] = Wp5BorderStyle(b2 & 7);
        b[3] = Wp5BorderStyle((b2 >> 3) & 7);
      }
    }
  }
  bool begun = s.rowsBegun > 0;
  p->work.tabSetSent = 0;
  ++s.rowsBegun;
  if (begun) {
    // Owed before the break and cleared after it: if the read stops at the break the bit stays in
    // the spot for the next read, otherwise the page is sent here.
    if (hardPage) s.pending |= WP5P_HARDPAGE;
    s.currentCell = 0;
    if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return Wp5Flow::Stop;
    s.pending &= uint8_t(~WP5P_HARDPAGE);
    if (hardPage) Wp5PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
  }
  (void)pageRow;
  s.paraContent = 0;
  Wp5ParaReset(p);
  return Wp5Flow::Go;
}

Wp5Flow TableCell(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  uint8_t i = d.B();
  uint8_t j = d.B();
  WP5COLUMN& col = Column(p, j);
  uint8_t span = d.B(), span2 = d.B();
  d.Skip(4);
  uint16_t attr = d.W();
  uint16_t just = d.W() & 7;
  // Without its flag bit the cell's own word is ignored and the column's default from the table
  // definition holds.
  if (!(i & 2)) attr = col.defAttr;
  if (!(i & 1)) just = col.defJust;
  // Column 0 has no open cell before it in its row; the last row's final cell was closed by
  // TableRow. The new values are stored only after this, because closing still needs the old
  // cell's attributes, justification and span counter, also when the code is taken again.
  if (j != 0 && CloseCells(p) == Wp5Flow::Stop) return Wp5Flow::Stop;
  col.span = span, col.span2 = span2;
  s.cellAttr = attr;
  s.cellJust = just;
  s.spanCounter = span & 0x3F;
  Wp5CellStart(p);
  return Wp5Flow::Go;
}

Wp5Flow TableEnd(WP5PROC* p, bool hardPage) {
  WP5FORMAT& s = p->spot.fmt;
  if (CloseCells(p) == Wp5Flow::Stop) return Wp5Flow::Stop;
  s.inTable = 0;
  // Must come before the counts are zeroed: it sends tableColumns cells and looks at rowsBegun for
  // the vertical merges.
  Wp5GiveRow(p);
  s.pending |= hardPage ? (WP5P_ENDTABLE | WP5P_HARDPAGE) : WP5P_ENDTABLE;
  s.currentCell = 0;
  s.rowsBegun = 0;
  s.tableColumns = 0;
  if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return Wp5Flow::Stop;
  s.pending &= uint8_t(~(WP5P_ENDTABLE | WP5P_HARDPAGE));
  Wp5Put<SORTN_ENDTABLE>(p);
  if (hardPage) Wp5PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
  if (s.tabSetPos) Wp5ReadTabSetAgain(p);
  s.paraContent = 0;
  Wp5ParaReset(p);
  return Wp5Flow::Go;
}

}  // namespace

void Wp5TableDefinition(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  d.Skip(2);
  uint16_t w = d.W();
  d.Skip((size_t(w) + 4) * 5);
  s.inTable = 1;
  uint8_t a = d.B();
  s.rowAlign = a == 1 ? SOALIGN_RIGHT : a == 2 ? SOALIGN_CENTER : SOALIGN_LEFT;
  d.Skip(1);
  // The file's own count is kept, even above the maximum, because the loops below must step over
  // that many entries; TableColumns limits it for use.
  s.tableColumns = d.W();
  d.Skip(4);
  uint16_t g1 = uint16_t(Wp5Twips(d.W()));
  uint16_t g2 = uint16_t(Wp5Twips(d.W()));
  s.cellGap = uint16_t(uint16_t(g1 + g2) / 2);
  d.Skip(12);
  int n = TableColumns(p);
  // Columns past the ones kept are read and dropped, so the others land where they belong.
  for (int i = 0; i < s.tableColumns; ++i) {
    uint16_t v = uint16_t(Wp5Twips(d.W()));
    if (i < n) p->spot.columns[i].width = v, p->spot.columns[i].prevSpan = 0;
  }
  for (int i = 0; i < s.tableColumns; ++i) {
    uint16_t v = d.W();
    if (i < n) p->spot.columns[i].defAttr = v;
  }
  for (int i = 0; i < s.tableColumns; ++i) {
    uint8_t v = d.B() & 7;
    if (i < n) p->spot.columns[i].defJust = v;
  }
  p->work.tabSetSent = 0;
  Wp5Put<SORTN_BEGINTABLE>(p);
  Wp5Put<SORTN_PUTPARAINDENTS>(p, int32_t(0), int32_t(0), int32_t(0));
  s.currentCell = 0;
  s.rowsBegun = 0;
}

// Code 0xDD stands for the forms at a page: its subcodes 1 and 3 are both rows, but only 3 brings
// a hard page, while its table end always does. Other subcodes change nothing.
Wp5Flow Wp5TableGroup(WP5PROC* p, int code, int sub, Wp5Data& d) {
  bool dd = code == 0xDD;
  if (!dd && sub == 0) return TableCell(p, d);
  if ((!dd && sub == 1) || (dd && (sub == 1 || sub == 3))) return TableRow(p, d, dd, dd && sub == 3);
  if (sub == 2) return TableEnd(p, dd);
  return Wp5Flow::Go;
}

void Wp5CellStart(WP5PROC* p) {
  WP5FORMAT& s = p->spot.fmt;
  int a = JustAlign(s.cellJust);
  if (a && a != s.align) Wp5PutAlign(p, a);
  if (s.cellJust == 4) {
    CHTABSTOP t{};
    t.type = CHTAB_DECIMAL;
    t.alignChar = '.';
    t.leader = ' ';
    // With a width of 2400, a gap of 120 and a font size of 24 the stop is at 2400 - 60 - 480 - 72
    // = 1788. The tab sent after it moves the cell's text there.
    t.position = int32_t(Column(p, s.currentCell).width) - s.cellGap / 2 - int32_t(s.fontSize) * 20 - 72;
    Wp5Put<SORTN_STARTTABSTOPS>(p);
    Wp5Put<SORTN_PUTTABSTOP>(p, const_cast<const CHTABSTOP*>(&t));
    Wp5Put<SORTN_ENDTABSTOPS>(p);
    Wp5PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  }
  CellAttributes(p, true);
  for (const CellSize& z : kCellSizes) {
    if ((s.cellAttr & z.word) && !(s.relSize & z.rel))
      Wp5Put<SORTN_PUTCHARHEIGHT>(p, uint16_t(uint32_t(s.fontSize) * z.num / z.den));
  }
  p->work.tabSetSent = 0;
}

// Sends the row's format and then one cell record per column in use, whether or not the row had a
// cell for it.
void Wp5GiveRow(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  int n = TableColumns(p);
  Wp5Put<SORTN_PUTTABLEROWFORMAT>(p, int32_t(0), s.rowHeight, s.rowHeightRule, s.cellGap, s.rowAlign,
                                  uint16_t(n));
  uint16_t carry = 0;
  for (int i = 0; i < n; ++i) {
    WP5COLUMN& c = p->spot.columns[i];
    // Bit 1 says that the cell goes on into the next column, and carry turns it into bit 0 there:
    // spans 3, 2, 1 give the flags 2, 3, 1.
    uint16_t flags = carry;
    if ((c.span & 0x37) > 1) flags |= 2;
    if ((c.span2 & 0x37) > 1) flags |= 8;
    // The first row has none above to merge with. A merged cell also takes over the sideways span
    // of the cell above it.
    if ((c.span & 0x80) && s.rowsBegun > 1) {
      flags |= 4;
      if ((c.prevSpan & 0x37) > 1) flags |= 2;
    }
    CHCELLFORMAT cf{};
    cf.width = c.width;
    cf.mergeFlags = flags;
    cf.shading = 0;
    cf.borderLeft = c.borders[1];
    cf.borderRight = c.borders[3];
    cf.borderTop = c.borders[0];
    cf.borderBottom = c.borders[2];
    Wp5Put<SORTN_PUTTABLECELLINFO>(p, const_cast<const CHCELLFORMAT*>(&cf));
    // Stored after its use above, so that the next row compares with this one.
    c.prevSpan = c.span;
    carry = (flags >> 1) & 1;
  }
}

extern "C" int16_t GIVEROWINFORMATION(HPROC proc) {
  if (WP5PROC* p = VwProc<WP5PROC>(proc)) Wp5GiveRow(p);
  return 0;
}
