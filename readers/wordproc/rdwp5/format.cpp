// Formatting: margins, spacing, alignment, indents and tab stops, newspaper columns, tables,
// graphic boxes, fields and headers.
#include <cstring>

#include "rdwp5.h"

namespace {

constexpr int32_t kInch = 1440;

WP5COLUMN& Column(WP5PROC* p, int i) {
  if (i < 0) i = 0;
  if (i >= WP5_MAXCOLUMNS) i = WP5_MAXCOLUMNS - 1;
  return p->spot.columns[i];
}
// Table columns in use: the file's count, never more than the spot holds.
int TableColumns(const WP5PROC* p) {
  return p->spot.fmt.tableColumns < WP5_MAXCOLUMNS ? p->spot.fmt.tableColumns : WP5_MAXCOLUMNS;
}

void PutSpecial(WP5PROC* p, int kind, int flags) {
  Wp5Put<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}
void PutAlign(WP5PROC* p, int align) { Wp5Put<SORTN_PUTPARAALIGN>(p, uint16_t(align)); }

// A border style code of a cell side (3 bits) or a box side (4 bits).
CHBORDER BorderStyle(int code) {
  CHBORDER b{};
  switch (code) {
    case 1: case 3: b.width = 21, b.style = 0; break;
    case 2: b.width = 63, b.style = 2; break;
    case 4: b.width = 21, b.style = 0x20; break;
    case 5: b.width = 42, b.style = 8; break;
    case 6: b.width = 84, b.style = 8; break;
    default: b.width = 0, b.style = 1; break;
  }
  if (code >= 1 && code <= 6) b.colour[2] = 255;
  return b;
}

// ---- Tab stops --------------------------------------------------------------------------------

// The range of the current cell: the widths of the columns before it, and its right edge.
void CellRange(WP5PROC* p, int32_t* f, int32_t* g) {
  int cell = p->spot.fmt.currentCell;
  if (cell >= WP5_MAXCOLUMNS) cell = WP5_MAXCOLUMNS - 1;
  int32_t from = 0;
  for (int i = 0; i < cell; ++i) from += p->spot.columns[i].width;
  *f = from;
  *g = from + p->spot.columns[cell].width;
}

void SendTabs(WP5PROC* p) {
  Wp5Put<SORTN_STARTTABSTOPS>(p);
  bool table = p->spot.fmt.inTable != 0;
  int32_t f = 0, g = 0;
  if (table) CellRange(p, &f, &g);
  for (const CHTABSTOP& t : p->work.tabs) {
    if (!table) {
      if (t.position != 0) Wp5Put<SORTN_PUTTABSTOP>(p, &t);
    } else if (t.position > f && t.position < g) {
      CHTABSTOP shifted = t;
      shifted.position -= f;
      Wp5Put<SORTN_PUTTABSTOP>(p, const_cast<const CHTABSTOP*>(&shifted));
    }
  }
  Wp5Put<SORTN_ENDTABSTOPS>(p);
}

// The data of a D0 4 group of length L into the stops.
bool ParseTabSet(WP5PROC* p, Wp5Data& d, uint16_t length) {
  const WP5FORMAT& s = p->spot.fmt;
  if (s.inTable && s.cellJust == 4) return false;
  CHTABSTOP* tabs = p->work.tabs;
  d.Skip(100);
  for (int i = 0; i < WP5_MAXTABS; ++i) {
    uint16_t v = d.W();
    tabs[i].position = (v == 0 || v == 0xFFFF) ? 0 : Wp5Twips(v);
  }
  static constexpr uint16_t kTypes[] = {CHTAB_LEFT, CHTAB_CENTER, CHTAB_RIGHT, CHTAB_DECIMAL};
  for (int i = 0; i < WP5_MAXTABS / 2; ++i) {
    uint8_t b = d.B();
    for (int k = 0; k < 2; ++k) {
      uint8_t nib = k == 0 ? b >> 4 : b & 0xF;
      CHTABSTOP& t = tabs[2 * i + k];
      t.type = kTypes[nib & 3];
      t.leader = (nib & 4) ? '.' : ' ';
      t.alignChar = t.type == CHTAB_DECIMAL ? s.decimalChar : 0;
    }
  }
  bool limited = length != 204;
  int32_t limit = 0;
  if (limited) {
    d.W();
    limit = Wp5Twips(d.W());
  }
  // Evenly spaced default stops say nothing: only the first two of a run 720 apart stay.
  int last = WP5_MAXTABS - 1;
  while (last >= 0 && tabs[last].position == 0) --last;
  for (int i = last; i > 1 && tabs[i].position - tabs[i - 1].position == 720; --i)
    if (tabs[i].type == CHTAB_LEFT) tabs[i].position = 0;
  for (CHTABSTOP& t : p->work.tabs) {
    if (t.position == 0) continue;
    if (limited && t.position < limit)
      t.position = 0;
    else
      t.position -= kInch;
  }
  return true;
}

// A tab set parsed and sent; one that is not read sends only its start and end.
void TabSet(WP5PROC* p, Wp5Data& d, uint16_t length) {
  if (ParseTabSet(p, d, length)) {
    SendTabs(p);
  } else {
    Wp5Put<SORTN_STARTTABSTOPS>(p);
    Wp5Put<SORTN_ENDTABSTOPS>(p);
  }
}

// Reads the group at a file position whole, without counting its bytes against a
// sub-document, and leaves the stream where it was.
bool ReadGroupAt(WP5PROC* p, int32_t at, std::vector<uint8_t>& buf, uint16_t* length) {
  VXBUFFER* vx = &p->frame.stream;
  int32_t back = VXTELL(vx);
  VXSEEK(vx, at, 0);
  VxGetByte(vx);
  VxGetByte(vx);
  uint16_t lo = uint16_t(VxGetByte(vx));
  *length = uint16_t(lo | VxGetByte(vx) << 8);
  buf.resize(*length);
  for (uint16_t i = 0; i < *length; ++i) buf[i] = uint8_t(VxGetByte(vx));
  VXSEEK(vx, back, 0);
  return true;
}

// ---- Tables -----------------------------------------------------------------------------------

struct CellBit {
  uint16_t word;  // bit of the cell attribute word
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
constexpr CellSize kCellSizes[] = {
    {0x10, WP5R_FINE, 6, 10},      {0x08, WP5R_SMALL, 8, 10},     {0x04, WP5R_LARGE, 12, 10},
    {0x02, WP5R_VERYLARGE, 15, 10}, {0x01, WP5R_EXTRALARGE, 2, 1},
};

void CellAttributes(WP5PROC* p, bool on) {
  const WP5FORMAT& s = p->spot.fmt;
  for (const CellBit& b : kCellBits) {
    if (!(s.cellAttr & b.word)) continue;
    bool already = (s.attr & b.attrMask) || (s.fontBits & (b.fontMask | b.fontOwn));
    if (already) continue;
    uint16_t attr = b.attr;
    if (b.word == 0x4000) attr = (s.underlineMode & 1) ? SOATTR_UNDERLINE : SOATTR_WUNDERLINE;
    Wp5Put<SORTN_PUTCHARATTR>(p, attr, uint16_t(on ? 1 : 0));
  }
}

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
  if (sized) Wp5Put<SORTN_PUTCHARHEIGHT>(p, Wp5RelHeight(s));
  int a = JustAlign(s.cellJust);
  if (a && a != s.align) PutAlign(p, s.align);
}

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

void TableDefinition(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  d.Skip(2);
  uint16_t w = d.W();
  d.Skip((size_t(w) + 4) * 5);
  s.inTable = 1;
  uint8_t a = d.B();
  s.rowAlign = a == 1 ? SOALIGN_RIGHT : a == 2 ? SOALIGN_CENTER : SOALIGN_LEFT;
  d.Skip(1);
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

Wp5Flow TableRow(WP5PROC* p, Wp5Data& d, bool pageRow, bool hardPage) {
  WP5FORMAT& s = p->spot.fmt;
  if (s.rowsBegun > 0) {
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
        b[0] = BorderStyle(b1 & 7);
        b[1] = BorderStyle((b1 >> 3) & 7);
        b[2] = BorderStyle(b2 & 7);
        b[3] = BorderStyle((b2 >> 3) & 7);
      }
    }
  }
  bool begun = s.rowsBegun > 0;
  p->work.tabSetSent = 0;
  ++s.rowsBegun;
  if (begun) {
    if (hardPage) s.pending |= WP5P_HARDPAGE;
    s.currentCell = 0;
    if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return Wp5Flow::Stop;
    s.pending &= uint8_t(~WP5P_HARDPAGE);
    if (hardPage) PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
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
  if (!(i & 2)) attr = col.defAttr;
  if (!(i & 1)) just = col.defJust;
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
  Wp5GiveRow(p);
  s.pending |= hardPage ? (WP5P_ENDTABLE | WP5P_HARDPAGE) : WP5P_ENDTABLE;
  s.currentCell = 0;
  s.rowsBegun = 0;
  s.tableColumns = 0;
  if (Wp5Put<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) return Wp5Flow::Stop;
  s.pending &= uint8_t(~(WP5P_ENDTABLE | WP5P_HARDPAGE));
  Wp5Put<SORTN_ENDTABLE>(p);
  if (hardPage) PutSpecial(p, SOSPECIAL_HARDPAGE, SOCF_COUNT);
  if (s.tabSetPos) Wp5ReadTabSetAgain(p);
  s.paraContent = 0;
  Wp5ParaReset(p);
  return Wp5Flow::Go;
}

// ---- Graphic boxes ----------------------------------------------------------------------------

void GraphicBox(WP5PROC* p, Wp5Data& d, bool tableBox) {
  WP5WORK& w = p->work;
  d.Skip(4);
  int32_t shownW = Wp5Twips(d.W());
  int32_t shownH = Wp5Twips(d.W());
  d.Skip(26);
  // Products of file values: worked in 64 bits, every result fits in 32.
  int64_t W = Wp5Twips(d.W());
  int64_t H = Wp5Twips(d.W());
  d.Skip(2);
  int64_t sx = int16_t(d.W());
  int64_t sy = int16_t(d.W());
  int64_t ox = Wp5Twips(int16_t(d.W()));
  int64_t oy = Wp5Twips(int16_t(d.W()));
  int64_t a = ox * sx / 100, b = oy * sy / 100;
  int64_t growX = (sx * W / 100 - W) / 2, growY = (sy * H / 100 - H) / 2;
  int32_t left = int32_t(a + growX), right = int32_t(-a + growX);
  int32_t bottom = int32_t(b + growY), top = int32_t(-b + growY);
  W = sx * W / 100;
  H = sy * H / 100;
  uint8_t t = d.B();
  if (!((t & 0x80) || t == 2)) return;
  for (int i = 0; i < WP5_BOXNAME; ++i) w.boxName[i] = char(d.B());
  w.boxName[WP5_BOXNAME] = 0;
  d.Skip(12);
  const WP5NAMEDBLOCK* object = nullptr;
  if (d.W() != 0 && w.named) {
    int16_t number = Wp5NameNumber(w.boxName, std::strlen(w.boxName));
    for (uint16_t i = 0; i < w.namedCount && !object; ++i)
      if (w.named[i].number == number) object = &w.named[i];
  }
  d.Skip(25);
  uint16_t k = d.W();
  bool picture = k < w.graphicsCount && w.graphics;
  if (!picture && t != 2) return;
  CHGRAPHICOBJECT g{};
  g.size = sizeof g;
  g.sources = object ? (SOGO_PICTURE | SOGO_OLE) : SOGO_PICTURE;
  if (t == 2) {
    g.picture.linked = 1;
    std::strncpy(g.picture.path, w.boxName, sizeof g.picture.path - 1);
    g.formatId = 0;
  } else {
    g.formatId = FIID_WPGB;
    g.picture.offset = int32_t(w.graphics[k]);
    g.picture.length = int32_t(w.graphics[k + 1] - w.graphics[k]);
  }
  if (object) {
    g.object.offset = int32_t(object->offset);
    g.object.length = int32_t(object->length);
  }
  g.naturalWidth = int32_t(W);
  g.naturalHeight = int32_t(H);
  g.crop[0] = top, g.crop[1] = left, g.crop[2] = bottom, g.crop[3] = right;
  g.shownWidth = shownW;
  g.shownHeight = shownH;
  uint16_t s = tableBox ? p->spot.fmt.boxBorders : p->spot.fmt.figureBorders;
  g.borders[0] = BorderStyle(s >> 12);
  g.borders[1] = BorderStyle((s >> 4) & 0xF);
  g.borders[2] = BorderStyle(s & 0xF);
  g.borders[3] = BorderStyle((s >> 8) & 0xF);
  g.drawFlags = 3;
  Wp5Put<SORTN_PUTGRAPHICOBJECT>(p, const_cast<const CHGRAPHICOBJECT*>(&g));
}

// ---- Groups -------------------------------------------------------------------------------------

void PageFormat(WP5PROC* p, int sub, Wp5Data& d, int32_t codePos, uint16_t length) {
  WP5FORMAT& s = p->spot.fmt;
  switch (sub) {
    case 0: {
      d.Skip(2);
      uint16_t h = uint16_t(Wp5Twips(d.W()));
      if (h == 0) {
        s.lineHeight = 240;
        s.spacingKind = 2;
      } else {
        s.lineHeight = h;
        s.spacingKind = 3;
      }
      Wp5PutSpacing(p);
      break;
    }
    case 1:
      d.Skip(4);
      s.leftMargin = Wp5Twips(d.W());
      s.extraLeft = s.firstLine = 0;
      s.rightMargin = Wp5Twips(d.W());
      s.extraRight = 0;
      Wp5PutMargins(p);
      Wp5PutIndents(p);
      break;
    case 2:
      d.Skip(2);
      s.lineSpacing = d.W();
      s.spacingKind = s.lineHeight == 240 ? 2 : 3;
      Wp5PutSpacing(p);
      break;
    case 4:
      s.tabSetPos = codePos;
      if (!s.inTable) TabSet(p, d, length);
      break;
    case 6: {
      uint8_t j = d.B();
      switch (j) {
        case 0: case 4: s.align = SOALIGN_LEFT; break;
        case 1: s.align = SOALIGN_JUSTIFY; break;
        case 2: s.align = SOALIGN_CENTER; break;
        case 3: s.align = SOALIGN_RIGHT; break;
        default: break;
      }
      PutAlign(p, s.align);
      break;
    }
    case 11:
      d.Skip(144);
      s.pageWidth = Wp5Twips(d.W());
      Wp5PutMargins(p);
      Wp5PutIndents(p);
      break;
    default: break;
  }
}

void Fields(WP5PROC* p, int sub, Wp5Data& d) {
  if (sub == 3) {
    PutSpecial(p, SOSPECIAL_PAGENUMBER, 2);
    return;
  }
  if (sub != 0) return;
  bool date = false, time = false;
  for (size_t i = 0; i + 4 < d.n + 1; ++i) {
    uint8_t c = d.d[i];
    if (!date && c >= '1' && c <= '6') {
      PutSpecial(p, SOSPECIAL_DATE, 2);
      date = true;
    } else if (!time && c >= '7' && c <= '9') {
      PutSpecial(p, SOSPECIAL_TIME, 2);
      time = true;
    }
  }
}

}  // namespace

