// Enable spreadsheets: a header, then {type, length, body} records in row order with numbers
// as decimal digits. A read steps through every position of every row in file order, sending
// only those in the band; a record of the next sheet at the start of a row ends the section.
#include "rdens.h"

#include <algorithm>
#include <cstring>

#include "sheet.h"

namespace {

// Reads a spreadsheet as a run of typed records and hands a column band of it to the chunker. Open
// checks the version, scans the records for widths and defaults and goes back to the first one, so
// it must come before section and read. A read repeats single steps over the row, column and sheet
// held in spot. Each step either consumes a cell record or leaves a later one in place and sends
// an empty cell, while positions outside the band are passed without output.
const VWFORMATENTRY kFormats[] = {
    {FIID_ENABLESS, VWKIND_SHEET, "Enable SpreadSheet"},
};

constexpr int kBlank = 1, kLabel = 2, kNumber = 3, kWidths = 9, kDefaults = 10, kEnd = 14;
constexpr int kSheets = 18;
// Serial day 0 is 1 January 1900, with the 1900 leap day counted.
constexpr int32_t kDateBase = 2415021L;
constexpr BYTE kBold = 1, kItalic = 2, kUnderline = 4;

using Header = SheetRecordHeader;

VXBUFFER* Vx(RDENSPROC* p) { return &p->frame.stream; }
int Byte(RDENSPROC* p) { return VxGetByte(Vx(p)); }
uint16_t Word(RDENSPROC* p) { return READWORDLE(Vx(p)); }
int32_t Tell(RDENSPROC* p) { return VXTELL(Vx(p)); }
void SeekTo(RDENSPROC* p, int32_t pos) { VXSEEK(Vx(p), pos, 0); }
void Skip(RDENSPROC* p, int32_t n) {
  if (n > 0) VXSEEK(Vx(p), n, 1);
}

Header ReadHeader(RDENSPROC* p) { return SheetReadHeaderFrom(Tell(p), [p] { return Byte(p); }); }

// Types 4, 5 and 8 have no constant of their own; Step handles them as formulas with a result.
bool IsCell(int32_t t) { return (t >= kBlank && t <= 5) || t == 8; }
bool NewLayout(const RDENSPROC* p) { return p->spot.version >= 0x32; }

int DefaultType(const RDENSPROC* p) { return p->spot.defaults & 0x0F; }
int DefaultLabelAlign(const RDENSPROC* p) { return p->spot.defaults & 0x30; }
// The defaults byte packs three settings: the type in bits 0 to 3, label alignment in bits 4 and
// 5, number alignment in bits 6 and 7. Number alignment codes therefore come in two scales, 0x10
// to 0x30 from a cell and 0x40 to 0xC0 from here.
int DefaultNumberAlign(const RDENSPROC* p) { return p->spot.defaults & 0xC0; }

// Record 10's body after its header: widths (at open only) and the defaults.
void ReadDefaults(RDENSPROC* p, const Header& h, bool widths) {
  // Bytes before the two wanted ones: 9 for version 0x30 (48 - 39), 10 for 0x31 and 18 for the
  // others.
  int k = (p->spot.version == 0x30 || p->spot.version == 0x31) ? p->spot.version - 39 : 18;
  int32_t used = 0;
  if (h.length >= k + 2) {
    Skip(p, k);
    // The declarators run from left to right, so the width byte is read before the format byte.
    int w = Byte(p), format = Byte(p);
    used = k + 2;
    if (w >= 0 && format >= 0) {
      // Overwrites the width of each column in use, so a widths record counts only if it comes
      // after this one.
      if (widths) std::memset(p->widths + 1, w, p->spot.lastColumn);
      p->spot.defaults = static_cast<uint16_t>(format | ENS_DEFAULTS_SET);
    }
  }
  // Passes what is left of the body, so the stream stands at the next header even when the record
  // was too short to use.
  Skip(p, h.length - used);
}

// Column headings past ZZ go on with three letters.
void Heading(int column, char* out) {
  if (column < 26 * 27) {
    SheetColumnLetters(column, out);
    return;
  }
  // Counts on from the 702 headings of one and two letters: column 702 gives 0 and "AAA", column
  // 728 gives 26 and "ABA".
  int n = column - 26 * 27;
  out[0] = static_cast<char>('A' + n / 676);
  out[1] = static_cast<char>('A' + n / 26 % 26);
  out[2] = static_cast<char>('A' + n % 26);
  out[3] = 0;
}

// ---- Open -----------------------------------------------------------------------------------

int16_t EnsStreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDENSPROC* p = VwProc<RDENSPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // Clears only the part in front of frame; the stream inside frame is left as it is.
  std::memset(p, 0, offsetof(RDENSPROC, frame));
  // 0 could be a real position, so -1 marks that no header is remembered.
  p->aheadStart = -1;
  Vx(p)->handle = static_cast<int16_t>(file);
  SeekTo(p, 3);
  uint16_t first = Word(p);
  int version = Byte(p);
  if (version != 0x30 && version != 0x31 && version != 0x32 && version != 0x50 && version != 0xB2)
    return VWERR_VERSION;
  p->spot.version = static_cast<uint16_t>(version);
  SeekTo(p, 29);
  Word(p);
  // The limit also bounds the index into widths, both in ReadDefaults and in EnsStreamSection.
  p->spot.lastColumn = static_cast<uint16_t>(std::min(Word(p) & 0x7FF, ENS_MAXCOLUMNS));
  Word(p);
  std::memset(p->widths, 9, sizeof p->widths);
  SeekTo(p, first);
  // The scan ends at the end record, or where the records run out.
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1 || h.type == kEnd) break;
    if (h.type == kWidths) {
      for (int j = 1; j <= h.length; ++j) {
        int w = Byte(p);
        if (w < 0) break;
        // Widths out of range keep the value they had, but their bytes are still read so that the
        // next header is found.
        if (j <= ENS_MAXCOLUMNS && w >= 1 && w <= 76) p->widths[j] = static_cast<BYTE>(w);
      }
    } else if (h.type == kDefaults) {
      ReadDefaults(p, h, true);
    } else {
      Skip(p, h.length);
    }
  }
  // The scan left the stream at the end of the records; reading starts again from the first one.
  SeekTo(p, first);
  p->spot.pos = first;
  p->spot.row = 1;
  p->spot.column = 0;
  p->spot.sheet = 0;
  if (info) {
    info->kind = VWKIND_SHEET;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  return VWERR_OK;
}

