// The record-structured worksheet family: a run of {type, length, body} records after a
// beginning record. Cells are found by scanning records from the saved stream position (or, in
// column-major files, through one cursor per column) and handed out by the common sheet walk.
#include "rdwks.h"

#include <algorithm>
#include <cstring>

#include "sheet.h"

namespace {

// Turns the records of a worksheet into column, text and number cells for the common sheet walk.
// Open settles the variant flags and the split of the column word from the leading records, then
// scans the whole file for the extents and for the first cell of each slot. Section sends the
// widths and headings of one sheet, and read lets the walk call Find, Put and NextSheet. Find
// leaves the stream at the header of the cell it reports and Put reads from there, so nothing may
// move the stream between them. Tell and seek carry the spot across interruptions.
const VWFORMATENTRY kFormats[] = {
    {FIID_123R1, VWKIND_SHEET, "Lotus 1-2-3 Release 1"},
    {FIID_123R2, VWKIND_SHEET, "Lotus 1-2-3 Release 2"},
    {FIID_SYMPHONY, VWKIND_SHEET, "Symphony 1.0"},
    {FIID_WORKSSS, VWKIND_SHEET, "MS Works Spreadsheet"},
    {FIID_WORKSDB, VWKIND_DATABASE, "MS Works Database"},
    {FIID_VPPLANNER, VWKIND_SHEET, "VP-Planner"},
    {FIID_MOSAICTWIN, VWKIND_SHEET, "Mosaic Twin"},
    {FIID_QUATTRO, VWKIND_SHEET, "Quattro"},
    {FIID_QUATTROPRO, VWKIND_SHEET, "Quattro Pro"},
    {FIID_WKS, VWKIND_SHEET, "Generic WKS format"},
    {FIID_WINWORKSSS, VWKIND_SHEET, "MS Works/Win Spreadsheet"},
    {FIID_WINWORKSDB, VWKIND_SHEET, "MS Works/Win Database"},
};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];
// Index of the generic entry in kFormats, used when the format id is not listed. Inserting an
// entry before it means raising this number.
constexpr int kGenericRow = 9;

// Record types.
enum : int32_t {
  kBof = 0,
  kEof = 1,
  kRange = 6,
  kWindow1 = 7,
  kColumnWidth = 8,
  kHiddenColumn = 10,
  kName = 11,
  kBlank = 12,
  // The four types from here to kFormula are tested as a range, both for cells and for the end of
  // the header scan.
  kInteger = 13,
  kNumber = 14,
  kLabel = 15,
  kFormula = 16,
  kWindowRecord = 50,
  kString = 51,
  kSheetSplit = 95,
  kWidthRecord = 96,
  kMultiSheet = 0xF3,
  kWorksCellFormat = 0x5402,
  kWorksFlag = 0x5405,
  kDatabaseEnd = 0x5417,
  kDatabaseBof = 0x5420,
  kWorksInternational = 0x5425,
};

constexpr int kCellHead = 5;  // format byte, column word, row word

using Header = SheetRecordHeader;

int Byte(RDWKSPROC* p) { return RecGetByte(&p->rec); }
uint16_t Word(RDWKSPROC* p) { return RECGETWORD(&p->rec); }
int32_t Tell(RDWKSPROC* p) { return RECTELL(&p->rec); }
void SeekTo(RDWKSPROC* p, int32_t pos) { RECSEEK(&p->rec, pos, 0); }
// Zero or a negative count moves nothing, so a caller that read more than the record's length is
// not taken backwards.
void Skip(RDWKSPROC* p, int32_t n) {
  if (n > 0) RECSEEK(&p->rec, n, 1);
}

// The header's start is the position it was read from; seeking there puts the record back for the
// next reader.
Header ReadHeader(RDWKSPROC* p) { return SheetReadRecordHeader(&p->rec); }

// Blank records are left out, so the searches and the extent scan step over them; Put accepts one
// all the same.
bool IsCellType(int32_t type) {
  return (type >= kInteger && type <= kFormula) || type == kString;
}
bool HasCellHead(const Header& h) { return h.length >= kCellHead; }

// With needZeroLength an end record that has a body does not stop the caller. The sequential
// search asks for this; the extent scan and the column cursors stop at any end record.
bool EndOfRecords(const RDWKSPROC* p, const Header& h, bool needZeroLength) {
  if (h.type == -1) return true;
  if (h.type == kEof && (!needZeroLength || h.length == 0)) return true;
  return (p->variant & WKS_DATABASE) && h.type == kDatabaseEnd;
}

