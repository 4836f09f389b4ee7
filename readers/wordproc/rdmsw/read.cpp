// Reading the text: blocks of 1,024 bytes cut at every run, section and block boundary, the
// character and paragraph steps, tables and pictures.
#include <cstring>

#include "rdmsw.h"

namespace {

// Turns the text into characters, breaks, paragraph properties, tables and pictures for the
// caller. MswStreamRead starts a block at the spot's position, places the two run cursors and
// applies paragraph and then character properties; after that it sends bytes up to the nearest
// boundary and takes the section, paragraph and character steps due there. Paragraphs go first
// because a character run without a record takes its look from the paragraph's style in sentParas.
// A break that answers 1 ends the read, and the spot carries what the next read needs.
constexpr uint32_t kNoEnd = 0xFFFFFFFF;

enum : uint8_t { kTextEnd = 1, kSection = 2, kPara = 4, kChar = 8 };

int16_t Word16(const uint8_t* b) { return int16_t(FETCHWORD(b)); }

// ---- Run cursors --------------------------------------------------------------------------------

int16_t RunProp(const MSWRUNS& r) { return r.cur < 0 ? 0 : Word16(r.page + 8 + 6 * r.cur); }
uint32_t RunEnd(const MSWRUNS& r) { return MswRunEnd(r); }

void PlaceRuns(MSWPROC* p, MSWRUNS& r, uint16_t& spotPage, uint32_t pos) {
  MswPlaceRuns(p->work.file, p->work.fileSize, r, spotPage, pos);
}
bool NextRun(MSWPROC* p, MSWRUNS& r, uint16_t& spotPage, uint32_t pos, bool* newPage = nullptr) {
  return MswNextRun(p->work.file, p->work.fileSize, r, spotPage, pos, newPage);
}

// The record of the current run: its count (cut at the page end) and its bytes.
int RunRecord(const MSWRUNS& r, const uint8_t** bytes) {
  int16_t off = RunProp(r);
  *bytes = nullptr;
  // Offsets count from byte 4 of the page. Zero or less means that the run has no record, and the
  // count byte itself must lie on the page.
  if (off <= 0 || 4 + off >= MSW_PAGE) return 0;
  int c = r.page[4 + off];
  // With an offset of 100 the count is at byte 104 and the record starts at 105, which leaves at
  // most 23 bytes.
  int room = MSW_PAGE - (5 + off);
  if (c > room) c = room;
  *bytes = r.page + 5 + off;
  return c;
}

// ---- Sections -----------------------------------------------------------------------------------

void SectionMargins(MSWPROC* p) {
  MSWWORK& w = p->work;
  // These defaults, 1 inch and 6 inches in twips, stand when the section has no record or one too
  // short to hold the values.
  w.left = 1440;
  w.width = 8640;
  if (w.sectionProps == 0xFFFFFFFF) return;
  uint8_t rec[17];
  MswReadAt(w.file, w.sectionProps, rec, sizeof rec);
  int c = rec[0];
  if (c > 12) w.left = FETCHWORD(rec + 13);
  if (c > 14) {
    w.width = FETCHWORD(rec + 15);
    if (w.width == 0) w.width = 1440;
  }
}

void ReadSectionEntry(MSWPROC* p) {
  MSWWORK& w = p->work;
  uint8_t e[10];
  MswReadAt(w.file, p->spot.sectionEntry, e, sizeof e);
  // The stored end counts from the start of the text, so 872 means file offset 1000. The 64-bit
  // sum lets a value near the 32-bit limit fail the range check instead of wrapping to a small
  // one.
  uint64_t end = uint64_t(FETCHDWORD(e)) + 128;
  w.sectionEnd = end <= 128 || end > w.textEnd ? w.textEnd : uint32_t(end);
  w.sectionProps = FETCHDWORD(e + 6);
  // Lets MswStreamRead skip this work while the spot still names the same entry.
  w.entryRead = p->spot.sectionEntry;
  SectionMargins(p);
}

void PutMargins(MSWPROC* p) { MswPut<SORTN_PUTMARGINS>(p, p->work.left, p->work.left + p->work.width); }

// ---- Characters ---------------------------------------------------------------------------------

void SendCharProps(MSWPROC* p, const MSWCHARPROPS& n) {
  MSWWORK& w = p->work;
  MswSendCharDiff(&p->frame, w.sentChars, n);
  // Once hidden text has begun with ".g.", hidden stays on across character runs so that the rest
  // of the reference is still collected. The run's real value is set aside for PictureRef to put
  // back.
  if (w.picCount >= 3 && std::memcmp(w.picRef, ".g.", 3) == 0) {
    w.hiddenSetAside = n.hidden;
    w.hiddenForced = 1;
    w.sentChars.hidden = 1;
  }
}

// Builds the run's property bytes in b and decodes them by index. A run with a record takes from
// its named style the bytes it lacks or has as 0, so a 0 in the record cannot switch off what the
// style sets. A run without one uses the paragraph style's characters, or those of style 30.
void CharRun(MSWPROC* p) {
  MSWWORK& w = p->work;
  MSWCHARPROPS n{};
  n.size = 24;
  uint8_t b[256] = {};
  int count = 0;
  const uint8_t* rec;
  int c = RunRecord(w.chars, &rec);
  if (rec) {
    for (int k = 1; k < c; ++k) b[k] = rec[k];
    count = c;
    // The low bit says that a style is named and the upper seven bits give it: 0x3D is style 30.
    if (c > 0 && (rec[0] & 1) && MswLoadStyleProps(p, rec[0] >> 1, 1)) {
      const uint8_t* st = MswStyleRecord(p, rec[0] >> 1, 1);
      if (st) {
        int sc = st[0];
        // Style records keep their count byte in front, so byte k of the record is st[1 + k].
        for (int k = 1; k < sc; ++k)
          if (k >= c || b[k] == 0) b[k] = st[1 + k];
        if (sc > count) count = sc;
      }
    }
  } else {
    int s = w.sentParas.style;
    const uint8_t* st = nullptr;
    if (MswLoadStyleProps(p, s, 1)) st = MswStyleRecord(p, s, 1);
    if (!st && MswLoadStyleProps(p, 30, 1)) st = MswStyleRecord(p, 30, 1);
    if (st) {
      count = st[0];
      for (int k = 1; k < count; ++k) b[k] = st[1 + k];
    }
  }
  if (count > 1) {
    // One byte holds bold, italic and a six-bit font: 0x61 is bold, not italic, font 24.
    n.bold = b[1] & 1;
    n.italic = (b[1] >> 1) & 1;
    n.font = uint16_t(b[1] >> 2);
  }
  if (count > 2) n.size = b[2];
  if (count > 3) {
    n.underline = b[3] & 1;
    n.strike = (b[3] >> 1) & 1;
    n.dunderline = (b[3] >> 2) & 1;
    // Of the two-bit values, 1 is capitals and 3 small capitals; 2 sets neither.
    int caps = (b[3] >> 4) & 3;
    n.smallcaps = caps == 3;
    n.caps = caps == 1;
    n.special = (b[3] >> 6) & 1;
    n.hidden = (b[3] >> 7) & 1;
  }
  if (count > 4 && w.version == MSWV_WORD6 && n.special) n.font = b[4] & 0x3F;
  if (count > 5) {
    // The byte is in effect signed: 1 to 127 raises the text, and 128 to 255, the negative values,
    // lowers it.
    n.super = b[5] >= 1 && b[5] <= 127;
    n.sub = b[5] >= 128;
  }
  SendCharProps(p, n);
}

// ---- Pictures -----------------------------------------------------------------------------------

void BlankGraphic(CHGRAPHICOBJECT& g) {
  std::memset(&g, 0, sizeof g);
  g.size = sizeof g;
  for (CHBORDER& b : g.borders) b.style = 1;
}

// Splits a collected reference at its semicolons. For ".g.fig.pcx;2.5;1" the path is "fig.pcx",
// the width 3600 twips and the height 1440. A missing size stays 0.
void PictureRef(MSWPROC* p) {
  MSWWORK& w = p->work;
  if (w.picCount >= 3 && std::memcmp(w.picRef, ".g.", 3) == 0) {
    const char* t = w.picRef + 3;
    int n = w.picCount - 3, i = 0;
    CHGRAPHICOBJECT g;
    BlankGraphic(g);
    size_t k = 0;
    while (i < n && t[i] != ';') {
      if (k + 1 < sizeof g.picture.path) g.picture.path[k++] = t[i];
      ++i;
    }
    int32_t width = 0, height = 0;
    if (i < n) {
      ++i;
      width = MswInchesToTwips(t + i, n - i, ';');
      while (i < n && t[i] != ';') ++i;
      if (i < n) {
        ++i;
        height = MswInchesToTwips(t + i, n - i, ';');
      }
    }
    g.sources = SOGO_PICTURE;
    g.naturalHeight = g.shownHeight = height;
    g.naturalWidth = g.shownWidth = width;
    g.picture.linked = 1;
    MswPut<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
  }
  // Cleared for text that was no reference as well, so the next hidden text starts afresh.
  w.picCount = 0;
  if (w.hiddenForced) {
    w.sentChars.hidden = w.hiddenSetAside;
    w.hiddenForced = 0;
  }
}

// Collecting starts only at a dot and stops at MSW_PICREF bytes. Lower-casing lets ".G." match the
// test for ".g.", and it also lower-cases the path.
void Collect(MSWWORK& w, int c) {
  if (w.picCount == 0 && c != '.') return;
  if (w.picCount >= MSW_PICREF) return;
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  w.picRef[w.picCount++] = char(c);
}

// ---- Tables -------------------------------------------------------------------------------------

const uint8_t kColours[8][3] = {{0, 0, 0},       {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                {128, 0, 128},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

CHBORDER Border(bool present, int widthBits, int colourCode) {
  CHBORDER b{};
  if (present) {
    // The two width bits give 15, 30, 45 or 60; only 45 gets style 2.
    b.width = uint16_t((widthBits + 1) * 15);
    b.style = b.width == 45 ? 2 : 0;
  } else {
    b.style = 1;
  }
  b.colour[0] = kColours[colourCode & 7][0];
  b.colour[1] = kColours[colourCode & 7][1];
  b.colour[2] = kColours[colourCode & 7][2];
  return b;
}

void SendRow(MSWPROC* p, int cells) {
  MSWWORK& w = p->work;
  if (cells > MSW_CELLS) cells = MSW_CELLS;
  int16_t h = w.sentParas.rowHeight;
  // The sign of the height picks the rule: 480 gives rule 2, and -480 gives rule 3 with height
  // 480. Both 0 and -80 keep rule 1 and height 0.
  uint16_t rule = 1, height = 0;
  if (h > 0) rule = 2, height = uint16_t(h);
  else if (h < 0 && h != -80) rule = 3, height = uint16_t(-int32_t(h));
  MswPut<SORTN_PUTTABLEROWFORMAT>(p, int32_t(w.rowLeft), height, rule, uint16_t(w.gap / 2), w.rowAlign,
                                  uint16_t(cells));
  for (int i = 0; i < cells; ++i) {
    CHCELLFORMAT cf{};
    cf.width = w.cellWidth[i];
    // Scales a percentage to 255: 50 becomes 127.
    cf.shading = uint16_t(uint32_t(w.cellShading[i]) * 255 / 100);
    uint8_t bits = w.cellBorders[i], bw = w.cellBorderWidths[i];
    uint16_t col = w.cellColour[i];
    // The presence bits run left, right, top, bottom, but the widths and colours are packed top,
    // bottom, left, right, hence the different shifts.
    cf.borderLeft = Border(bits & 1, (bw >> 4) & 3, (col >> 8) & 7);
    cf.borderRight = Border(bits & 2, (bw >> 6) & 3, (col >> 11) & 7);
    cf.borderTop = Border(bits & 4, bw & 3, col & 7);
    cf.borderBottom = Border(bits & 8, (bw >> 2) & 3, (col >> 3) & 7);
    MswPut<SORTN_PUTTABLECELLINFO>(p, static_cast<const CHCELLFORMAT*>(&cf));
  }
}

void ResetTable(MSWWORK& w) {
  w.cellCount = 0;
  w.rowLeft = 0;
  w.gap = 0;
  w.rowAlign = SOALIGN_LEFT;
  std::memset(w.cellColour, 0, sizeof w.cellColour);
  std::memset(w.cellWidth, 0, sizeof w.cellWidth);
  std::memset(w.cellBorders, 0, sizeof w.cellBorders);
  std::memset(w.cellBorderWidths, 0, sizeof w.cellBorderWidths);
  std::memset(w.cellShading, 0, sizeof w.cellShading);
}

// The last row and the end of the table; false when the row break answered 1 (the end is then
// owed to the next read).
bool EndTable(MSWPROC* p) {
  MSWWORK& w = p->work;
  // Tables counts a finished cell only when the next table paragraph arrives, so the last cell of
  // the table is counted here.
  if (w.sentParas.cellEnd && w.cellCount < MSW_CELLS) ++w.cellCount;
  SendRow(p, w.cellCount);
  if (MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) {
    p->spot.blockOffset |= MSW_PENDINGEND;
    w.cellCount = 0;
    return false;
  }
  MswPut<SORTN_ENDTABLE>(p);
  w.rowAlign = SOALIGN_LEFT;
  w.cellCount = 0;
  return true;
}

// Also overwrites the row height and ordinal in sentParas. It must therefore run after Tables has
// compared the ordinals and SendRow has used the old height.
void StoreCell(MSWWORK& w, const MSWPARAPROPS& np) {
  int i = w.cellCount < MSW_CELLS ? w.cellCount : MSW_CELLS - 1;
  w.cellColour[i] = w.curColour;
  w.cellWidth[i] = w.curWidth;
  w.cellBorders[i] = w.curBorders;
  w.cellBorderWidths[i] = w.curBorderWidths;
  w.cellShading[i] = w.curShading;
  w.sentParas.rowHeight = np.rowHeight;
  w.sentParas.ordinal = np.ordinal;
}

// False when a break answered 1.
bool Tables(MSWPROC* p, const MSWPARAPROPS& np) {
  MSWWORK& w = p->work;
  // This is a reference, so it shows the previous paragraph only until StoreCell changes
  // sentParas.
  const MSWPARAPROPS& prev = w.sentParas;
  if (!np.inTable && !prev.inTable) return true;
  if (!np.inTable) {
    bool go = EndTable(p);
    StoreCell(w, np);
    return go;
  }
  if (!prev.inTable) {
    ResetTable(w);
    MswPut<SORTN_BEGINTABLE>(p);
  } else if (w.cellCount < 49 && prev.cellEnd) {
    ++w.cellCount;
  }
  uint16_t v = np.ordinal, s = prev.ordinal;
  // A row ends when the ordinal drops, as from 3 to 0. If both are 0 it ends only when the
  // previous paragraph closed its cell; going from 0 to 1 stays in the row.
  bool rowEnd = v < s ? true : (s != 0 ? false : (v == 0 && prev.cellEnd));
  if (prev.inTable && rowEnd) {
    SendRow(p, w.cellCount);
    w.rowAlign = SOALIGN_LEFT;
    w.cellCount = 0;
    if (MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLEROW), int32_t(0)) == 1) {
      p->spot.blockOffset |= MSW_PENDINGEND;
      return false;
    }
  }
  StoreCell(w, np);
  return true;
}

// ---- Paragraphs ---------------------------------------------------------------------------------

enum class ParaResult { Done, Stop, Again };

// A Write picture paragraph at the current paragraph run's start.
ParaResult WritePicture(MSWPROC* p, uint32_t start) {
  MSWWORK& w = p->work;
  uint8_t h[40];
  MswReadAt(w.file, start, h, sizeof h);
  uint16_t kind = FETCHWORD(h);
  if (kind == 136 || kind == 228) {
    CHGRAPHICOBJECT g;
    BlankGraphic(g);
    int32_t width = FETCHWORD(h + 10), height = FETCHWORD(h + 12);
    uint32_t dataStart = start + FETCHWORD(h + 30);
    g.naturalHeight = height;
    g.naturalWidth = width;
    // The scale is in thousandths: a height of 2000 with a scale of 500 is shown as 1000.
    g.shownHeight = int32_t(int64_t(height) * FETCHWORD(h + 38) / 1000);
    g.shownWidth = int32_t(int64_t(width) * FETCHWORD(h + 36) / 1000);
    if (kind == 136) {
      g.sources = SOGO_PICTURE;
      g.formatId = FIID_METAFILEB;
      g.picture.offset = LONG(dataStart);
      g.picture.length = LONG(FETCHDWORD(h + 32));
    } else {
      g.sources = SOGO_OLE;
      g.object.offset = LONG(dataStart);
      g.object.length = LONG(FETCHDWORD(h + 16));
    }
    MswPut<SORTN_PUTGRAPHICOBJECT>(p, static_cast<const CHGRAPHICOBJECT*>(&g));
    if (MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0)) == 1) return ParaResult::Stop;
  }
  // Skip the paragraph: the text goes on at its run's end.
  uint32_t end = RunEnd(w.paras);
  if (end == kNoEnd || end > w.textEnd) end = w.textEnd;
  // Without this check a run that ends at or before its start would be tried again at the same
  // position.
  if (end <= start) return ParaResult::Done;
  p->spot.blockPos = end;
  p->spot.blockOffset = 0;
  w.blockMoved = 1;
  NextRun(p, w.paras, p->spot.paraPage, end);
  // The caller moves the character run on to the one holding the new position.
  if (RunEnd(w.chars) <= end) w.charMovedBack = 1;
  // Forces the next paragraph to be applied even if its record offset equals the one applied
  // before the picture.
  w.sentParas.applied = INT32_MIN;
  return ParaResult::Again;
}

