// Formatting: margins, spacing, alignment, indents and tab stops, newspaper columns, graphic
// boxes, fields and headers.
#include <cstring>

#include "rdwp5.h"

namespace {

constexpr int32_t kInch = 1440;

// ---- Tab stops --------------------------------------------------------------------------------

// The range of the current cell: the widths of the columns before it, and its right edge.
void CellRange(WP5PROC* p, int32_t* f, int32_t* g) {
  int cell = p->spot.fmt.currentCell;
  // Keeps the index inside the columns array. With widths 1000, 2000 and 1500, cell 2 gives the
  // range 3000 to 4500.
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
      // A copy is moved so that work.tabs keeps its positions for the next cell. In a cell from
      // 3000 to 4500 a stop at 3600 is sent as 600, and one exactly on either edge is left out.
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
  // Returns before the stops are touched, so those parsed earlier remain.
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
      // The high half of the byte belongs to the even stop. 0x35 gives a decimal stop with a blank
      // leader, then a centred one with dots, since bit 4 of a half asks for the dots and the low
      // two bits choose the type.
      uint8_t nib = k == 0 ? b >> 4 : b & 0xF;
      CHTABSTOP& t = tabs[2 * i + k];
      t.type = kTypes[nib & 3];
      t.leader = (nib & 4) ? '.' : ' ';
      // A nonzero align character marks a decimal stop; Wp5TabFunction finds them by it.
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
  // Goes backwards so that each gap is measured before the lower stop can be cleared. Of 720,
  // 1440, 2160 and 2880 the last two go. A stop that is not a left one is kept, but the walk
  // continues past it.
  for (int i = last; i > 1 && tabs[i].position - tabs[i - 1].position == 720; --i)
    if (tabs[i].type == CHTAB_LEFT) tabs[i].position = 0;
  for (CHTABSTOP& t : p->work.tabs) {
    if (t.position == 0) continue;
    // The limit counts from the page edge, so it is compared before the inch is taken off. With a
    // limit of 1440, a stop at 720 is dropped and one at 2160 becomes 720.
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

// Keeps the data of the tab set group at a file position (when it fits).
void KeepTabSet(WP5WORK& w, int32_t at, const uint8_t* data, uint16_t length) {
  // When the data is too long the older copy and its position stay together, so a later lookup
  // fails to match and reads the file instead.
  if (length > sizeof w.keptTabSet) return;
  std::memcpy(w.keptTabSet, data, length);
  w.keptTabSetLength = length;
  w.keptTabSetAt = at;
}

// Reads the group at a file position whole, without counting its bytes against a
// sub-document, and leaves the stream where it was.
bool ReadGroupAt(WP5PROC* p, int32_t at, std::vector<uint8_t>& buf, uint16_t* length) {
  VXBUFFER* vx = &p->frame.stream;
  int32_t back = VXTELL(vx);
  VXSEEK(vx, at, 0);
  VxGetByte(vx);
  VxGetByte(vx);
  // The low byte is read in a statement of its own because C++ does not fix the order in which the
  // two operands of | are evaluated.
  uint16_t lo = uint16_t(VxGetByte(vx));
  *length = uint16_t(lo | VxGetByte(vx) << 8);
  buf.resize(*length);
  for (uint16_t i = 0; i < *length; ++i) buf[i] = uint8_t(VxGetByte(vx));
  VXSEEK(vx, back, 0);
  return true;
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
  // Crops are set so that the scaled picture less its crops has the unscaled size. For W 1000,
  // scale 200 and offset 100, a is 200 and growX 500, so left is 700 and right 300; 2000 - 700 -
  // 300 is 1000. W and H must therefore be scaled after this step.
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
  // The word is read first in the condition so that it is consumed even without a name table;
  // swapping the tests would shift the fields that follow.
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
    // The length is the distance to the next offset, so the table needs one entry beyond
    // graphicsCount. Offsets 500 and 900 give 400 bytes.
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
  // One half-byte per side, but not in storage order: 0x1234 gives codes 1, 3, 4 and 2 for borders
  // 0 to 3.
  uint16_t s = tableBox ? p->spot.fmt.boxBorders : p->spot.fmt.figureBorders;
  g.borders[0] = Wp5BorderStyle(s >> 12);
  g.borders[1] = Wp5BorderStyle((s >> 4) & 0xF);
  g.borders[2] = Wp5BorderStyle(s & 0xF);
  g.borders[3] = Wp5BorderStyle((s >> 8) & 0xF);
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
      // New margins cancel the indents of the current paragraph, which were added on top of the
      // old ones.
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
      // The position and data are noted even inside a table, where sending waits for the first tab
      // in Wp5TabFunction.
      s.tabSetPos = codePos;
      KeepTabSet(p->work, codePos, d.d, length);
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
      Wp5PutAlign(p, s.align);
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
    Wp5PutSpecial(p, SOSPECIAL_PAGENUMBER, 2);
    return;
  }
  if (sub != 0) return;
  bool date = false, time = false;
  // Leaves the last three data bytes unread; the bound is written as a sum because n - 3 would
  // wrap for short data. Digits 1 to 6 stand for a date and 7 to 9 for a time, each sent once, in
  // the order first met.
  for (size_t i = 0; i + 4 < d.n + 1; ++i) {
    uint8_t c = d.d[i];
    if (!date && c >= '1' && c <= '6') {
      Wp5PutSpecial(p, SOSPECIAL_DATE, 2);
      date = true;
    } else if (!time && c >= '7' && c <= '9') {
      Wp5PutSpecial(p, SOSPECIAL_TIME, 2);
      time = true;
    }
  }
}

}  // namespace

// A border style code of a cell side (3 bits) or a box side (4 bits).
CHBORDER Wp5BorderStyle(int code) {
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
  // Line spacing counts in 256ths: 240 * 384 / 256 gives 360, one and a half lines.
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
  // Tab codes override the alignment for one paragraph without changing s.align, so the lasting
  // value can be sent again here.
  if (p->work.alignOverride) {
    p->work.alignOverride = 0;
    Wp5PutAlign(p, s.align);
  }
}

void Wp5ReadTabSetAgain(WP5PROC* p) {
  WP5WORK& w = p->work;
  int32_t at = p->spot.fmt.tabSetPos;
  if (at && at == w.keptTabSetAt) {
    // The stored length is one more than the cursor's size, as in Wp5Group; zero is caught so the
    // subtraction cannot wrap.
    Wp5Data d{w.keptTabSet, w.keptTabSetLength ? size_t(w.keptTabSetLength) - 1 : 0};
    TabSet(p, d, w.keptTabSetLength);
    return;
  }
  std::vector<uint8_t> buf;
  uint16_t length = 0;
  ReadGroupAt(p, at, buf, &length);
  KeepTabSet(w, at, buf.data(), length);
  Wp5Data d{buf.data(), length ? size_t(length) - 1 : 0};
  TabSet(p, d, length);
}

void Wp5ReadFormatStart(WP5PROC* p) {
  const WP5FORMAT& s = p->spot.fmt;
  // Runs first so that the indents sent at the end hold the margins alone.
  Wp5ParaReset(p);
  Wp5PutAlign(p, s.align);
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
    // Columns repeat: with 2 columns, n = 5 becomes 1 and skips one 4-byte entry. The entry's
    // first word is then passed over and its second becomes the right margin. The outer test on
    // numColumns keeps this from dividing by zero.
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
    Wp5PutSpecial(p, SOSPECIAL_TAB2, SOCF_COUNT);
    return Wp5Flow::Go;
  }
  if (f & 0x20) {
    // Alignment can change only before the paragraph has content. 0xE0 centres it and 0x60 sets it
    // right; later in the paragraph such a code sends nothing.
    if (!s.paraContent && s.tableColumns == 0) {
      w.alignOverride = 1;
      if ((f & 0xC0) == 0xC0) Wp5PutAlign(p, SOALIGN_CENTER);
      else if ((f & 0xC0) == 0x40) Wp5PutAlign(p, SOALIGN_RIGHT);
    }
    return Wp5Flow::Go;
  }
  if ((f & 0xC0) == 0x80 && !s.inTable) {
    s.firstLine = pos - s.leftMargin;
    Wp5PutIndents(p);
    return Wp5Flow::Go;
  }
  s.paraContent = 1;
  // The stops held back by PageFormat must go out before the tab that uses them, and the flag
  // stops later tabs from repeating them.
  if (s.inTable && !w.tabSetSent && s.tabSetPos) {
    Wp5ReadTabSetAgain(p);
    w.tabSetSent = 1;
  }
  Wp5PutSpecial(p, SOSPECIAL_TAB, SOCF_COUNT);
  if ((f & 0x40) && !(f & 0x08)) {
    for (CHTABSTOP& t : w.tabs) {
      // Finds a decimal stop within 140 of the tab, 1860 to 2140 for pos 2000, whose align
      // character is out of date. Only the first one is updated before the loop ends.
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
    Wp5PutSpecial(p, SOSPECIAL_TAB, 2);
    s.extraLeft += w;
  } else if (!s.inTable) {
    // Before content, the first line and the body move together: two indents of 720 take both to
    // 720 and then 1440. After content, only the body moves and a tab is sent.
    s.firstLine = s.extraLeft = s.firstLine + w;
  }
  if (!s.inTable) Wp5PutIndents(p);
  return Wp5Flow::Go;
}

Wp5Flow Wp5Group(WP5PROC* p, int code, int sub, Wp5Data& d, int32_t codePos) {
  WP5FORMAT& s = p->spot.fmt;
  uint16_t length = uint16_t(d.n + 1);
  switch (code) {
    case 0xD0: PageFormat(p, sub, d, codePos, length); break;
    case 0xD2:
      switch (sub) {
        // Points past the 4 bytes of code, sub-code and length and 97 bytes of data, at the column
        // byte that Wp5ReadColumn reads first.
        case 1: s.columnDefPos = codePos + 4 + 97; break;
        case 5: d.Skip(64), s.figureBorders = d.W(); break;
        case 8: d.Skip(64), s.boxBorders = d.W(); break;
        case 11: Wp5TableDefinition(p, d); break;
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
    case 0xDD: return Wp5TableGroup(p, code, sub, d);
    default: break;
  }
  return Wp5Flow::Go;
}