struct CellHead {
  int format;
  uint16_t word, sheet, column, row;
  bool whole;  // all five bytes were read: a cut-off record is the end of the file
};

// Splits the column word by the current masks: with the default 8-bit shift, 0x0203 is sheet 2,
// column 3. The raw word is kept for the slot number. When whole is false the other fields are
// meaningless.
CellHead ReadCellHead(RDWKSPROC* p) {
  CellHead c;
  int b[kCellHead];
  c.whole = true;
  for (int& v : b) {
    v = Byte(p);
    if (v < 0) c.whole = false;
  }
  c.format = b[0];
  uint16_t word = static_cast<uint16_t>(b[1] | (b[2] << 8));
  c.word = word;
  c.row = static_cast<uint16_t>(b[3] | (b[4] << 8));
  c.column = word & p->columnMask;
  c.sheet = (p->variant & WKS_COLUMNMAJOR) ? 0 : (word >> p->shift) & p->sheetMask;
  return c;
}

// Puts each cursor on its column's first cell. pendingRow is the row of the cell under the cursor,
// passedRow the row of the last cell stepped over, and -1 means none. firstCell must be filled
// before.
void ClearColumnTables(RDWKSPROC* p) {
  for (int i = 0; i < 256; ++i) {
    p->cursor[i] = p->firstCell[i];
    p->pendingRow[i] = -1;
    p->passedRow[i] = -1;
  }
}

// ---- Open -----------------------------------------------------------------------------------

// The number of bits needed to write h, at most 8.
uint16_t BitsFor(int h) {
  // 3 needs 2 bits, 4 needs 3, and 0 or less needs none; from 128 up the answer stays 8.
  uint16_t n = 0;
  while (n < 8 && (1 << n) <= h) ++n;
  return n;
}

// One record of the header scan; false refuses the file.
bool HeaderRecord(RDWKSPROC* p, const Header& h, bool* sawWindow) {
  // Counts the body bytes each case has read, so that the skip at the end lands on the next
  // header. A case that reads more must raise it.
  int32_t used = 0;
  switch (h.type) {
    case kRange: {
      if (h.length != 8) return false;
      int16_t w[4];
      for (int16_t& v : w) v = static_cast<int16_t>(Word(p));
      used = 8;
      if (w[0] < 0 || w[2] < 0) return false;
      break;
    }
    case kWindow1:
      if (h.length >= 31) {
        Skip(p, 4);
        int format = Byte(p);
        Skip(p, 1);
        int16_t width = static_cast<int16_t>(Word(p));
        used = 8;
        if (width < 0 || width > 255) return false;
        p->defaultFormat = static_cast<BYTE>(format);
        p->defaultWidth = width ? width : 1;
      }
      break;
    case kColumnWidth:
      // Just the start of the run is noted here; the section routine walks it later. Width records
      // after a second window record do not start it.
      if (h.length == 3 && p->widthPos == -1 && !p->secondWindow) p->widthPos = h.start;
      break;
    case kName:
      if ((p->variant & WKS_DATABASE) && h.length == 24 && p->namePos == -1) p->namePos = h.start;
      break;
    case kWindowRecord:
      if ((h.length == 0x90 || h.length == 0x80) && !*sawWindow) {
        *sawWindow = true;
        // Column-major storage is a property of the records, not of the window: it stays.
        p->variant = WKS_WINDOW | (p->variant & WKS_COLUMNMAJOR);
        Skip(p, 20);
        int format = Byte(p);
        Skip(p, 1);
        int32_t width = Word(p);
        Skip(p, 55);
        int b = Byte(p);
        // 20 + 1 + 1 + 2 + 55 + 1 bytes are read by now; the 23 skipped and two words below bring
        // the count to 107.
        used = 80;
        if (b == 1) {
          Skip(p, 23);
          int16_t o = static_cast<int16_t>(Word(p));
          int16_t q = static_cast<int16_t>(Word(p));
          used = 107;
          // The width is the difference of two positions: with -1 and 63 it is 72 - 63 = 9. A
          // difference below zero is refused further down, while one above 255 is clipped.
          if (o == -1) o = 72;
          width = q == -1 ? o : o - q;
          if (width > 255) width = 255;
        }
        if (width < 0 || width > 255) return false;
        p->defaultFormat = static_cast<BYTE>(format);
        p->defaultWidth = static_cast<uint16_t>(width ? width : 1);
      } else if (h.length == 0x90) {
        p->secondWindow = 1;
      }
      break;
    case kSheetSplit:
      if (h.length == 21 && (p->variant & WKS_MULTISHEET)) {
        int kind = Byte(p);
        int16_t count = static_cast<int16_t>(Word(p));
        used = 3;
        // A count of 0 or less would leave no column bits: such a record is ignored.
        if (kind == 11 && count > 0) {
          // A count of 3 needs 2 bits: the column mask becomes 3, the shift 2, the sheet mask
          // 0x1FFF, and one slot, the high byte of the word, covers 64 sheets.
          uint16_t n = BitsFor(count);
          p->columnMask = static_cast<uint16_t>((1 << n) - 1);
          p->shift = n;
          p->sheetMask = static_cast<uint16_t>(0x8000 / (1 << n) - 1);
          p->sheetsPerSlot = static_cast<uint16_t>(256 / (1 << n));
        }
      }
      break;
    case kWidthRecord:
      if (h.length == 4) {
        int b = Byte(p);
        used = 1;
        if (b == 8 && p->widthPos == -1) p->widthPos = h.start;
      }
      break;
    case kWorksInternational:
      // In a Works file this empty record turns the translation of high bytes back on, which open
      // had switched off at the Works flag.
      if (h.length == 0 && (p->variant & WKS_WORKS)) p->international = 1;
      break;
    default: break;
  }
  Skip(p, h.length - used);
  return true;
}