ParaResult ParaStep(MSWPROC* p, uint32_t paraStart) {
  MSWWORK& w = p->work;
  int16_t off = RunProp(w.paras);
  // Runs that share a record offset share their properties, so nothing is sent again. This holds
  // only within one page, since offsets are relative to the page.
  if (w.paras.cur >= 0 && int32_t(off) == w.sentParas.applied) return ParaResult::Done;
  MSWPARAPROPS np;
  MswDefaultParas(&np);
  w.curColour = w.curWidth = 0;
  w.curBorders = w.curBorderWidths = w.curShading = 0;
  // The zero fill lets the code below read a word when only its first byte lies within the record;
  // the high byte is then 0.
  uint8_t P[264] = {};
  const uint8_t* rec;
  int c = RunRecord(w.paras, &rec);
  if (w.paras.cur < 0) rec = nullptr, c = 0;
  for (int k = 0; k < c; ++k) P[k] = rec[k];
  int style = (c > 0 && (P[0] & 1)) ? P[0] >> 1 : 30;
  int length = c;
  // Saved before the style is merged in: when the run has a record, the cell and table flags must
  // be its own and not the style's.
  uint8_t ownCellEnd = c > 1 ? P[1] >> 7 : 0, ownInTable = c > 2 ? P[2] >> 7 : 0;
  if (MswLoadStyleProps(p, style, 2)) {
    const uint8_t* st = MswStyleRecord(p, style, 2);
    if (st) {
      int sc = st[0];
      for (int k = 1; k < sc; ++k)
        if (k >= c || P[k] == 0) P[k] = st[1 + k];
      if (sc > length) length = sc;
    }
  }
  if (rec) {
    np.cellEnd = ownCellEnd;
    np.inTable = ownInTable;
  } else {
    np.cellEnd = P[1] >> 7;
    np.inTable = P[2] >> 7;
  }
  np.style = uint8_t(style);
  bool tabsGiven = false;
  if (length > 1) {
    np.align = P[1] & 3;
    if (length > 4) np.right = Word16(P + 4);
    if (length > 6) np.left = Word16(P + 6);
    if (length > 6) {
      // A record that ends before the first-line indent has none: the first line starts at the
      // left indent, not at 0.
      int32_t first = int32_t(Word16(P + 6)) + (length > 8 ? Word16(P + 8) : 0);
      // The file stores the indent relative to the left one: 720 and -360 give 360, while 360 and
      // -720 would fall below 0 and give 0.
      np.firstLine = int16_t(first < 0 ? 0 : first);
    }
    if (length > 10) np.line = Word16(P + 10);
    if (length > 12) np.before = Word16(P + 12);
    if (length > 14) np.after = Word16(P + 14);
    if (length > 16) {
      if (w.version == MSWV_WORD6 && P[16] == 0x20) w.curBorders = P[17];
      if (w.version == MSWV_WRITE && (P[16] & 0x10)) {
        // Only the style is kept, for the character step; the other properties of a picture
        // paragraph are not sent.
        w.sentParas.style = np.style;
        return WritePicture(p, paraStart);
      }
      if (length > 18) w.curShading = P[18];
    }
    if (length > 22) {
      tabsGiven = true;
      int bytes = length - 22;
      // Tab stops take 4 bytes from byte 22, so 64 bytes end at 86, short of the table values that
      // begin at 88.
      if (np.inTable && bytes > 64) bytes = 64;
      bool started = false;
      for (int k = 22; k < 22 + bytes; k += 4) {
        int16_t pos = Word16(P + k);
        if (pos == 0) break;
        int kind = P[k + 2] & 7, lead = (P[k + 2] >> 3) & 7;
        bool last = k + 4 >= 22 + bytes || Word16(P + k + 4) == 0;
        // A stop of kind 4 is passed over unless it is the last, which then goes out as a left
        // tab.
        if (kind == 4 && !last) continue;
        CHTABSTOP t{};
        t.type = CHTAB_LEFT;
        t.leader = ' ';
        if (kind == 1) t.type = CHTAB_CENTER;
        else if (kind == 2) t.type = CHTAB_RIGHT;
        else if (kind == 3) t.type = CHTAB_DECIMAL, t.alignChar = '.';
        if (lead == 1) t.leader = '.';
        else if (lead == 2) t.leader = '-';
        else if (lead == 3) t.leader = '_';
        t.position = pos;
        // The list is opened at the first stop that is really sent, so a record without one opens
        // no list here.
        if (!started) MswPut<SORTN_STARTTABSTOPS>(p);
        started = true;
        MswPut<SORTN_PUTTABSTOP>(p, static_cast<const CHTABSTOP*>(&t));
      }
      if (started) MswPut<SORTN_ENDTABSTOPS>(p);
    }
    if (np.inTable && length > 90) {
      w.rowLeft = Word16(P + 88);
      np.rowHeight = Word16(P + 90);
      if (length > 92) w.curColour = FETCHWORD(P + 92);
      if (length > 94) w.curWidth = FETCHWORD(P + 94);
      if (length > 96) np.ordinal = FETCHWORD(P + 96);
      if (length > 98 && w.cellCount == 0) w.gap = Word16(P + 98);
      if (length > 100) w.curBorderWidths = P[100];
      if (length > 101) w.rowAlign = (P[101] & 1) ? SOALIGN_CENTER : (P[101] & 2) ? SOALIGN_RIGHT : SOALIGN_LEFT;
    }
  }
  // Must come before the assignments below, because Tables needs the previous paragraph's cellEnd
  // and inTable to see where cells, rows and tables end.
  bool go = Tables(p, np);
  MSWPARAPROPS& s = w.sentParas;
  s.cellEnd = np.cellEnd;
  s.inTable = np.inTable;
  s.style = np.style;
  if (np.left != s.left || np.firstLine != s.firstLine || np.right != s.right) {
    s.left = np.left, s.firstLine = np.firstLine, s.right = np.right;
    MswPut<SORTN_PUTPARAINDENTS>(p, int32_t(s.left), int32_t(s.right), int32_t(s.firstLine));
  }
  if (np.line != s.line || np.before != s.before || np.after != s.after) {
    s.line = np.line, s.before = np.before, s.after = np.after;
    // A positive line value goes out as it is with rule 3; zero or a negative one goes out as its
    // magnitude under SOSPACING_AUTO, so -240 is sent as 240.
    if (s.line > 0) MswPut<SORTN_PUTPARASPACING>(p, uint16_t(3), s.line, s.before, s.after);
    else MswPut<SORTN_PUTPARASPACING>(p, uint16_t(SOSPACING_AUTO), -s.line, s.before, s.after);
  }
  if (np.align != s.align) {
    s.align = np.align;
    static const uint16_t kAlign[4] = {SOALIGN_LEFT, SOALIGN_CENTER, SOALIGN_RIGHT, SOALIGN_JUSTIFY};
    MswPut<SORTN_PUTPARAALIGN>(p, kAlign[s.align & 3]);
  }
  // An empty list clears the stops of the paragraph before.
  if (s.tabsSent && !tabsGiven) {
    MswPut<SORTN_STARTTABSTOPS>(p);
    MswPut<SORTN_ENDTABSTOPS>(p);
  }
  s.tabsSent = tabsGiven;
  s.applied = w.paras.cur >= 0 ? off : INT32_MIN;
  return go ? ParaResult::Done : ParaResult::Stop;
}