void Wp5PutMargins(WP5PROC* p) {
  Wp5Put<SORTN_PUTMARGINS>(p, int32_t(kInch), p->spot.fmt.pageWidth - kInch);
}

void Wp5PutIndents(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  Wp5Put<SORTN_PUTPARAINDENTS>(p, s.leftMargin + s.extraLeft - kInch,
                               s.rightMargin + s.extraRight - kInch,
                               s.leftMargin + s.firstLine - kInch);
}

void Wp5PutSpacing(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  Wp5Put<SORTN_PUTPARASPACING>(p, uint16_t(s.spacingKind),
                               int32_t(uint32_t(s.lineHeight) * s.lineSpacing / 256), int32_t(0),
                               int32_t(0));
}

void Wp5ParaReset(WP5PROC* p) {
  WP5FORMAT& s = p->spot.fmt;
  if (s.extraLeft || s.extraRight || s.firstLine) {
    s.extraLeft = s.extraRight = s.firstLine = 0;
    Wp5Put<SORTN_PUTPARAINDENTS>(p, s.leftMargin - kInch, s.rightMargin - kInch, s.leftMargin - kInch);
  }
  if (p->work.alignOverride) {
    p->work.alignOverride = 0;
    PutAlign(p, s.align);
  }
}

void Wp5ReadTabSetAgain(WP5PROC* p) {
  std::vector<uint8_t> buf;
  uint16_t length = 0;
  ReadGroupAt(p, p->spot.fmt.tabSetPos, buf, &length);
  Wp5Data d{buf.data(), length ? size_t(length) - 1 : 0};
  TabSet(p, d, length);
}