// Reads the whole file once for the highest row, column and sheet and the first cell record of
// each slot. A slot is a column in column-major files and otherwise the high byte of the column
// word. It leaves the stream at the end, so the caller must seek back.
void ScanCells(RDWKSPROC* p) {
  for (int i = 0; i < 256; ++i) p->firstCell[i] = -1;
  for (;;) {
    Header h = ReadHeader(p);
    if (EndOfRecords(p, h, false)) break;
    int32_t used = 0;
    if (IsCellType(h.type) && HasCellHead(h)) {
      CellHead c = ReadCellHead(p);
      if (!c.whole) break;
      used = kCellHead;
      p->highColumn = std::max<int32_t>(p->highColumn, c.column);
      p->highRow = std::max<int32_t>(p->highRow, c.row);
      int slot = c.column;
      if (!(p->variant & WKS_COLUMNMAJOR)) {
        p->highSheet = std::max<int32_t>(p->highSheet, c.sheet);
        slot = c.word >> 8;
      }
      if (p->firstCell[slot] == -1) p->firstCell[slot] = h.start;
    }
    Skip(p, h.length - used);
  }
}

// The format id decides only the name reported; the variant comes entirely from the records, so a
// wrong id still reads correctly split cells.
int16_t WksStreamOpen(HFILE file, int16_t formatId, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDWKSPROC* p = VwProc<RDWKSPROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  if (info) {
    int row = kGenericRow;
    for (int i = 0; i < kFormatCount; ++i)
      if (kFormats[i].id == static_cast<uint16_t>(formatId)) row = i;
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strncpy(info->name, kFormats[row].name, sizeof info->name - 1);
  }
  std::memset(&p->spot, 0, sizeof p->spot);
  std::memset(&p->rec, 0, sizeof p->rec);
  p->rec.handle = static_cast<int16_t>(file);
  p->rec.blockSize = RECBUFSIZE;
  p->variant = WKS_PLAIN;
  p->international = 1;
  p->lengthLabels = 0;
  p->defaultFormat = 0x71;
  // The split that holds until a sheet-split record changes it: 8 column bits, 7 sheet bits and
  // one sheet per slot.
  p->columnMask = 0xFF;
  p->sheetMask = 0x7F;
  p->shift = 8;
  p->sheetsPerSlot = 1;
  p->highSheet = p->highRow = p->highColumn = 0;
  p->declaredSheet = 0;
  p->secondWindow = 0;

  Header h = ReadHeader(p);
  if (h.length != 2) return VWERR_BADFILE;
  int lo = Byte(p), hi = Byte(p);
  if (lo < 0 || hi < 0) return VWERR_BADFILE;
  uint16_t version = static_cast<uint16_t>(lo | (hi << 8));
  if (h.type == kBof) {
    if (version == 0x5120) {
      p->variant = WKS_COLUMNMAJOR;
      p->international = 0;
      p->lengthLabels = 1;
    } else if (version < 0x404 || version > 0x406) {
      p->international = 0;
    }
  } else if (h.type == kDatabaseBof && version == 0) {
    p->variant = WKS_DATABASE | WKS_WORKS;
  } else {
    return VWERR_BADFILE;
  }

  h = ReadHeader(p);
  // Two optional records may follow the beginning record, in this order. Each is consumed only
  // when recognised, and h then holds the next header.
  if (h.type == kMultiSheet && h.length == 2) {
    uint16_t w = Word(p);
    if (w == 0 || w == 0xFFFF) {
      p->variant = WKS_MULTISHEET;
      p->international = 0;
    }
    h = ReadHeader(p);
  }
  if (h.type == kWorksFlag && h.length == 2) {
    Skip(p, 2);
    // Only the database flag survives here; a multi-sheet flag set just above is dropped.
    p->variant = static_cast<uint16_t>((p->variant & WKS_DATABASE) | WKS_WORKS);
    p->international = 0;
    h = ReadHeader(p);
  }
  // The last header read belongs to the general scan below, so it is put back.
  SeekTo(p, h.start);

  // Depends on the Works flag, so it comes after the optional records; a window record may still
  // replace it.
  p->defaultWidth = (p->variant & WKS_WORKS) ? 10 : 9;
  p->widthPos = p->namePos = -1;
  p->columnIndex = 0;
  p->widthColumn = p->nameColumn = -1;
  p->width = p->widthSize = 0;
  std::memset(p->name, 0, sizeof p->name);

  bool sawWindow = false;
  for (;;) {
    h = ReadHeader(p);
    if (h.type == kEof || h.type == -1 || (h.type >= kInteger && h.type <= kFormula)) {
      SeekTo(p, h.start);
      break;
    }
    if (!HeaderRecord(p, h, &sawWindow)) return VWERR_BADFILE;
  }
  p->dataStart = Tell(p);
  p->spot.pos = p->dataStart;
  // The order matters: the scan fills firstCell, the tables copy it into the cursors, and the seek
  // below returns from the end of the file to the first cell.
  ScanCells(p);
  ClearColumnTables(p);
  if (p->variant & WKS_COLUMNMAJOR) p->rec.blockSize = 32;
  SeekTo(p, p->dataStart);
  return VWERR_OK;
}

