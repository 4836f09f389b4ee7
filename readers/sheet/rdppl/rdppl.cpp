// PFS: Plan worksheets: {type, length, body} records; a header with row titles, column
// descriptors and the worksheet title, then each sheet's cells column by column, a format
// record right before the cell it formats. Each sheet is a section: row 0 holds the column
// titles, column 0 of sheet 0 the row titles and its corner the worksheet title. Each position
// of the band is looked up in its column's chain through a cursor that only caches where the
// walk stands, so a read from any spot finds the same cells.
#include "rdppl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sheet.h"

namespace {

const VWFORMATENTRY kFormats[] = {
    {FIID_PFSPLAN, VWKIND_SHEET, "PFS:Professional Plan"},
};

constexpr int kSettings = 2, kFirst = 6, kRowTitle = 10, kDescriptor = 14, kCellFormat = 18;
constexpr int kText = 21, kDefaults = 25, kCheck = 23, kWorksheetTitle = 24;

using Header = SheetRecordHeader;

// Callers treat a negative result as the end of the data: ReadChars stops on it and the column
// tests ask for c >= 0.
int Byte(RDPPLPROC* p) { return RecGetByte(&p->rec); }
uint16_t Word(RDPPLPROC* p) { return RECGETWORD(&p->rec); }
int32_t Tell(RDPPLPROC* p) { return RECTELL(&p->rec); }
void SeekTo(RDPPLPROC* p, int32_t pos) { RECSEEK(&p->rec, pos, 0); }
// A count of zero or less moves nothing, so callers can pass a remainder without checking it
// first.
void Skip(RDPPLPROC* p, int32_t n) {
  if (n > 0) RECSEEK(&p->rec, n, 1);
}
Header ReadHeader(RDPPLPROC* p) { return SheetReadRecordHeader(&p->rec); }

// The range takes in format records (18) and text (21). LookUp decodes the other types as numbers.
bool IsCellRecord(int32_t t) { return t >= 17 && t <= 21; }
// Type 2, the settings record, is no end here: the open walks past the cells to find it, while the
// cell scans stop at it because it is below 4.
bool IsEnd(int32_t t) { return t == -1 || t == 1 || t == 3; }

// Characters up to a NUL, at most max of them, bytes 0xFF dropped; n bytes of the record at
// the most.
int ReadChars(RDPPLPROC* p, int32_t n, int max, char* out) {
  // out needs room for max + 1 characters. Characters past max are still read but dropped, so the
  // stream may stop anywhere in the body and a caller that reads on must move to the record's end
  // itself. A negative n gives an empty string.
  int len = 0;
  for (int32_t i = 0; i < n; ++i) {
    int c = Byte(p);
    if (c <= 0) break;
    if (c != 0xFF && len < max) out[len++] = static_cast<char>(c);
  }
  out[len] = 0;
  return len;
}

// ---- Format words ---------------------------------------------------------------------------

enum class Class { Fixed, Exponential, Currency, Percent, Separators, General, Date, DateTime, Time, Line };

// The order of the tests is the rule, since several bits can be set at once and the first match
// wins. 0x0142 has both the currency and the separator bit and is Currency; 0x0040 alone is
// Separators; 0x8200 is DateTime, but 0x8000 is Time. A word with none of the tested bits is
// Fixed.
Class FormatClass(uint16_t w) {
  int h = w >> 8, l = w & 0xFF;
  if (h & 1) return Class::Currency;
  if (l & 0x80) return Class::Percent;
  if (h & 2) return (h & 0x80) ? Class::DateTime : Class::Date;
  if (h & 0x80) return Class::Time;
  if (l & 0x20) return Class::Exponential;
  if (l & 0x40) return Class::Separators;
  if (h & 0x30) return Class::Line;
  if (l & 0x10) return Class::General;
  return Class::Fixed;
}

bool IsLine(uint16_t w) { return FormatClass(w) == Class::Line; }
// Bits 12 and 13, the pair that makes a word a Line in FormatClass, also choose the character:
// 0x1000 gives '-', 0x2000 '=', 0x3000 '_'.
char LineChar(uint16_t w) {
  switch ((w >> 12) & 3) {
    case 2: return '=';
    case 3: return '_';
    default: return '-';
  }
}
// Bits 10 and 11 hold the alignment, but numbered differently from the cell's: 3 becomes 1, the
// value numbers get in PutNumberOrText, 2 stays 2, and 0 and 1 both become 0.
uint16_t TextAlignment(uint16_t w) {
  switch ((w >> 10) & 3) {
    case 2: return 2;
    case 3: return 1;
    default: return 0;
  }
}

void PutLine(RDPPLPROC* p, uint16_t w) {
  char c = LineChar(w);
  SheetPutText(&p->frame, 3, 0, &c, 1);
}

void ApplySettings(RDPPLPROC* p, int form, int separator, int seconds, int letters) {
  struct Row {
    BYTE flags, dateTime;
    uint16_t order, timeOrder;
  };
  // This row serves form 1 and each value without a case, including the 0 that the open passes
  // before it has met a settings record.
  Row r{0x41, 0x21, 0x688, 0x4000};
  switch (form) {
    case 2: r = {0x41, 0x21, 0x650, 0x4000}; break;
    case 3: r = {0x41, 0x21, 0x2D0, 0x4000}; break;
    case 4: r = {0x41, 0x20, 0x88, 0x3000}; break;
    case 5: r = {0x41, 0x20, 0x50, 0x3000}; break;
    case 6: r = {0x41, 1, 0x408, 0x3000}; break;
    case 7: r = {0xC1, 0x20, 0x688, 0x4000}; break;
    case 8: r = {0xC1, 0x20, 0x650, 0x4000}; break;
    case 9: r = {0xC1, 0x20, 0x2D0, 0x4000}; break;
    case 10: r = {0xC1, 0, 0x408, 0x3000}; break;
    default: break;
  }
  // The separator bit: "/" unless the settings ask for "-".
  if (separator == 2) r.flags = static_cast<BYTE>((r.flags & ~0x0F) | 0x02);
  // The flags go into the high byte, so the initial row gives 0x4100, or 0x4200 with separator 2.
  p->dateFlags = static_cast<uint16_t>(r.flags << 8);
  p->dateTime = r.dateTime;
  p->dateOrder = r.order;
  p->timeOrder = r.timeOrder;
  // The base is 2, or 4 when seconds is 2; letters equal to 2 adds 16 to either, giving 18 or 20.
  p->timeFlags = seconds == 2 ? 4 : 2;
  if (letters == 2) p->timeFlags = seconds == 2 ? 20 : 18;
}

// The low four bits are the number of decimals and bit 14 sets the paren flag. 0x4002 therefore
// becomes CHDT_FIXED with paren 1 and 2 decimals. General passes 0 decimals whatever the word
// says.
void DisplayFields(const RDPPLPROC* p, uint16_t w, CHCELL* cell) {
  uint16_t d = w & 15;
  uint16_t paren = (w & 0x4000) ? 1 : 0;
  switch (FormatClass(w)) {
    case Class::Fixed: SheetSetFlags(cell, CHDT_FIXED, paren, 0, d); break;
    case Class::Exponential: SheetSetFlags(cell, CHDT_EXPONENTIAL, paren, 0, d); break;
    case Class::Currency: SheetSetFlags(cell, CHDT_CURRENCY, paren | 8, 0, d); break;
    case Class::Percent: SheetSetFlags(cell, CHDT_PERCENT, paren, 0, d); break;
    case Class::Separators: SheetSetFlags(cell, CHDT_FIXED, paren | 8, 0, d); break;
    case Class::General: SheetSetFlags(cell, CHDT_GENERAL, paren, 0, 0); break;
    case Class::Date: SheetSetFlags(cell, CHDT_DATE, p->dateFlags, p->dateTime, p->dateOrder); break;
    case Class::DateTime:
      SheetSetFlags(cell, CHDT_DATETIME, p->dateFlags, p->dateTime | p->timeFlags, p->dateOrder | p->timeOrder);
      break;
    case Class::Time: SheetSetFlags(cell, CHDT_TIME, 0, p->timeFlags, 0x1000); break;
    // Not reached from PutNumberOrText, which draws a line format before it builds a number cell.
    case Class::Line: break;
  }
}

// ---- Open and sheet setup -------------------------------------------------------------------

void ResetChains(RDPPLPROC* p) {
  // Puts each cursor back at its chain's start with row 0. Only the cached place is lost; the
  // starts themselves stay.
  for (PPLCHAIN& c : p->chain) c = {c.first, c.first, 0};
  p->rowTitles = {p->firstRowTitle, p->firstRowTitle, 0};
}

// Widths, formats, descriptors, extent and chain starts of sheet s.
void SetupSheet(RDPPLPROC* p, int s) {
  // Full buffers suit the two long forward scans below. The block size drops to 32 at the end,
  // because the lookups that follow jump between columns. The stream is left wherever the scan
  // stopped, so a caller that needs its position must save it.
  p->rec.blockSize = RECBUFSIZE;
  // A column format of 0 means the column has none; PutPosition then tries the row's format and
  // the default.
  std::memset(p->columnFormat, 0, sizeof p->columnFormat);
  std::memset(p->widths, p->defaultWidth, sizeof p->widths);
  for (int i = 0; i < 256; ++i) p->descriptor[i] = -1, p->chain[i].first = -1;
  p->sheetLastColumn = 0;
  // Row titles belong to sheet 0 only, so only there can they add rows beyond the last cell.
  p->sheetLastRow = s == 0 ? p->titleLastRow : 0;
  if (p->firstDescriptor >= 0) {
    SeekTo(p, p->firstDescriptor);
    for (;;) {
      Header h = ReadHeader(p);
      // Descriptors stand in one run in which type 15 records may be mixed; any other type ends
      // it.
      if (h.type != kDescriptor && h.type != 15) break;
      if (h.type == kDescriptor && h.length >= 38) {
        int c = Byte(p), sheet = Byte(p);
        uint16_t format = Word(p);
        Skip(p, 8);
        int a = Byte(p);
        Skip(p, 3);
        int b = Byte(p);
        if (sheet == s && c >= 0) {
          p->sheetLastColumn = std::max(p->sheetLastColumn, c);
          p->columnFormat[c] = format;
          // The widest of the descriptor's two widths and the default counts: 4 and 12 with a
          // default of 6 give 12. A -1 read at the end of the data loses to the default.
          p->widths[c] = static_cast<BYTE>(std::max({a, b, int(p->defaultWidth)}));
          // With several descriptors for one column the first supplies the title, while format and
          // width come from the last.
          if (p->descriptor[c] < 0) p->descriptor[c] = h.start;
        }
        // 17 bytes of the body have been read: 1 + 1 + 2 + 8 + 1 + 3 + 1.
        Skip(p, h.length - 17);
      } else {
        Skip(p, h.length);
      }
    }
  }
  if (s == 0) p->widths[0] = p->rowTitleWidth;
  SeekTo(p, p->dataStart);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1 || h.type < 4) break;
    if (IsCellRecord(h.type) && h.length >= 4) {
      int32_t r = Word(p);
      int c = Byte(p), sheet = Byte(p);
      if (sheet == s && c >= 0) {
        // Format records count as well, so a place that has a format but no cell still lies inside
        // the sheet's extent.
        p->sheetLastColumn = std::max(p->sheetLastColumn, c);
        p->sheetLastRow = std::max(p->sheetLastRow, r);
        // Only the column's first record is kept. The cells are stored column by column, so LookUp
        // can walk on from here until the column changes.
        if (p->chain[c].first < 0) p->chain[c].first = h.start;
      }
      Skip(p, h.length - 4);
    } else {
      Skip(p, h.length);
    }
  }
  if (s == 0) p->chain[0].first = -1;  // column 0 of sheet 0 holds the row titles
  // Must come after the scan, since it copies the chain starts found there into the cursors.
  ResetChains(p);
  p->loadedSheet = s;
  p->rec.blockSize = 32;
}