void Wp5ReadFormatStart(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  Wp5ParaReset(p);
  PutAlign(p, s.align);
  if (s.tabSetPos) Wp5ReadTabSetAgain(p);
  Wp5PutSpacing(p);
  Wp5PutMargins(p);
  Wp5PutIndents(p);
}

void Wp5ReadColumn(WP5PROC* p, int n) {
  WP5FORMAT& s = p->spot.fmt;
  // No column definition seen: there is nothing to read the edges from.
  if (!s.columnDefPos) return;
  VXBUFFER* vx = &p->frame.stream;
  int32_t back = VXTELL(vx);
  VXSEEK(vx, s.columnDefPos, 0);
  int e = VxGetByte(vx);
  s.numColumns = uint8_t(e & 0x1F);
  s.columnFlag = (e & 0x40) ? 0 : 1;
  if (s.numColumns) {
    if (n >= s.numColumns) n %= s.numColumns;
    for (int i = 0; i < 4 * n; ++i) VxGetByte(vx);
    READWORDLE(vx);
    s.rightMargin = int16_t(READWORDLE(vx));
  }
  VXSEEK(vx, back, 0);
}

Wp5Flow Wp5TabFunction(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  WP5WORK& w = p->work;
  uint8_t f = d.B();
  d.W();
  int32_t pos = Wp5Twips(d.W()) - kInch;
  if (s.inTable && f == 4) {
    PutSpecial(p, SOSPECIAL_TAB2, SOCF_COUNT);
    return Wp5Flow::Go;
  }
  if (f & 0x20) {
    if (!s.paraContent && s.tableColumns == 0) {
      w.alignOverride = 1;
      if ((f & 0xC0) == 0xC0) PutAlign(p, SOALIGN_CENTER);
      else if ((f & 0xC0) == 0x40) PutAlign(p, SOALIGN_RIGHT);
    }
    return Wp5Flow::Go;
  }
  if ((f & 0xC0) == 0x80 && !s.inTable) {
    s.firstLine = pos - s.leftMargin;
    Wp5PutIndents(p);
    return Wp5Flow::Go;
  }
  s.paraContent = 1;
  if (s.inTable && !w.tabSetSent && s.tabSetPos) {
    Wp5ReadTabSetAgain(p);
    w.tabSetSent = 1;
  }
  PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  if ((f & 0x40) && !(f & 0x08)) {
    for (CHTABSTOP& t : w.tabs) {
      if (t.alignChar && t.position >= pos - 140 && t.position <= pos + 140 &&
          t.alignChar != s.decimalChar) {
        t.alignChar = s.decimalChar;
        if (!s.inTable || s.cellJust == 4) SendTabs(p);
        break;
      }
    }
  }
  return Wp5Flow::Go;
}