// ---- Section ----------------------------------------------------------------------------------

// The next record of the width run.
void ReadWidth(RDWKSPROC* p) {
  // Takes one record and moves widthPos past it, 4 header bytes plus the body. widthSize remembers
  // the step so that the section routine can take it back. A record of an unrelated type ends the
  // run with -1.
  SeekTo(p, p->widthPos);
  Header h = ReadHeader(p);
  if (h.type == kColumnWidth && h.length == 3) {
    p->widthColumn = Word(p);
    p->width = Byte(p);
    p->widthSize = 7;
    p->widthPos += 7;
  } else if (h.type == kWidthRecord && h.length == 4) {
    if (Byte(p) == 8) {
      p->widthColumn = Word(p);
      p->width = Byte(p);
    }
    p->widthSize = 8;
    p->widthPos += 8;
  } else if (h.type == kHiddenColumn || h.type == kColumnWidth || h.type == kWidthRecord) {
    p->widthPos += h.length + 4;
  } else {
    p->widthPos = -1;
  }
}

// The next record of the range-name run.
void ReadName(RDWKSPROC* p) {
  // Works like ReadWidth: 28 is the 24-byte body plus the 4-byte header, a name record of another
  // length is stepped over, and any other type ends the run.
  SeekTo(p, p->namePos);
  Header h = ReadHeader(p);
  if (h.type == kName && h.length == 24) {
    for (char& c : p->name) c = static_cast<char>(Byte(p));
    p->name[15] = 0;
    p->nameColumn = Word(p);
    p->namePos += 28;
  } else if (h.type == kName) {
    p->namePos += h.length + 4;
  } else {
    p->namePos = -1;
  }
}