int16_t PplStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDPPLPROC* p = VwProc<RDPPLPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Clears the reader's own state only; the frame behind it belongs to the caller's side and is
  // left as it is.
  std::memset(p, 0, offsetof(RDPPLPROC, frame));
  p->rec.handle = static_cast<int16_t>(file);
  p->rec.blockSize = RECBUFSIZE;
  p->rowTitleWidth = p->defaultWidth = 6;
  p->defaultFormat = 64;
  p->dataStart = p->firstRowTitle = p->firstDescriptor = -1;
  p->loadedSheet = -1;
  // Row 0 is a real row, so the cleared value would pass for a cached title; -1 matches no row.
  p->titleRow = -1;
  ApplySettings(p, 0, 0, 0, 0);
  Header h = ReadHeader(p);
  // The file is accepted only if it begins with a type 6 record of exactly 12 bytes.
  if (h.type != kFirst || h.length != 12) return VWERR_BADFILE;
  Skip(p, h.length);
  bool rows = false;
  for (;;) {
    h = ReadHeader(p);
    if (IsEnd(h.type) || IsCellRecord(h.type)) break;
    if (h.type == kDefaults && h.length == 6) {
      p->defaultFormat = Word(p);
      p->defaultWidth = static_cast<BYTE>(std::clamp(Byte(p), 3, 100));
    } else if (h.type == kRowTitle && h.length >= 7) {
      if (p->firstRowTitle < 0) p->firstRowTitle = h.start;
      int32_t r = Word(p);
      Word(p);
      int indent = Word(p);
      ReadChars(p, h.length - 6, 250, p->text);
      p->highRow = std::max(p->highRow, r);
      p->titleLastRow = std::max(p->titleLastRow, r);
      rows = rows || r > 0;
      // Indent plus title plus one, held at 35 and never shrinking: indent 2 with an 11-character
      // title gives 14, and indent 30 with the same title gives 35.
      p->rowTitleWidth = static_cast<BYTE>(
          std::max<int>(p->rowTitleWidth, std::min<int>(35, indent + static_cast<int>(std::strlen(p->text)) + 1)));
    } else if (h.type == kDescriptor && h.length >= 38) {
      if (p->firstDescriptor < 0) p->firstDescriptor = h.start;
      int c = Byte(p), s = Byte(p);
      // A sheet that has descriptors but no cells still counts, and highSheet decides how many
      // sections are read.
      p->highSheet = std::max(p->highSheet, s);
      p->highColumn = std::max(p->highColumn, c);
    } else if (h.type == kCheck) {
      if (h.length != 6) return VWERR_BADFILE;
      int16_t a = static_cast<int16_t>(Word(p)), b = static_cast<int16_t>(Word(p));
      if (a < 0 || b < 0) return VWERR_BADFILE;
    } else if (h.type == kWorksheetTitle && h.length >= 35) {
      Skip(p, 32);
      ReadChars(p, std::min<int32_t>(h.length - 32, 36), 35, p->title);
    }
    // Goes to the next header from wherever the branch above stopped: 4 header bytes plus the
    // body, less what has been read.
    Skip(p, h.start + 4 + h.length - Tell(p));
  }
  p->dataStart = h.start;
  p->spot.pos = h.start;
  // With no cells and no title below row 0, the first sheet's last row is 0. Starting at row 1
  // leaves the read loop nothing to do, so the sheet ends at once instead of showing its title
  // row.
  if (IsEnd(h.type) && !rows) p->startRow = 1;
  if (IsCellRecord(h.type)) {
    SeekTo(p, h.start);
    // This pass covers the cells of all sheets to get the file's highest row, column and sheet;
    // SetupSheet later finds the extent of a single sheet.
    for (;;) {
      Header c = ReadHeader(p);
      if (c.type == -1 || c.type < 4) break;
      if (IsCellRecord(c.type) && c.length >= 4) {
        int32_t r = Word(p);
        int col = Byte(p), s = Byte(p);
        p->highRow = std::max(p->highRow, r);
        p->highColumn = std::max(p->highColumn, col);
        p->highSheet = std::max(p->highSheet, s);
        Skip(p, c.length - 4);
      } else {
        Skip(p, c.length);
      }
    }
  }
  SeekTo(p, p->dataStart);
  // The settings are searched for from the first cell record on, past the type 2 record where the
  // cell scans stop. If there are several of the right length, the last one applies.
  for (;;) {
    Header s = ReadHeader(p);
    if (IsEnd(s.type)) break;
    if (s.type == kSettings && s.length == 28) {
      BYTE b[28];
      for (BYTE& x : b) x = static_cast<BYTE>(Byte(p));
      ApplySettings(p, b[16], b[18], b[24], b[26]);
    } else {
      Skip(p, s.length);
    }
  }
  p->spot.row = p->startRow;
  SetupSheet(p, 0);
  SeekTo(p, p->dataStart);
  if (info) {
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  return VWERR_OK;
}