// The paragraph step, again after each skipped picture paragraph. False when a break answered 1.
bool ParaRun(MSWPROC* p, uint32_t paraStart) {
  // Each Again has moved the position forward; the limit bounds a very long chain of picture
  // paragraphs.
  for (int guard = 0; guard < 100000; ++guard) {
    ParaResult r = ParaStep(p, paraStart);
    if (r == ParaResult::Done) return true;
    if (r == ParaResult::Stop) return false;
    paraStart = p->spot.blockPos;
  }
  return true;
}

// ---- The boundary walk --------------------------------------------------------------------------

uint8_t NextBoundary(MSWWORK& w, uint32_t blockPos, uint32_t* b) {
  uint8_t flags = 0;
  *b = blockPos + MSW_BLOCK;
  if (w.textEnd <= *b) *b = w.textEnd, flags = kTextEnd;
  if (w.sectionEnd <= *b) *b = w.sectionEnd, flags |= kSection;
  uint32_t pe = RunEnd(w.paras);
  if (pe <= *b) *b = pe, flags |= kPara;
  uint32_t ce = RunEnd(w.chars);
  if (ce < *b) *b = ce, flags = kChar;
  else if (ce == *b) flags |= kChar;
  return flags;
}

void PutSpecial(MSWPROC* p, int kind, int flags) {
  MswPut<SORTN_PUTSPECIALCHARX>(p, uint16_t(kind), uint16_t(flags));
}