int16_t WksStreamSection(HFILE file, HPROC proc) {
  RDWKSPROC* p = VwProc<RDWKSPROC>(proc);
  if (!p) return 0;
  p->rec.handle = static_cast<int16_t>(file);
  VWPROCFRAME* f = &p->frame;
  // Every variant counts 1900 as a leap year, as the programs that write them do: without it
  // each date after February 1900 shows one day late.
  SheetStartSection(f, SHEET_DATEBASE1900, SODATE_1900LEAP);
  // Keeps the highest sheet for which a section was started; NextSheet uses it to tell a new sheet
  // from an earlier one.
  p->declaredSheet = std::max<int32_t>(p->declaredSheet, p->spot.sheet);
  // Reading the width and name runs moves the stream, so the place among the cells is kept here
  // and restored at the end.
  int32_t saved = Tell(p);
  // Both runs are read alternately: small blocks keep each jump cheap.
  p->rec.blockSize = (p->widthPos != -1 && p->namePos != -1) ? 32 : RECBUFSIZE;
  VwSortn<SORTN_STARTCELLINFO>(f);
  for (int32_t i = 0; i <= p->highColumn; ++i) {
    while (p->widthPos != -1 && p->widthColumn < p->columnIndex) ReadWidth(p);
    // widthColumn and columnIndex both hold sheet and column in one number: with a shift of 8,
    // column 3 of sheet 2 is 0x203. Columns without a record take the default.
    uint16_t width = p->widthColumn == p->columnIndex ? static_cast<uint16_t>(p->width)
                                                      : p->defaultWidth;
    const char* heading = nullptr;
    if (p->variant & WKS_DATABASE) {
      while (p->namePos != -1 && p->nameColumn < i) ReadName(p);
      if (p->nameColumn == i) heading = p->name;
    }
    SheetPutColumn(f, i, width, heading);
    ++p->columnIndex;
  }
  if (p->spot.sheet < p->highSheet) {
    // A width record of the next sheet already read is read again there.
    if (p->widthPos != -1 && p->widthColumn >= p->columnIndex) p->widthPos -= p->widthSize;
    // Jumps to column 0 of the next sheet instead of counting on, because a sheet usually has
    // fewer columns than the shift allows: sheet 0 with a shift of 8 is followed by 256.
    p->columnIndex = (p->spot.sheet + 1) << p->shift;
  }
  VwSortn<SORTN_ENDCELLINFO>(f);
  p->rec.blockSize = (p->variant & WKS_COLUMNMAJOR) ? 32 : RECBUFSIZE;
  SeekTo(p, saved);
  return 0;
}

// ---- Finding and sending cells --------------------------------------------------------------

bool AtOrAfter(int32_t row, int column, int32_t curRow, int curColumn) {
  return row > curRow || (row == curRow && column >= curColumn);
}

// Notes the cell in the spot as well as in the results, so a saved spot knows which cell comes
// next. 0 means found; the searches answer -1 when nothing is left.
int16_t FoundAt(RDWKSPROC* p, int32_t row, int column, int32_t* foundRow, int* foundColumn) {
  p->spot.cellRow = static_cast<uint16_t>(row);
  p->spot.cellColumn = static_cast<uint16_t>(column);
  *foundRow = row;
  *foundColumn = column;
  return 0;
}

int16_t FindSequential(RDWKSPROC* p, int first, int last, int32_t row, int column,
                       int32_t* foundRow, int* foundColumn) {
  for (;;) {
    Header h = ReadHeader(p);
    if (EndOfRecords(p, h, true)) {
      // The end record is put back so that a repeated search meets it again and does not read
      // beyond it.
      if (h.type != -1) SeekTo(p, h.start);
      return -1;
    }
    int32_t used = 0;
    if (IsCellType(h.type) && HasCellHead(h)) {
      CellHead c = ReadCellHead(p);
      used = kCellHead;
      if (!c.whole) return -1;
      // Cells of other sheets, outside the column range or before the wanted position are passed
      // and not remembered; the search only moves forward from the current stream position.
      if (c.sheet == p->spot.sheet && c.column >= first && c.column <= last &&
          AtOrAfter(c.row, c.column, row, column)) {
        SeekTo(p, h.start);
        return FoundAt(p, c.row, c.column, foundRow, foundColumn);
      }
    }
    Skip(p, h.length - used);
  }
}