// ---- Section --------------------------------------------------------------------------------

int16_t PplStreamSection(HFILE file, HPROC proc) {
  RDPPLPROC* p = VwProc<RDPPLPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->rec.handle = static_cast<int16_t>(file);
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  VwSortn<SORTN_SETDATEBASE>(f, SHEET_DATEBASE1900, uint16_t(SODATE_1900LEAP));
  if (p->spot.sheet != p->loadedSheet) {
    // SetupSheet moves the stream, so the position is put back for the read that follows.
    int32_t back = Tell(p);
    SetupSheet(p, p->spot.sheet);
    SeekTo(p, back);
  }
  VwSortn<SORTN_STARTCELLINFO>(f);
  int32_t last = std::clamp<int32_t>(p->sheetLastColumn, 0, SHEET_MAXCOL);
  for (int c = 0; c <= last; ++c) {
    char heading[8];
    std::snprintf(heading, sizeof heading, "C%d", c);
    SheetPutColumn(f, c, p->widths[c], heading);
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  return 0;
}

// ---- Cells ----------------------------------------------------------------------------------

// What a column's chain holds at a row: its format record and its cell record (a number of 0
// gives way to a text record for the same place after it).
struct Found {
  // The flag is separate from the word because 0 is a valid cell format (Fixed, no decimals),
  // unlike a column or row format of 0.
  bool format = false, cell = false;
  uint16_t formatWord = 0;
  int32_t cellPos = -1;
};

Found LookUp(RDPPLPROC* p, int c, int32_t r) {
  Found out;
  PPLCHAIN& ch = p->chain[c];
  if (ch.first < 0) return out;
  // The records before the cursor all have rows below cursorRow, so the walk may go on from there
  // for any r from cursorRow up. After a lookup of row 5 has passed rows up to 4, asking for row 3
  // has to start again at the chain's first record.
  if (r < ch.cursorRow) ch = {ch.first, ch.first, 0};
  SeekTo(p, ch.cursor);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1 || (h.type != -1 && h.type < 4) || h.type == kSettings) return out;
    if (!IsCellRecord(h.type) || h.length < 4) {
      Skip(p, h.length);
      continue;
    }
    int32_t row = Word(p);
    int col = Byte(p), sheet = Byte(p);
    // Rows ascend within a column, so a higher row means that r has no cell. The cursor has not
    // passed this record, and a later lookup meets it again.
    if (col != c || sheet != p->spot.sheet || row > r) return out;
    if (row < r) {
      Skip(p, h.length - 4);
      ch.cursor = Tell(p);
      // Taking the larger value keeps cursorRow from falling if a row is out of order.
      ch.cursorRow = row + 1 > ch.cursorRow ? row + 1 : ch.cursorRow;
      continue;
    }
    if (h.type == kCellFormat) {
      // Being right before its cell, the format is noted and the walk goes on to the record for
      // the same place.
      if (h.length == 7) out.format = true, out.formatWord = Word(p);
      Skip(p, h.start + 4 + h.length - Tell(p));
      continue;
    }
    // A number of 0 is not shown from its record: a text for the same place may follow.
    if (h.type != kText && !out.cell) {
      Word(p);
      BYTE v[8];
      for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
      // Tests the 11 exponent bits of the little-endian double, so 0, -0 and values too small for
      // a normal exponent count as zero. For 1.0 the bytes 0x3F and 0xF0 give 0x3FF, which is not
      // zero. If no text follows, the place is treated as having no cell.
      bool zero = ((v[7] & 0x7F) << 4 | v[6] >> 4) == 0;
      if (zero) {
        Skip(p, h.start + 4 + h.length - Tell(p));
        continue;
      }
    }
    out.cell = true;
    out.cellPos = h.start;
    return out;
  }
}