// One text byte; false when a break answered 1.
bool PutByte(MSWPROC* p, int c) {
  MSWWORK& w = p->work;
  bool hidden = w.sentChars.hidden, special = w.sentChars.special;
  bool word56 = w.version == MSWV_WORD5 || w.version == MSWV_WORD6;
  if (c >= 0x20 && c <= 0xC3) {
    if (!hidden) {
      MswPut<SORTN_PUTCHAR>(p, uint16_t(c));
    } else {
      MswPut<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(7));
      // Only hidden characters are gathered, as picture references are written in hidden text.
      Collect(w, c);
    }
    return true;
  }
  switch (c) {
    case 1:
    case 2:
    case 3:
      if (special) PutSpecial(p, c == 1 ? SOSPECIAL_PAGENUMBER : c == 2 ? SOSPECIAL_DATE : SOSPECIAL_TIME, 1);
      else MswPut<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(1));
      return true;
    case 4:
    case 5:
    case 7:
    case 8: MswPut<SORTN_PUTCHARX>(p, uint16_t(special ? 0x20 : c), uint16_t(1)); return true;
    case 9:
      if (special) MswPut<SORTN_PUTCHAR>(p, uint16_t(0x20));
      else PutSpecial(p, SOSPECIAL_TAB, hidden ? 7 : 1);
      return true;
    case 10: {
      // Goes before the break, so the picture falls in the paragraph it was written in. It also
      // restores the real hidden value, without which the forced one would suppress the paragraph
      // break below.
      if (w.picCount) PictureRef(p);
      int16_t answer = 0;
      if (w.sentParas.inTable && w.sentParas.cellEnd)
        answer = MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_TABLECELL), int32_t(0));
      else if (!w.sentChars.hidden)
        answer = MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_PARA), int32_t(0));
      return answer != 1;
    }
    case 11:
      if (w.picCount) PictureRef(p);
      PutSpecial(p, SOSPECIAL_HARDLINE, 1);
      return true;
    case 12: PutSpecial(p, SOSPECIAL_HARDPAGE, 1); return true;
    case 14:
      if (word56) PutSpecial(p, SOSPECIAL_HARDPAGE, 1);
      else MswPut<SORTN_PUTCHAR>(p, uint16_t(14));
      return true;
    case 15: MswPut<SORTN_PUTCHAR>(p, uint16_t(special ? '-' : ' ')); return true;
    case 31: PutSpecial(p, SOSPECIAL_OPTHYPHEN, 1); return true;
    case 196:
      // In code page 437 byte 196 is the hard hyphen's line; in Write's ANSI text it is the
      // letter A with diaeresis (and 255 y with diaeresis, not a hard space).
      if (special || w.version == MSWV_WRITE) {
        if (hidden) MswPut<SORTN_PUTCHARX>(p, uint16_t(196), uint16_t(7));
        else MswPut<SORTN_PUTCHAR>(p, uint16_t(196));
      } else {
        PutSpecial(p, SOSPECIAL_HARDHYPHEN, 1);
      }
      return true;
    case 255:
      if (w.version != MSWV_WRITE) PutSpecial(p, SOSPECIAL_HARDSPACE, 1);
      else if (hidden) MswPut<SORTN_PUTCHARX>(p, uint16_t(255), uint16_t(7));
      else MswPut<SORTN_PUTCHARX>(p, uint16_t(255), uint16_t(1));
      return true;
    default:
      if (c >= 0xC5 && c <= 0xFE) {
        if (hidden) MswPut<SORTN_PUTCHARX>(p, uint16_t(c), uint16_t(7));
        else MswPut<SORTN_PUTCHAR>(p, uint16_t(c));
      }
      return true;  // 0, 6, 13, 16 to 30: dropped
  }
}