// Moves column c's cursor to its first cell at or after (row, column), or finishes it.
void AdvanceColumn(RDWKSPROC* p, int c, int32_t row, int column) {
  SeekTo(p, p->cursor[c]);
  for (;;) {
    Header h = ReadHeader(p);
    if (EndOfRecords(p, h, false)) {
      p->cursor[c] = -1;
      return;
    }
    int32_t used = 0;
    if (IsCellType(h.type) && HasCellHead(h)) {
      CellHead cell = ReadCellHead(p);
      used = kCellHead;
      // Columns are stored one after another, so a higher column means that column c has no more
      // cells. Lower columns are simply stepped over.
      if (!cell.whole || cell.column > c) {
        p->cursor[c] = -1;
        return;
      }
      if (cell.column == c) {
        if (AtOrAfter(cell.row, c, row, column)) {
          p->cursor[c] = h.start;
          p->pendingRow[c] = cell.row;
          return;
        }
        // Remembered so that FindColumnMajor can tell when a later request lies behind this
        // cursor.
        p->passedRow[c] = cell.row;
      }
    }
    Skip(p, h.length - used);
  }
}

int16_t FindColumnMajor(RDWKSPROC* p, int first, int last, int32_t row, int column,
                        int32_t* foundRow, int* foundColumn) {
  // Merges the columns into row order: the smallest pending row wins, and the strict comparison
  // gives a tie to the leftmost column. Pending rows 4, 2 and 2 in columns 0 to 2 yield column 1.
  int best = -1;
  for (int c = first; c <= last; ++c) {
    // Put back to an earlier spot: the column is read again from its first cell.
    if (p->passedRow[c] != -1 && AtOrAfter(p->passedRow[c], c, row, column)) {
      // If row 7 was passed and row 5 is now wanted, the cell may lie behind the cursor, which can
      // only move forward.
      p->cursor[c] = p->firstCell[c];
      p->pendingRow[c] = p->passedRow[c] = -1;
    }
    if (p->cursor[c] == -1) continue;
    if (p->pendingRow[c] == -1 || !AtOrAfter(p->pendingRow[c], c, row, column))
      AdvanceColumn(p, c, row, column);
    if (p->cursor[c] == -1) continue;
    if (best == -1 || p->pendingRow[c] < p->pendingRow[best]) best = c;
  }
  if (best == -1) return -1;
  SeekTo(p, p->cursor[best]);
  return FoundAt(p, p->pendingRow[best], best, foundRow, foundColumn);
}

int16_t Find(void* ctx, int first, int last, int32_t row, int column, int32_t* foundRow,
             int* foundColumn) {
  RDWKSPROC* p = static_cast<RDWKSPROC*>(ctx);
  if (p->variant & WKS_COLUMNMAJOR)
    return FindColumnMajor(p, first, last, row, column, foundRow, foundColumn);
  return FindSequential(p, first, last, row, column, foundRow, foundColumn);
}

// The codes are the ones the cell's alignment takes; an unlisted prefix, the apostrophe for
// instance, gives 0.
uint16_t LabelAlignment(int prefix) {
  switch (prefix) {
    case '"':
    case '`': return 1;
    case '^': return 2;
    case '\\': return 3;
    default: return 0;
  }
}

// Text of a label or string: at most `available` bytes of the record, up to a NUL; at most 254
// characters kept. Answers the length and leaves the rest of the bytes unread (*used counts).
uint16_t ReadText(RDWKSPROC* p, int32_t available, int32_t* used) {
  uint16_t n = 0;
  bool dropNext = false;
  while (available-- > 0) {
    int b = Byte(p);
    ++*used;
    // A NUL and the end of the file both end the text.
    if (b <= 0) break;
    if (dropNext) {
      dropNext = false;
      continue;
    }
    // Window files use these bytes for their own codes: two become a space, two vanish, and 0x97
    // also takes the byte after it.
    if ((p->variant & WKS_WINDOW) && (b < 0x20 || b >= 0x80)) {
      if (b == 0x19 || b == 0x9D) {
        b = ' ';
      } else if (b == 0x14 || b == 0x98) {
        continue;
      } else if (b == 0x97) {
        dropNext = true;
        continue;
      }
    }
    if (p->international && b >= 0x80) {
      b = SheetLicsTo437(static_cast<BYTE>(b));
      if (b == 0xFF) continue;
    }
    // Characters past the limit are dropped but still read, so the count of used bytes stays
    // right.
    if (n < 254) p->text[n++] = static_cast<char>(b);
  }
  p->text[n] = 0;
  return n;
}