// The row title record of row r of sheet 0 (its position), or -1; its row format in *format.
int32_t FindRowTitle(RDPPLPROC* p, int32_t r, uint16_t* format) {
  *format = 0;
  PPLCHAIN& ch = p->rowTitles;
  if (ch.first < 0) return -1;
  if (r < ch.cursorRow) ch = {ch.first, ch.first, 0};
  SeekTo(p, ch.cursor);
  for (;;) {
    Header h = ReadHeader(p);
    // Types above 11 end the part of the file that holds row titles; lower types among them are
    // skipped.
    if (h.type == -1 || h.type > 11) return -1;
    if (h.type != kRowTitle || h.length < 7) {
      Skip(p, h.length);
      continue;
    }
    int32_t row = Word(p);
    uint16_t f = Word(p);
    if (row > r) return -1;
    if (row == r) {
      *format = f;
      // Returns without moving the cursor, so the same title can be found again.
      return h.start;
    }
    Skip(p, h.length - 4);
    ch.cursor = Tell(p);
    ch.cursorRow = std::max(ch.cursorRow, row + 1);
  }
}

// The same, once per row: every place of a row asks for its format.
int32_t RowTitle(RDPPLPROC* p, int32_t r, uint16_t* format) {
  if (p->titleRow != r) {
    p->titlePos = FindRowTitle(p, r, &p->titleFormat);
    p->titleRow = r;
  }
  *format = p->titleFormat;
  return p->titlePos;
}