void LoadBlock(MSWPROC* p) {
  MswReadAt(p->work.file, p->spot.blockPos, p->work.block, MSW_BLOCK);
}

// The current offset in the block, without the pending mark.
uint16_t Offset(const MSWPROC* p) { return uint16_t(p->spot.blockOffset & ~MSW_PENDINGEND); }
void SetOffset(MSWPROC* p, uint32_t o) { p->spot.blockOffset = uint16_t(o); }

}  // namespace

// An applied value of INT32_MIN can match no 16-bit record offset, so the next ParaStep sends what
// differs from these defaults. Style 30 is also what ParaStep falls back on.
void MswDefaultParas(MSWPARAPROPS* pp) {
  std::memset(pp, 0, sizeof *pp);
  pp->line = 240;
  pp->applied = INT32_MIN;
  pp->style = 30;
}

// Gathers the digits as one whole number and tracks the decimals in scale: "1.25" gives 125 with
// scale 100, and 125 * 1440 / 100 = 1800. Scale is 0 before the point and stops at 1000, so a
// fourth decimal is dropped. Other characters, such as an inch mark, are passed over.
int32_t MswInchesToTwips(const char* text, int count, char stop) {
  int64_t value = 0;
  int32_t scale = 0;
  for (int i = 0; i < count && text[i] != stop; ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else if (scale < 1000) {
        scale *= 10;
        value = value * 10 + (c - '0');
      }
    } else if (c == '.' && scale == 0) {
      scale = 1;
    }
    // A value that no longer fits in 32 bits of twips is no size.
    if (value > INT32_MAX) return 0;
  }
  int64_t r = value == 0 ? 0 : scale > 1 ? value * 1440 / scale : value * 1440;
  return r > INT32_MAX ? 0 : int32_t(r);
}