// A Works cell-format word: attributes, and the format byte and special code it stands for.
void WorksCellFormat(uint16_t w, uint16_t* attributes, BYTE* format, int* special) {
  *attributes = static_cast<uint16_t>(((w & 0x2000) ? 1 : 0) | ((w & 0x10) ? 2 : 0) |
                                      ((w & 0x4000) ? 4 : 0));
  // The class sits in bits 5 to 7 and the subcode in bits 10 to 12. For 0x0840 both are 2, which
  // gives format byte 0x22. Classes 5 to 7 keep 0x71 and look up a special code, where 0 means
  // none.
  int cls = (w >> 5) & 7, sub = (w >> 10) & 7;
  *format = 0x71;
  *special = 0;
  static const int kClass5[8] = {0, 30, 8, 7, 12, 11, 0, 0};
  static const int kClass6[8] = {9, 22, 16, 21, 10, 20, 19, 24};
  static const int kClass7[8] = {27, 26, 25, 23, 0, 0, 0, 0};
  if (cls <= 4) {
    *format = static_cast<BYTE>(cls * 16 + sub);
  } else if (cls == 5) {
    *special = kClass5[sub];
  } else if (cls == 6) {
    *special = kClass6[sub];
  } else {
    *special = kClass7[sub];
  }
}

// A following Works cell-format record, when there is one.
bool ReadWorksFormat(RDWKSPROC* p, uint16_t* attributes, BYTE* format, int* special) {
  // On false the results are left untouched, so the caller must preset whatever it goes on to use.
  if (!(p->variant & WKS_WORKS)) return false;
  Header h = ReadHeader(p);
  if (h.type != kWorksCellFormat || h.length != 2) {
    SeekTo(p, h.start);
    return false;
  }
  WorksCellFormat(Word(p), attributes, format, special);
  return true;
}

int16_t Put(void* ctx, int32_t row, int column) {
  RDWKSPROC* p = static_cast<RDWKSPROC*>(ctx);
  VWPROCFRAME* f = &p->frame;
  Header h = ReadHeader(p);
  // Anything that is not the expected cell is put back and an empty cell sent, so the position is
  // still filled and the record stays available to a later search.
  if (!(IsCellType(h.type) || h.type == kBlank) || !HasCellHead(h)) {
    SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  CellHead c = ReadCellHead(p);
  if (!c.whole || c.sheet != p->spot.sheet || c.row != row || c.column != column) {
    SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  int32_t used = kCellHead;
  int32_t rest = h.length - kCellHead;
  CHCELL cell = SheetCell(CHST_EMPTY);
  cell.alignment = 1;
  bool isText = false;
  uint16_t textAlign = 0, textLength = 0;
  BYTE value[8] = {};
  auto readValue = [&] {
    // Kind 0 is an ordinary number, 1 a string result; a kind other than 0 that reaches the
    // storage choice below becomes an error cell.
    for (BYTE& b : value) b = static_cast<BYTE>(Byte(p));
    used += 8;
    return SheetDoubleKind(value);
  };
  switch (h.type) {
    case kInteger:
      // With too short a body the storage stays empty, and an empty cell is sent at the end.
      if (rest >= 2) {
        cell.storage = CHST_INT16;
        SheetSetInt(&cell, static_cast<int16_t>(Word(p)));
        used += 2;
      }
      break;
    case kNumber:
    case kFormula:
      if (rest >= 8) {
        int kind = readValue();
        if (h.type == kFormula && kind == 1) {
          // The result is a string: the next record is this position's cell.
          Skip(p, h.length - used);
          // The pending row still names this row, so the next search comes back to the string
          // record just after the formula.
          if (p->variant & WKS_COLUMNMAJOR) p->cursor[column] = Tell(p);
          uint16_t attributes;
          BYTE format;
          int special;
          // Called only to step over a format record between the formula and its string; the
          // values are not used.
          ReadWorksFormat(p, &attributes, &format, &special);
          // No cell has been sent; 1 tells the walk that this position is still open.
          return 1;
        }
        cell.storage = kind ? CHST_ERROR : CHST_DOUBLE;
        if (!kind) SheetSetDouble(&cell, value);
      }
      break;
    case kLabel:
    case kString: {
      isText = true;
      int32_t available = rest;
      if (h.type == kLabel) {
        int prefix = rest > 0 ? Byte(p) : 0;
        if (rest > 0) ++used, --available;
        textAlign = LabelAlignment(prefix);
        // Without a prefix there is no text to read, so an empty label gives an empty text cell.
        if (prefix == 0) available = 0;
      }
      if (p->lengthLabels && available > 0) {
        int n = Byte(p);
        ++used;
        // The text is bounded both by its length byte and by what is left of the record, whichever
        // is smaller.
        available = std::min<int32_t>(available - 1, n < 0 ? 0 : n);
      }
      textLength = ReadText(p, available, &used);
      break;
    }
    default: break;
  }
  // The stream must stand at the next header before a Works format record is looked for.
  Skip(p, h.length - used);
  uint16_t attributes = 0;
  BYTE format = static_cast<BYTE>(c.format);
  int special = 0;
  ReadWorksFormat(p, &attributes, &format, &special);
  if (isText) {
    SheetPutText(f, textAlign, attributes, p->text, textLength);
    return 0;
  }
  if (cell.storage == CHST_EMPTY) {
    SheetPutEmpty(f);
    return 0;
  }
  cell.attributes = attributes;
  // Both codes stand for the sheet's default format and differ only in the top bit. This comes
  // after the Works format, which may have replaced the byte.
  if (format == 0x7F || format == 0xFF) format = p->defaultFormat;
  int n = format & 15;
  // Multi-sheet files number these formats differently: 0x79 has n = 9, which picks entry 2 and so
  // special code 18.
  if (((format >> 4) & 7) == 7 && !special && (p->variant & WKS_MULTISHEET) && n >= 7 && n <= 13) {
    static const int kRenumbered[7] = {9, 17, 18, 24, 12, 8, 23};
    special = kRenumbered[n - 7];
  }
  SheetMapLotusFormat(&cell, format, special);
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&cell));
  return 0;
}