void PutNumberOrText(RDPPLPROC* p, int32_t pos, uint16_t w) {
  SeekTo(p, pos);
  Header h = ReadHeader(p);
  // Passes row, column and sheet, then one more word; the text or the 8-byte number starts 6 bytes
  // into the body.
  Skip(p, 4);
  Word(p);
  if (h.type == kText) {
    int n = ReadChars(p, h.length - 6, 250, p->text);
    if (n == 0) {
      SheetPutEmpty(&p->frame);
      return;
    }
    SheetPutText(&p->frame, TextAlignment(w), 0, p->text, static_cast<uint16_t>(n));
    return;
  }
  BYTE v[8];
  for (BYTE& b : v) b = static_cast<BYTE>(Byte(p));
  // A line format hides an ordinary number but not text, which was handled above. A value with a
  // nonzero SheetDoubleKind goes on to become an error cell.
  if (IsLine(w) && !SheetDoubleKind(v)) {
    PutLine(p, w);
    return;
  }
  CHCELL cell = SheetCell(CHST_DOUBLE);
  cell.alignment = 1;
  if (SheetDoubleKind(v)) {
    cell.storage = CHST_ERROR;
  } else {
    SheetSetDouble(&cell, v);
    DisplayFields(p, w, &cell);
  }
  VwSortn<SORTN_PUTDATACELL>(&p->frame, static_cast<const CHCELL*>(&cell));
}