// ---- Section --------------------------------------------------------------------------------

int16_t EnsStreamSection(HFILE, HPROC proc) {
  RDENSPROC* p = VwProc<RDENSPROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  VwSortn<SORTN_STARTCELLINFO>(f);
  for (int c = 1; c <= p->spot.lastColumn; ++c) {
    char heading[8];
    Heading(c - 1, heading);
    // The chunker counts columns from 0, while widths is indexed from 1.
    SheetPutColumn(f, c - 1, p->widths[c], heading);
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  VwSortn<SORTN_SETDATEBASE>(f, kDateBase, uint16_t(SODATE_1900LEAP));
  return 0;
}

// ---- Read -----------------------------------------------------------------------------------

struct Band {
  int first, last;
  // column counts from 1 as in spot, the band from 0: a band of 0 to 3 holds columns 1 to 4.
  bool Holds(int column) const { return column - 1 >= first && column - 1 <= last; }
};

void PutEmpty(RDENSPROC* p, bool send) {
  if (send) SheetPutEmpty(&p->frame);
}

// n bytes of text: a leading 0xF8 brings an attribute byte.
void PutText(RDENSPROC* p, int n, uint16_t alignment, bool send) {
  uint16_t attributes = 0;
  if (n >= 2) {
    int c = Byte(p);
    if (c == 0xF8) {
      int a = Byte(p);
      n -= 2;
      if (a & 4) attributes |= kBold;
      if (a & 8) attributes |= kItalic;
      if (a & 0x40) attributes |= kUnderline;
    } else if (c >= 0) {
      // The byte was text and not the attribute mark, so it goes back to be read as the first
      // character.
      VxUngetByte(Vx(p));
    }
  }
  // Callers take n from a single byte, so at most 255 characters arrive.
  char text[256];
  int len = 0;
  for (int i = 0; i < n; ++i) {
    int c = Byte(p);
    if (c < 0) break;
    text[len++] = static_cast<char>(c);
  }
  if (send) SheetPutText(&p->frame, alignment, attributes, text, static_cast<uint16_t>(len));
}

uint16_t TextAlignment(int code) {
  if (code == 0x20 || code == 0x80) return 1;
  if (code == 0x30 || code == 0xC0) return 2;
  return 0;
}

void DateFields(int d, CHCELL* cell) {
  struct Row {
    uint16_t flags, dateTime, order;
  };
  Row r{0xC100, 0x20, 0x688};
  switch (d) {
    case 1: r = {0x2200, 0x21, 0x650}; break;
    case 2: r = {0x2200, 0x20, 0x50}; break;
    case 3: r = {0x2100, 1, 0x610}; break;
    case 4: r = {0x4100, 0x21, 0x2D0}; break;
    case 5: r = {0, 0x21, 0x280}; break;
    case 6: r = {0xC100, 0x20, 0x2D0}; break;
    case 8:
    case 15: r = {0x9800, 0x20, 0x688}; break;
    case 9: r = {0x9800, 0x20, 0x650}; break;
    case 10: r = {0x4100, 0x21, 0x650}; break;
    case 11:
    case 14: r = {0x4100, 0x21, 0x688}; break;
    case 12: r = {0xC100, 0x20, 0x650}; break;
    case 13: r = {0x4100, 1, 0x408}; break;
    default: break;
  }
  SheetSetFlags(cell, CHDT_DATE, r.flags, r.dateTime, r.order);
}

// n value bytes into a decimal data cell of the given type, kind byte d and alignment code.
void PutNumber(RDENSPROC* p, int n, int type, int d, int alignCode, bool send) {
  BYTE v[8] = {};
  for (int i = 0; i < n; ++i) {
    int c = Byte(p);
    if (c < 0) break;
    // Bytes past the eighth are read but dropped, since the cell's value takes only eight.
    if (i < 8) v[i] = static_cast<BYTE>(c);
  }
  if (!send) return;
  CHCELL cell = SheetCell(CHST_BCD);
  std::memcpy(cell.value, v, 8);
  int g = v[0];
  // Used by type 8 alone, which takes its number from the first value byte and not from d: 60
  // gives 5 and 50 gives 7. The result is never below 1.
  uint16_t fromValue = static_cast<uint16_t>(g - 55 >= 1 ? g - 55 : 57 - g);
  uint16_t dd = static_cast<uint16_t>(d);
  switch (type) {
    case 1: SheetSetFlags(&cell, CHDT_EXPONENTIAL, 0, 0, dd); break;
    case 2: DateFields(d, &cell); break;
    case 4:
    case 12: SheetSetFlags(&cell, CHDT_FIXED, 0, 0, dd); break;
    case 6: SheetSetFlags(&cell, CHDT_CURRENCY, 8, 0, dd); break;
    case 7: SheetSetFlags(&cell, CHDT_FIXED, 8, 0, dd); break;
    case 8: SheetSetFlags(&cell, CHDT_GENERAL, 0, 0, fromValue); break;
    case 10: SheetSetFlags(&cell, CHDT_TIME, 0, d == 2 || d == 4 ? 12 : 4, 0x1000); break;
    case 26: SheetSetFlags(&cell, CHDT_GENERAL, 0, 0, dd); break;
    default: SheetSetFlags(&cell, CHDT_PERCENT, 0, 0, dd); break;
  }
  if (alignCode == 0x10 || alignCode == 0x40) cell.alignment = 0;
  else if (alignCode == 0x20 || alignCode == 0x80) cell.alignment = 1;
  else cell.alignment = 2;
  VwSortn<SORTN_PUTDATACELL>(&p->frame, static_cast<const CHCELL*>(&cell));
}

// The type and alignment code of a number or formula cell's format byte.
void SplitFormat(const RDENSPROC* p, int format, bool formula, int* type, int* alignCode) {
  *type = format & 0x0F;
  if (*type == 0) *type = formula ? 4 : DefaultType(p);
  // 26 lies outside the four bits a file can give, so it can only mean that neither the cell nor
  // the defaults name a type. Formulas never get here, as they fall back to 4.
  if (*type == 0) *type = 26;
  int a = format & 0xF0;
  *alignCode = (a == 0x10 || a == 0x20 || a == 0x30) ? a : DefaultNumberAlign(p);
}

// One position: 0 go on, 1 the read ends.
int16_t Step(RDENSPROC* p, Band band) {
  RDENSSPOT& s = p->spot;
  ++s.column;
  bool send = band.Holds(s.column);
  for (;;) {
    // The remembered header counts only while the stream stands exactly at its start; after any
    // other move it is read afresh.
    bool ahead = p->aheadStart >= 0 && Tell(p) == p->aheadStart;
    Header h{};
    uint16_t cw = 0;
    int32_t r = 0;
    if (ahead) {
      h = Header{p->aheadType, p->aheadLength, p->aheadStart};
      cw = p->aheadColumnWord;
      r = p->aheadRow;
      // Four header bytes, the column word and the row word: the stream ends up where the reading
      // branch would leave it.
      Skip(p, 8);
    } else {
      h = ReadHeader(p);
      if (IsCell(h.type) && h.length >= 4) cw = Word(p), r = Word(p);
    }
    int32_t used = 0;
    if (IsCell(h.type) && h.length >= 4) {
      // The word holds the column in its low 11 bits and the sheet above them: 0x0803 is column 3
      // of sheet 1.
      int32_t c = cw & 0x7FF, sheet = cw >> 11;
      used = 4;
      // A new sheet is taken up only at the start of a row. The record is left unread, so the next
      // read call meets it again at row 1.
      if (sheet > s.sheet && s.column == 1 && s.multiSheet) {
        ++s.sheet;
        s.row = 1;
        s.column = 0;
        s.multiSheet = 0;
        SeekTo(p, h.start);
        VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_SECTION), int32_t(0));
        return 1;
      }
      // The cell lies further on, so this position is empty. With the position at column 2 and the
      // cell at column 5 of the same row, three steps send empty cells before the fourth takes it.
      // A record of the next sheet pads the current row in the same way, whatever its own row.
      if ((r == s.row && c > s.column) || r > s.row || (sheet > s.sheet && s.multiSheet && s.column <= s.lastColumn)) {
        PutEmpty(p, send);
        SeekTo(p, h.start);
        p->aheadStart = h.start;
        p->aheadType = static_cast<uint16_t>(h.type);
        p->aheadLength = h.length;
        p->aheadColumnWord = cw;
        p->aheadRow = static_cast<uint16_t>(r);
        break;
      }
      // The length covers the body without the four header bytes. Seeking to this end afterwards
      // puts the stream at the next record however much of the body was read.
      int32_t end = h.start + 4 + h.length;
      switch (h.type) {
        case kBlank: PutEmpty(p, send); break;
        case kLabel: {
          int align = Byte(p);
          if (align == 0) align = DefaultLabelAlign(p);
          Skip(p, NewLayout(p) ? 5 : 3);
          int n = Byte(p);
          // The stored count is cut to what the record still holds, and a failed read of -1
          // becomes 0.
          PutText(p, std::max(0, std::min<int>(n, end - Tell(p))), TextAlignment(align), send);
          break;
        }
        case kNumber: {
          int format = Byte(p), d = Byte(p);
          Skip(p, NewLayout(p) ? 4 : 2);
          int n = Byte(p), type, alignCode;
          SplitFormat(p, format, false, &type, &alignCode);
          PutNumber(p, std::max(0, std::min<int>(n, end - Tell(p))), type, d, alignCode, send);
          break;
        }
        default: {  // a formula and its result
          int format = Byte(p), d = Byte(p), result = Byte(p);
          Skip(p, NewLayout(p) ? 3 : 1);
          int n = std::max(0, std::min<int>(Byte(p), end - Tell(p)));
          // The low four bits tell the kind of result: 10 is text, everything else goes out as a
          // number.
          if ((result & 0x0F) == 10) {
            PutText(p, n, 0, send);
          } else {
            int type, alignCode;
            SplitFormat(p, format, true, &type, &alignCode);
            PutNumber(p, n, type, d, alignCode, send);
          }
          break;
        }
      }
      SeekTo(p, end);
      break;
    }
    // The data ends only at a row start. Inside a row this step sends an empty cell and goes back
    // to the end record, so later steps meet it again until the row is full.
    if (h.type == -1 || h.type == kEnd) {
      // Where the records run out without the end record, the data ends all the same.
      if (s.column == 1 || s.column > s.lastColumn) {
        VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_EOF), int32_t(0));
        return 1;
      }
      if (h.type != -1) SeekTo(p, h.start);
      PutEmpty(p, send);
      break;
    }
    if (h.type == kDefaults) {
      // Defaults are applied again as the read passes them, since open left those of the last such
      // record in spot. Widths stay as open set them.
      ReadDefaults(p, h, false);
      continue;
    }
    if (h.type == kSheets && h.length >= 2) {
      Word(p);
      used = 2;
      // Without this mark a higher sheet number in a cell does not end the section.
      s.multiSheet = 1;
    }
    Skip(p, h.length - used);
  }
  // Moves to the next row before the break is sent, so spot is already right if the chunker ends
  // the read there.
  if (s.column >= s.lastColumn) {
    ++s.row;
    s.column = 0;
  }
  // A position outside the band sends no break and so cannot end the read.
  if (send) return VwSortn<SORTN_PUTBREAK>(&p->frame, int16_t(SOBREAK_CELL), int32_t(0)) ? 1 : 0;
  return 0;
}

int16_t EnsStreamRead(HFILE file, HPROC proc) {
  RDENSPROC* p = VwProc<RDENSPROC>(proc);
  if (!p) return 0;
  Vx(p)->handle = static_cast<int16_t>(file);
  // Preset to the widest band, in case the chunker fills in nothing.
  WORD band[2] = {0, ENS_MAXCOLUMNS};
  VwSortn<SORTN_GETINFO>(&p->frame, int16_t(1), static_cast<void*>(band));
  Band b{band[0], band[1]};
  while (Step(p, b) == 0) {
  }
  return 0;
}

}  // namespace

// dynamicSize ends where frame begins, the same part of the structure that EnsStreamOpen clears.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDENS_SAVESIZE,
    .dynamicSize = offsetof(RDENSPROC, frame),
    .procSize = sizeof(RDENSPROC),
    .staticSize = 72,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = EnsStreamOpen,
    .streamSection = EnsStreamSection,
    .streamRead = EnsStreamRead,
};