Wp5Flow Wp5IndentFunction(WP5PROC* p, Wp5Data& d) {
  WP5FORMAT& s = p->spot.fmt;
  uint8_t f = d.B();
  int32_t w = Wp5Twips(d.W());
  if (f & 1) s.extraRight += w;
  if (s.paraContent) {
    PutSpecial(p, SOSPECIAL_TAB, 2);
    s.extraLeft += w;
  } else if (!s.inTable) {
    s.firstLine = s.extraLeft = s.firstLine + w;
  }
  if (!s.inTable) Wp5PutIndents(p);
  return Wp5Flow::Go;
}

void Wp5CellStart(WP5PROC* p) {
  WP5FORMAT& s = p->spot.fmt;
  int a = JustAlign(s.cellJust);
  if (a && a != s.align) PutAlign(p, a);
  if (s.cellJust == 4) {
    CHTABSTOP t{};
    t.type = CHTAB_DECIMAL;
    t.alignChar = '.';
    t.leader = ' ';
    t.position = int32_t(Column(p, s.currentCell).width) - s.cellGap / 2 - int32_t(s.fontSize) * 20 - 72;
    Wp5Put<SORTN_STARTTABSTOPS>(p);
    Wp5Put<SORTN_PUTTABSTOP>(p, const_cast<const CHTABSTOP*>(&t));
    Wp5Put<SORTN_ENDTABSTOPS>(p);
    PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  }
  CellAttributes(p, true);
  for (const CellSize& z : kCellSizes) {
    if ((s.cellAttr & z.word) && !(s.relSize & z.rel))
      Wp5Put<SORTN_PUTCHARHEIGHT>(p, uint16_t(uint32_t(s.fontSize) * z.num / z.den));
  }
  p->work.tabSetSent = 0;
}