void PutColumnTitle(RDPPLPROC* p, int c) {
  // The caller has checked that the column has a descriptor, and SetupSheet kept only those of 38
  // bytes or more, so the fixed fields below are present.
  int32_t pos = p->descriptor[c];
  SeekTo(p, pos);
  Header h = ReadHeader(p);
  Skip(p, 32);
  int kind = Byte(p);
  int n = 0;
  if (kind == 1) {
    int owner = Byte(p);
    Byte(p);
    Byte(p);
    Byte(p);
    // A kind 1 title names the column that shows it; under any other column the place stays empty.
    // Its text starts after 32 + 1 + 4 = 37 bytes, that of other kinds after 33.
    if (owner == c) n = ReadChars(p, h.length - 37, 101, p->text);
  } else if (kind != 2) {
    n = ReadChars(p, h.length - 33, 101, p->text);
  }
  if (n == 0) {
    SheetPutEmpty(&p->frame);
    return;
  }
  SheetPutText(&p->frame, TextAlignment(p->columnFormat[c]), 0, p->text, static_cast<uint16_t>(n));
}

void PutRowTitle(RDPPLPROC* p, int32_t pos, uint16_t format) {
  SeekTo(p, pos);
  Header h = ReadHeader(p);
  Skip(p, 4);
  int indent = Word(p);
  int n = 0;
  // An indent of 35 or more is ignored altogether rather than cut.
  if (indent < 35)
    for (; n < indent; ++n) p->text[n] = ' ';
  char title[256];
  int t = ReadChars(p, h.length - 6, 250, title);
  if (t == 0 && IsLine(format)) {
    PutLine(p, format);
    return;
  }
  // Indent and title together stop at 36 characters: an indent of 10 leaves room for 26 of the
  // title.
  for (int i = 0; i < t && n < 36; ++i) p->text[n++] = title[i];
  if (t == 0) {
    SheetPutEmpty(&p->frame);
    return;
  }
  SheetPutText(&p->frame, 0, 0, p->text, static_cast<uint16_t>(n));
}