void NextSheet(void* ctx) {
  RDWKSPROC* p = static_cast<RDWKSPROC*>(ctx);
  ++p->spot.sheet;
  p->spot.row = 0;
  // Only a sheet beyond those already started is searched for here.
  if (p->spot.sheet > p->declaredSheet) {
    // With 64 sheets per slot, sheet 70 starts in slot 1, and Find then passes the slot's earlier
    // sheets. A sheet without cells may leave the stream at the end, but the next one seeks from
    // its slot again.
    int slot = std::min(255, p->spot.sheet / p->sheetsPerSlot);
    if (p->firstCell[slot] != -1) {
      SeekTo(p, p->firstCell[slot]);
      int32_t r;
      int c;
      Find(p, 0, SHEET_MAXCOL, 0, 0, &r, &c);
    }
  }
}

int16_t WksStreamRead(HFILE file, HPROC proc) {
  RDWKSPROC* p = VwProc<RDWKSPROC>(proc);
  if (!p) return 0;
  p->rec.handle = static_cast<int16_t>(file);
  SheetWalker w{p, Find, Put, NextSheet};
  // The last argument tells the walk whether another sheet follows this one.
  return SheetWalk(&p->frame, w, &p->spot.row, p->spot.sheet < p->highSheet);
}

int16_t WksStreamTell(HFILE file, HPROC proc) {
  RDWKSPROC* p = VwProc<RDWKSPROC>(proc);
  if (p) RecStreamTell(file, &p->rec, &p->spot);
  return 0;
}

int16_t WksStreamSeek(HFILE file, HPROC proc) {
  RDWKSPROC* p = VwProc<RDWKSPROC>(proc);
  if (!p) return -1;
  // The column cursors are not handed over with the spot; after a step back FindColumnMajor resets
  // those that have gone too far.
  return RecStreamSeek(file, &p->rec, &p->frame, &p->spot);
}

}  // namespace

// The dynamic size ends where frame begins, so a new field has to be placed before frame to be
// counted in it.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDWKS_SAVESIZE,
    .dynamicSize = offsetof(RDWKSPROC, frame),
    .procSize = sizeof(RDWKSPROC),
    .staticSize = 128,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = kFormatCount,
    .streamOpen = WksStreamOpen,
    .streamSection = WksStreamSection,
    .streamRead = WksStreamRead,
    .streamTell = WksStreamTell,
    .streamSeek = WksStreamSeek,
};