// Returns -1 at the end of the text and 0 when a break answered 1 and the caller is to read on
// from the spot.
int16_t MswStreamRead(HFILE, HPROC proc) {
  MSWPROC* p = VwProc<MSWPROC>(proc);
  if (!p) return -1;
  MSWWORK& w = p->work;
  // Settles the table end that the last read left owing, before any new output.
  if (p->spot.blockOffset & MSW_PENDINGEND) MswPut<SORTN_ENDTABLE>(p);
  uint32_t offset = p->spot.blockOffset & uint16_t(~MSW_PENDINGEND);
  if (offset > MSW_BLOCK) offset = MSW_BLOCK;
  // Every read starts a block at its position, so a spot reads the same however it was reached.
  uint32_t pos = p->spot.blockPos + offset;
  p->spot.blockPos = pos;
  SetOffset(p, 0);
  if (p->spot.sectionEntry && p->spot.sectionEntry != w.entryRead) ReadSectionEntry(p);
  PutMargins(p);
  if (pos >= w.textEnd) {
    MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
    return -1;
  }
  w.hiddenForced = 0;
  w.picCount = 0;
  w.charMovedBack = 0;
  w.blockMoved = 0;
  PlaceRuns(p, w.paras, p->spot.paraPage, pos);
  PlaceRuns(p, w.chars, p->spot.charPage, pos);

  // Property tracking starts from the defaults on each read, so what is sent does not depend on
  // earlier reads.
  MswDefaultParas(&w.sentParas);
  if (!ParaRun(p, pos)) return 0;
  w.sentChars = MSWCHARPROPS{};
  // No font number from a record reaches 128, as they have six bits, so CharRun is sure to send
  // the font.
  w.sentChars.font = 128;
  w.sentChars.size = 0;
  if (w.charMovedBack) NextRun(p, w.chars, p->spot.charPage, p->spot.blockPos);
  w.charMovedBack = 0;
  w.blockMoved = 0;
  CharRun(p);

  // Loaded only now because a skipped picture paragraph may have moved blockPos.
  LoadBlock(p);
  uint32_t b;
  uint8_t flags = NextBoundary(w, p->spot.blockPos, &b);
  for (;;) {
    uint32_t stop = b > p->spot.blockPos ? b - p->spot.blockPos : 0;
    if (stop > MSW_BLOCK) stop = MSW_BLOCK;
    while (Offset(p) < stop) {
      uint16_t o = Offset(p);
      int c = w.block[o];
      // The offset moves on before the byte is sent, so if a break ends the read, the next one
      // starts after that byte.
      SetOffset(p, o + 1u);
      if (!PutByte(p, c)) return 0;
    }
    uint32_t at = p->spot.blockPos + Offset(p);
    if ((flags & kTextEnd) && at >= w.textEnd) {
      // A table row break that answered 1 owes the table end to the next read, which then ends.
      if (w.sentParas.inTable && !EndTable(p)) return 0;
      MswPut<SORTN_PUTBREAK>(p, int16_t(SOBREAK_EOF), int32_t(0));
      return -1;
    }
    if ((flags & kSection) && at >= w.sectionEnd) {
      if (p->spot.sectionEntry) {
        // Section entries are 10 bytes long and follow one another.
        p->spot.sectionEntry += 10;
        ReadSectionEntry(p);
        PutMargins(p);
      } else {
        w.sectionEnd = w.textEnd;
      }
    }
    bool charStep = flags & kChar;
    bool reapply = false;
    if (flags & kPara) {
      bool newPage = false;
      uint8_t before = w.sentParas.style;
      NextRun(p, w.paras, p->spot.paraPage, at, &newPage);
      // The same offset on another page is another record, so the applied mark no longer counts.
      if (newPage) w.sentParas.applied = INT32_MIN;
      if (!ParaRun(p, at)) return 0;
      if (w.charMovedBack) charStep = true;
      else if (w.sentParas.style != before && !charStep) reapply = true;
      w.charMovedBack = 0;
      if (w.blockMoved) {
        // A skipped picture paragraph moved the position on.
        LoadBlock(p);
        w.blockMoved = 0;
      }
    }
    if (charStep) {
      // Taken afresh, since the paragraph step may have moved the position past a picture.
      uint32_t here = p->spot.blockPos + Offset(p);
      // When no further run follows, the current one holds and nothing new is sent.
      if (NextRun(p, w.chars, p->spot.charPage, here)) CharRun(p);
    } else if (reapply) {
      CharRun(p);
    }
    // Done after the property steps, so a boundary that falls on the block's end is handled before
    // the next block is loaded.
    if (Offset(p) >= MSW_BLOCK) {
      p->spot.blockPos += MSW_BLOCK;
      SetOffset(p, 0);
      LoadBlock(p);
    }
    flags = NextBoundary(w, p->spot.blockPos, &b);
  }
}