void PutPosition(RDPPLPROC* p, int32_t r, int c) {
  int s = p->spot.sheet;
  if (s == 0 && c == 0) {
    if (r == 0) {
      int n = static_cast<int>(std::strlen(p->title));
      if (n) SheetPutText(&p->frame, 0, 0, p->title, static_cast<uint16_t>(n));
      else SheetPutEmpty(&p->frame);
      return;
    }
    uint16_t format;
    int32_t pos = RowTitle(p, r, &format);
    if (pos < 0) SheetPutEmpty(&p->frame);
    else PutRowTitle(p, pos, format);
    return;
  }
  // In row 0 a column without a descriptor falls through to the ordinary cell lookup.
  if (r == 0 && p->descriptor[c] >= 0) {
    PutColumnTitle(p, c);
    return;
  }
  uint16_t rowFormat = 0;
  // Row formats apply to sheet 0 only, below the title row.
  bool rowTitle = s == 0 && r > 0 && RowTitle(p, r, &rowFormat) >= 0;
  Found f = LookUp(p, c, r);
  // The nearest format wins: cell, column, row, default. With a column format of 0x0002 and a row
  // format of 0x2000, a number in that row shows with 2 decimals, while a place without a cell
  // still gets the row's '=' line below.
  uint16_t w = f.format                ? f.formatWord
               : p->columnFormat[c]    ? p->columnFormat[c]
               : rowTitle && rowFormat ? rowFormat
                                       : p->defaultFormat;
  if (f.cell) {
    PutNumberOrText(p, f.cellPos, w);
    return;
  }
  // A line row draws its line across every place without a cell of its own.
  if (rowTitle && IsLine(rowFormat) && !f.format) {
    PutLine(p, rowFormat);
  } else if (IsLine(w)) {
    PutLine(p, w);
  } else {
    SheetPutEmpty(&p->frame);
  }
}

int16_t PplStreamRead(HFILE file, HPROC proc) {
  RDPPLPROC* p = VwProc<RDPPLPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->rec.handle = static_cast<int16_t>(file);
  int first, last;
  SheetBand(f, &first, &last);
  // A restored spot can name another sheet than the one loaded, so the read checks this as the
  // section call does.
  if (p->spot.sheet != p->loadedSheet) SetupSheet(p, p->spot.sheet);
  int16_t endBreak = p->spot.sheet < p->highSheet ? SOBREAK_SECTION : SOBREAK_EOF;
  if (last < first) {
    VwSortn<SORTN_PUTBREAK>(f, endBreak, int32_t(0));
    return 0;
  }
  // The lookups move the stream freely, so it is put back here on leaving the loop. Where the read
  // stands is told by the spot's sheet and row alone.
  int32_t back = p->spot.pos;
  while (p->spot.row <= p->sheetLastRow) {
    int32_t r = p->spot.row;
    for (int c = first; c <= last; ++c) {
      PutPosition(p, r, c);
      // The row advances before its last cell break, so a read stopped at that break resumes with
      // the next row instead of repeating this one.
      if (c == last) ++p->spot.row;
      // The spot keeps no column: a read ended inside a row starts that row again.
      if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) {
        SeekTo(p, back);
        return 0;
      }
    }
    if (p->spot.row == 0) break;  // a 16-bit row went round
  }
  SeekTo(p, back);
  if (endBreak == SOBREAK_SECTION) {
    // The spot moves to the next sheet before the break is put, so that it already names the
    // section to come.
    ++p->spot.sheet;
    p->spot.row = 0;
  }
  VwSortn<SORTN_PUTBREAK>(f, endBreak, int32_t(0));
  return 0;
}

int16_t PplStreamTell(HFILE file, HPROC proc) {
  RDPPLPROC* p = VwProc<RDPPLPROC>(proc);
  if (p) RecStreamTell(file, &p->rec, &p->spot);
  return 0;
}

int16_t PplStreamSeek(HFILE file, HPROC proc) {
  RDPPLPROC* p = VwProc<RDPPLPROC>(proc);
  // Unlike the other routines, which return 0 without an instance, a seek reports the failure with
  // -1.
  if (!p) return -1;
  return RecStreamSeek(file, &p->rec, &p->frame, &p->spot);
}

}  // namespace

// dynamicSize ends at the frame, the same span that the open clears.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDPPL_SAVESIZE,
    .dynamicSize = offsetof(RDPPLPROC, frame),
    .procSize = sizeof(RDPPLPROC),
    .staticSize = 0,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = PplStreamOpen,
    .streamSection = PplStreamSection,
    .streamRead = PplStreamRead,
    .streamTell = PplStreamTell,
    .streamSeek = PplStreamSeek,
};