Wp5Flow Wp5Group(WP5PROC* p, int code, int sub, Wp5Data& d, int32_t codePos) {
  WP5FORMAT& s = p->spot.fmt;
  uint16_t length = uint16_t(d.n + 1);
  switch (code) {
    case 0xD0: PageFormat(p, sub, d, codePos, length); break;
    case 0xD2:
      switch (sub) {
        case 1: s.columnDefPos = codePos + 4 + 97; break;
        case 5: d.Skip(64), s.figureBorders = d.W(); break;
        case 8: d.Skip(64), s.boxBorders = d.W(); break;
        case 11: TableDefinition(p, d); break;
        default: break;
      }
      break;
    case 0xD5: {
      d.Skip(7);
      uint8_t o = d.B();
      s.hdrOccurrence = o == 2 ? 2 : o == 3 ? 1 : 3;
      s.hdrKind = (sub == 0 || sub == 1) ? 1 : 2;
      break;
    }
    case 0xD8: Fields(p, sub, d); break;
    case 0xDA:
      if (sub == 0 || sub == 3) GraphicBox(p, d, sub == 3);
      break;
    case 0xDC:
    case 0xDD: {
      bool dd = code == 0xDD;
      if (!dd && sub == 0) return TableCell(p, d);
      if ((!dd && sub == 1) || (dd && (sub == 1 || sub == 3))) return TableRow(p, d, dd, dd && sub == 3);
      if (sub == 2) return TableEnd(p, dd);
      break;
    }
    default: break;
  }
  return Wp5Flow::Go;
}

void Wp5GiveRow(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  int n = TableColumns(p);
  Wp5Put<SORTN_PUTTABLEROWFORMAT>(p, int32_t(0), s.rowHeight, s.rowHeightRule, s.cellGap, s.rowAlign,
                                  uint16_t(n));
  uint16_t carry = 0;
  for (int i = 0; i < n; ++i) {
    WP5COLUMN& c = p->spot.columns[i];
    uint16_t flags = carry;
    if ((c.span & 0x37) > 1) flags |= 2;
    if ((c.span2 & 0x37) > 1) flags |= 8;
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
    c.prevSpan = c.span;
    carry = (flags >> 1) & 1;
  }
}

extern "C" int16_t GIVEROWINFORMATION(HPROC proc) {
  if (WP5PROC* p = VwProc<WP5PROC>(proc)) Wp5GiveRow(p);
  return 0;
}
