// SuperCalc 5 worksheets: a signature, then records {type byte, one- or two-byte length,
// body}; a sheet table near the start gives each sheet's offset. A sheet's header records set
// widths and the sheet and column formats; its body is row records followed by their cells.
// A cell's format is its own merged with the row's, the column's and the sheet's.
#include "rdsc5.h"

#include <algorithm>
#include <cstring>

#include "sheet.h"

namespace {

// Reads a worksheet file sheet by sheet and hands its columns, cells and text to the host
// routines. Opening checks the signature, collects the sheet offsets and loads the first sheet's
// header records. A section call declares the column widths; a read call lets SheetWalk alternate
// between Find, which stops at the next wanted cell record, and Put, which decodes it. The spot
// holds the position and row state that tell and seek carry, while widths and formats lie outside
// it. Section and read therefore reload a sheet's headers whenever spot.sheet differs from
// loadedSheet.
const VWFORMATENTRY kFormats[] = {
    {FIID_SUPERCALC5, VWKIND_SHEET, "SuperCalc 5"},
};

constexpr char kSignature[] = "SuperCalc90b";
constexpr int kDimension = 2, kDateStyle = 3, kSheetFormat = 4, kColumnFormat = 16;
constexpr int kRow = 17, kSheetTable = 33, kEndSheet = 37, kCell = 48, kNextCell = 50;
// Serial day 0 is 1 March 1900, with the 1900 leap day counted.
constexpr int32_t kDateBase = 2415080L;
// A label or text takes at most this many bytes of its record from the flags byte on.
constexpr int kTextCap = 259;

// The record ends at start + size + length. The length covers the whole body, including the column
// byte that opens a kCell body.
struct Header {
  int32_t type;     // -1: a failed read
  int32_t length;
  int32_t size;     // bytes of the header (with a cell's column byte once read)
  int32_t start;
};

int Byte(RDSC5PROC* p) { return RecGetByte(&p->rec); }
uint16_t Word(RDSC5PROC* p) { return RECGETWORD(&p->rec); }
int32_t Tell(RDSC5PROC* p) { return RECTELL(&p->rec); }
void SeekTo(RDSC5PROC* p, int32_t pos) { RECSEEK(&p->rec, pos, 0); }
// Zero or negative counts do nothing, so a record whose fields are used up is left where it
// stands.
void Skip(RDSC5PROC* p, int32_t n) {
  if (n > 0) RECSEEK(&p->rec, n, 1);
}

// The length after a type byte already read.
bool ReadLength(RDSC5PROC* p, Header* h) {
  int b = Byte(p);
  if (b < 0) return false;
  h->size = 2;
  // A byte below 0x80 is the length itself. Otherwise its low seven bits are the high part: 0x81
  // 0x05 gives 0x105, or 261.
  if (b < 0x80) {
    h->length = b;
    return true;
  }
  int c = Byte(p);
  if (c < 0) return false;
  h->size = 3;
  h->length = ((b & 0x7F) << 8) | c;
  return true;
}

Header ReadHeader(RDSC5PROC* p) {
  Header h{-1, 0, 0, Tell(p)};
  int t = Byte(p);
  if (t < 0) return h;
  if (!ReadLength(p, &h)) return h;
  // The type is set last, so a header cut off inside its length still reports -1.
  h.type = t;
  return h;
}

// ---- Formats --------------------------------------------------------------------------------

SC5FORMAT ConvertFormat(int b, bool newStyle, int dateStyle) {
  // In a, bit 0x80 says decimals are given, bits 4 to 6 hold the style and the low four the kind.
  // In b, bits 6 and 7 align numbers, bits 4 and 5 align labels and the low four count decimals. A
  // field of 0 means unset, which Merge fills from the outer levels.
  SC5FORMAT d{0, 0};
  if (!newStyle) {
    // The number alignment is already in place; the label alignment moves up one bit, from bits 3
    // and 4 to 4 and 5.
    d.b = static_cast<BYTE>((b & 0xC0) | ((b & 0x18) << 1));
    int low = b & 7;
    if (!(b & 0x20)) {
      static const BYTE kKinds[8] = {0, 2, 2, 3, 1, 5, 1, 1};
      d.a = kKinds[low];
      if (low == 1) d.a |= 0x80, d.b |= 2;
    } else if (low <= 3) {
      d.a = 0x80 | 7, d.b |= 2;
    } else if (low == 4) {
      d.a = 0x80 | 7;
    } else if (low <= 6) {
      d.a = 0x80 | 8;
    } else {
      d.a = 0x80 | 9, d.b |= 2;
    }
  } else {
    d.b = 0x50;
    // The upper group picks the kind and the low four bits are its decimals: 0x23 is group 2 with
    // n 3, which gives a = 0x87 and b = 0x53, currency with three decimals.
    int group = (b >> 4) & 7, n = b & 15;
    static const BYTE kGroupKinds[5] = {2, 4, 7, 9, 8};
    if (group <= 4) {
      d.a = static_cast<BYTE>(0x80 | kGroupKinds[group]);
      d.b |= static_cast<BYTE>(n);
    } else if (group <= 6) {
      d.a = 1;
    } else {
      // kind | style << 4
      static const BYTE kSpecial[16] = {6,    1,    0x1B, 0x2B, 0x3B, 1,    1,    0x6C,
                                        0x7C, 0x4B, 0x5B, 0x6C, 0x7C, 1,    1,    1};
      d.a = kSpecial[n];
      // 0x90 holds number alignment 2, which NumberAlignment turns into 0, in place of the 0x50
      // set above.
      if (n == 5) d.b = 0x90;
    }
  }
  // A style already set by the tables stays. Otherwise the low four bits 9 to 13 become styles 1
  // to 5, and other values leave the style unset.
  if (!(d.a & 0x70)) {
    int c = dateStyle & 15;
    if (c >= 9 && c <= 13) d.a = static_cast<BYTE>(d.a | ((c - 8) << 4));
  }
  return d;
}

int Kind(SC5FORMAT d) { return d.a & 15; }
int Style(SC5FORMAT d) { return (d.a >> 4) & 7; }
// A decimal count of 0 is treated as not given, so Merge goes on looking in the row, column and
// sheet.
bool HasDecimals(SC5FORMAT d) { return (d.a & 0x80) && (d.b & 15); }
int LabelAlign(SC5FORMAT d) { return (d.b >> 4) & 3; }
int NumberAlign(SC5FORMAT d) { return (d.b >> 6) & 3; }

// The cell's descriptor merged with the row's, the column's and the sheet's.
SC5FORMAT Merge(const RDSC5PROC* p, SC5FORMAT cell, int column) {
  // Nearest level first: the lookup below takes the first nonzero field. Each field is looked up
  // on its own, so a cell can get its kind from the row and its alignment from the sheet.
  const SC5FORMAT levels[4] = {cell, p->spot.rowFormat, p->columnFormat[column & 255], p->sheetFormat};
  auto first = [&](int (*field)(SC5FORMAT), int otherwise) {
    for (const SC5FORMAT& l : levels)
      if (field(l)) return field(l);
    return otherwise;
  };
  int kind = first(Kind, 1), style = first(Style, 0);
  int label = first(LabelAlign, 1), number = first(NumberAlign, 1);
  SC5FORMAT m = cell;
  // Decimals need their own search because the count and the 0x80 bit must move together; without
  // the bit DisplayFields would use 0.
  if (!HasDecimals(cell)) {
    for (int i = 1; i < 4; ++i) {
      if (HasDecimals(levels[i])) {
        m.a |= 0x80;
        m.b = static_cast<BYTE>((m.b & 0xF0) | (levels[i].b & 15));
        break;
      }
    }
  }
  m.a = static_cast<BYTE>((m.a & 0x80) | (style << 4) | kind);
  m.b = static_cast<BYTE>((m.b & 15) | (label << 4) | (number << 6));
  return m;
}

uint16_t NumberAlignment(SC5FORMAT m) {
  switch (NumberAlign(m)) {
    case 2: return 0;
    case 3: return 2;
    default: return 1;
  }
}

// Kinds 5 and 6 overwrite the cell's alignment, so the caller has to set the alignment before this
// call.
void DisplayFields(SC5FORMAT m, CHCELL* cell) {
  uint16_t d = (m.a & 0x80) ? (m.b & 15) : 0;
  switch (Kind(m)) {
    case 2: SheetSetFlags(cell, CHDT_FIXED, 0, 0, d); break;
    case 3:
    case 4: SheetSetFlags(cell, CHDT_EXPONENTIAL, 0, 0, d); break;
    case 5:
    case 6:
      SheetSetFlags(cell, CHDT_GENERAL, 0, 0, 0);
      cell->alignment = 0;
      break;
    case 7: SheetSetFlags(cell, CHDT_CURRENCY, 9, 0, d); break;
    case 8: SheetSetFlags(cell, CHDT_FIXED, 9, 0, d); break;
    case 9: SheetSetFlags(cell, CHDT_PERCENT, 0, 0, d); break;
    case 11:
      switch (Style(m)) {
        // The last argument is an order word, unit times slot, with month 8, day 64 and year 512.
        // 0x650 is day, month, year; 0x408 is 8 * 1 + 512 * 2, month then year; 0x88 is 8 * 1 + 64
        // * 2, month then day.
        case 1: SheetSetFlags(cell, CHDT_DATE, 0x2200, 0x21, 0x650); break;
        case 2: SheetSetFlags(cell, CHDT_DATE, 0x2200, 0x20, 0x50); break;
        case 3: SheetSetFlags(cell, CHDT_DATE, 0x2200, 1, 0x408); break;
        case 5: SheetSetFlags(cell, CHDT_DATE, 0x4100, 0x20, 0x88); break;
        default: SheetSetFlags(cell, CHDT_DATE, 0x4100, 0x21, 0x688); break;
      }
      break;
    case 12: SheetSetFlags(cell, CHDT_TIME, 0, Style(m) == 7 ? 10 : 12, 0x1000); break;
    default: SheetSetFlags(cell, CHDT_GENERAL, 0, 0, 0); break;
  }
}

// ---- Sheets ---------------------------------------------------------------------------------

int32_t LastRowOf(uint16_t count, int32_t otherwise) { return count ? count - 1 : otherwise; }
// A count becomes a last index, so 5 gives 4, and 0 keeps the value passed as otherwise. Of the
// column count just the low byte is looked at.
int32_t LastColumnOf(uint16_t count, int32_t otherwise) { return (count & 0xFF) ? (count & 0xFF) - 1 : otherwise; }

// Reads sheet s's header records; the stream is left at its first row or end record (where it
// was when the header lies outside the file).
void LoadSheet(RDSC5PROC* p, int s, bool resetRows) {
  // The file-wide limits stand until a dimension record of this sheet replaces them.
  p->lastRow = p->fileLastRow;
  p->lastColumn = p->fileLastColumn;
  // A return into the middle of a sheet passes false: the current row and its format then come
  // from the spot, and clearing them would misplace the cells that follow.
  if (resetRows) {
    p->spot.recordRow = -1;
    p->spot.rowFormat = {0, 0};
  }
  p->sheetFormat = {0, 0};
  p->defaultWidth = 9;
  std::memset(p->columnFormat, 0, sizeof p->columnFormat);
  std::memset(p->widths, 9, sizeof p->widths);
  // Set before the seek, so a sheet whose header cannot be reached counts as loaded with defaults
  // and is not tried again on each call.
  p->loadedSheet = s;
  // A header outside the file has no records: walking on from wherever the stream stood would
  // read other records each time, so a rebuilt chunk would get other formats.
  if (RECSEEK(&p->rec, p->table[std::clamp(s, 0, SC5_MAXSHEETS - 1)], 0) != 0) return;
  // Carried from record to record: a date style affects a sheet format that comes after it, and a
  // column record of four or five bytes replaces it with its own code, 0 if it has none.
  int dateStyle = 0;
  for (;;) {
    int32_t start = Tell(p);
    int t = Byte(p);
    if (t < 0) return;
    if (t == kRow || t == kEndSheet) {
      // Goes back to the type byte, because Find has to read the row or end record itself.
      SeekTo(p, start);
      return;
    }
    Header h{t, 0, 0, start};
    if (!ReadLength(p, &h)) return;
    int32_t used = 0;
    if (t == kDimension && h.length == 4) {
      uint16_t rows = Word(p), columns = Word(p);
      used = 4;
      p->lastRow = LastRowOf(rows, p->lastRow);
      p->lastColumn = LastColumnOf(columns, p->lastColumn);
    } else if (t == kDateStyle && h.length == 6) {
      Skip(p, 2);
      dateStyle = Byte(p);
      used = 3;
    } else if (t == kSheetFormat && h.length == 42) {
      Skip(p, 36);
      int w = Byte(p), style = Byte(p), format = Byte(p);
      used = 39;
      // A width of 0xFF means 1 and 0 means the standard 9. The memset below gives this width to
      // the whole table, so column records count just when they follow this one.
      p->defaultWidth = static_cast<BYTE>(w == 0xFF ? 1 : w == 0 ? 9 : w);
      if (style == 1 || style == 0x80) p->sheetFormat = ConvertFormat(format, style == 0x80, dateStyle);
      std::memset(p->widths, p->defaultWidth, sizeof p->widths);
    } else if (t == kColumnFormat && h.length >= 3 && h.length <= 5) {
      int c = Byte(p);
      Byte(p);
      int w = Byte(p);
      used = 3;
      int format = 0, code = 0;
      if (h.length >= 4) format = Byte(p), ++used;
      if (h.length == 5) code = Byte(p), ++used;
      if (h.length >= 4) dateStyle = code;
      if (c >= 0 && c < 255) {
        p->widths[c] = static_cast<BYTE>(w == 0xFF ? 1 : w == 0 ? p->defaultWidth : w);
        if (h.length >= 4) p->columnFormat[c] = ConvertFormat(format, false, code);
      }
    }
    Skip(p, h.length - used);
  }
}

// ---- Open -----------------------------------------------------------------------------------

int16_t Sc5StreamOpen(HFILE file, int16_t, LPCSTR, VWOPENINFO* info, HPROC proc) {
  RDSC5PROC* p = VwProc<RDSC5PROC>(proc);
  if (!p) return VWERR_NOMEMORY;
  // The frame is left as it is; the state before it starts from zero, which also makes the first
  // loaded sheet 0.
  std::memset(p, 0, offsetof(RDSC5PROC, frame));
  p->rec.handle = static_cast<int16_t>(file);
  p->rec.blockSize = RECBUFSIZE;
  p->spot.recordRow = -1;
  // A failed read gives -1, which matches no character, so a file shorter than the signature is
  // refused too.
  for (int i = 0; i < 12; ++i)
    if (Byte(p) != static_cast<unsigned char>(kSignature[i])) return VWERR_BADFILE;
  Header h = ReadHeader(p);
  if (h.type != kDimension || h.length != 4) return VWERR_BADFILE;
  uint16_t rows = Word(p), columns = Word(p);
  p->fileLastRow = LastRowOf(rows, 0);
  p->fileLastColumn = LastColumnOf(columns, 0);
  for (;;) {
    h = ReadHeader(p);
    if (h.type == -1) return VWERR_BADFILE;
    if (h.type == kSheetTable) break;
    Skip(p, h.length);
  }
  // Each sheet takes four bytes, so a length of 12 means three sheets and highSheet 2. The upper
  // limit must hold before the loop writes into the table.
  if (h.length == 0 || h.length % 4 || h.length / 4 > SC5_MAXSHEETS) return VWERR_BADFILE;
  p->highSheet = h.length / 4 - 1;
  for (int i = 0; i <= p->highSheet; ++i) {
    // Declarators are initialised from left to right, so the low word is read first.
    uint32_t lo = Word(p), hi = Word(p);
    p->table[i] = static_cast<int32_t>(lo | (hi << 16));
  }
  LoadSheet(p, 0, true);
  // Headers are done, so the saved place is the first row or end record.
  p->spot.pos = Tell(p);
  if (info) {
    info->charset = VWCHARSET_PC;
    std::memset(info->name, 0, sizeof info->name);
    std::strcpy(info->name, kFormats[0].name);
  }
  return VWERR_OK;
}

// ---- Section --------------------------------------------------------------------------------

int16_t Sc5StreamSection(HFILE file, HPROC proc) {
  RDSC5PROC* p = VwProc<RDSC5PROC>(proc);
  if (!p) return 0;
  VWPROCFRAME* f = &p->frame;
  p->rec.handle = static_cast<int16_t>(file);
  SheetStartSection(f, kDateBase, SODATE_1900LEAP);
  if (p->spot.sheet != p->loadedSheet) {
    // The walk goes on from where the previous sheet ended: sheets follow one another.
    int32_t back = Tell(p);
    LoadSheet(p, p->spot.sheet, true);
    SeekTo(p, back);
  }
  VwSortn<SORTN_STARTCELLINFO>(f);
  // Clamping keeps the loop within the sheet's column range and declares at least one column.
  int32_t last = std::clamp<int32_t>(p->lastColumn, 0, SHEET_MAXCOL);
  for (int i = 0; i <= last; ++i) SheetPutColumn(f, i, p->widths[i], nullptr);
  VwSortn<SORTN_ENDCELLINFO>(f);
  return 0;
}

// ---- Read -----------------------------------------------------------------------------------

int32_t RecordRow(const RDSC5PROC* p) { return p->spot.recordRow == -1 ? -1 : uint16_t(p->spot.recordRow); }

// Walks forward to the first cell at or after (row, column) whose column lies in first to last,
// tracking rows and implied columns on the way. On success the stream is back at the record's
// start for Put. It returns -1 at the end of the sheet or on a failed read.
int16_t Find(void* ctx, int first, int last, int32_t row, int column, int32_t* foundRow,
             int* foundColumn) {
  RDSC5PROC* p = static_cast<RDSC5PROC*>(ctx);
  for (;;) {
    Header h = ReadHeader(p);
    if (h.type == -1) return -1;
    int32_t used = 0;
    switch (h.type) {
      case kCell:
      case kNextCell: {
        if (h.type == kCell) {
          int c = Byte(p);
          used = 1;
          if (c < 0) return -1;
          p->spot.recordColumn = static_cast<uint8_t>(c);
        }
        int c = p->spot.recordColumn;
        int32_t r = RecordRow(p);
        // With band 2 to 4, row 7 and column 3, a cell at (7, 2) is passed over, while (7, 3) and
        // (8, 2) are taken. A cell at (8, 5) lies outside the band.
        if (c <= last && ((r == row && c >= column) || (r > row && c >= first))) {
          SeekTo(p, h.start);
          p->spot.foundRow = static_cast<uint16_t>(r);
          p->spot.foundColumn = static_cast<uint8_t>(c);
          *foundRow = r;
          *foundColumn = c;
          return 0;
        }
        // A skipped cell still moves the column on, since a kNextCell record carries none: after a
        // kCell in column 3 it means column 4.
        p->spot.recordColumn = static_cast<uint8_t>(c + 1);
        break;
      }
      case kRow:
        if (h.length >= 2) p->spot.recordRow = static_cast<int16_t>(Word(p)), used = 2;
        p->spot.recordColumn = 0;
        // Cleared first, so a row record without a format does not inherit the previous row's.
        p->spot.rowFormat = {0, 0};
        if (h.length >= 3) {
          int format = Byte(p);
          int code = h.length >= 4 ? Byte(p) : 0;
          used = h.length >= 4 ? 4 : 3;
          p->spot.rowFormat = ConvertFormat(format, false, code);
        }
        break;
      case kEndSheet:
        Skip(p, h.length);
        // Stored in 16 bits, 0xFFFF would read back as -1, the mark for no row yet; hence the
        // limit of 0xFFFE.
        p->spot.recordRow = static_cast<int16_t>(std::min<int32_t>(p->lastRow + 1, 0xFFFE));
        return -1;
      // Header records of the following sheet land here too and are skipped, as LoadSheet has read
      // them already.
      default: break;
    }
    Skip(p, h.length - used);
  }
}

// The text of a string value into p->text.
void StringValue(RDSC5PROC* p, const BYTE* v, int32_t* rest) {
  int n = 0;
  // The tenth byte, 4, marks up to nine characters held in the value itself. Otherwise a first
  // byte of 1 means five characters here and v[7] more in the stream, and other values hold up to
  // eight from v[1].
  if (v[9] == 4) {
    while (n < 9 && v[n]) p->text[n] = static_cast<char>(v[n]), ++n;
  } else if (v[0] == 1) {
    while (n < 5 && v[1 + n]) p->text[n] = static_cast<char>(v[1 + n]), ++n;
    for (int i = 0; i < v[7] && *rest > 0; ++i) {
      int c = Byte(p);
      --*rest;
      if (c <= 0) break;
      p->text[n++] = static_cast<char>(c);
    }
  } else {
    while (n < 8 && v[1 + n]) p->text[n] = static_cast<char>(v[1 + n]), ++n;
  }
  p->text[n] = 0;
}

// Expects the stream at the cell record where Find left it and, if it is one, leaves it just past
// that record. The column comes from the argument, so the record's own column byte is read and
// dropped.
int16_t Put(void* ctx, int32_t, int column) {
  RDSC5PROC* p = static_cast<RDSC5PROC*>(ctx);
  VWPROCFRAME* f = &p->frame;
  Header h = ReadHeader(p);
  if (h.type != kCell && h.type != kNextCell) {
    // The record is not a cell, so it is put back for the next Find and the place is filled with
    // an empty cell.
    if (h.type != -1) SeekTo(p, h.start);
    SheetPutEmpty(f);
    return 0;
  }
  int32_t rest = h.length;
  if (h.type == kCell) Byte(p), --rest;
  // Fixed before the body is read, so the final seek is right however many bytes a branch takes.
  int32_t end = h.start + h.size + h.length;
  // The next cell record takes the column after this one.
  p->spot.recordColumn = static_cast<uint8_t>(column + 1);
  int flags = Byte(p), format = Byte(p), style = Byte(p);
  Byte(p);
  rest -= 4;
  if (flags < 0 || rest < 0) {
    SeekTo(p, end);
    SheetPutEmpty(f);
    return 0;
  }
  // A style byte of 16 selects the newer format layout. The flags byte doubles as the date style,
  // of which ConvertFormat uses the low four bits.
  SC5FORMAT m = Merge(p, ConvertFormat(format, style == 16, flags), column);
  int label = LabelAlign(m);
  uint16_t textAlign = 0;
  bool isText = true;
  CHCELL cell = SheetCell(CHST_EMPTY);
  p->text[0] = 0;
  // Bytes of the record a label or text may take after the four leading ones.
  int32_t room = std::min<int32_t>(rest, kTextCap - 4);
  // Stops at a zero byte, a failed read or max characters, and terminates the text in each case.
  auto readChars = [&](int32_t max) {
    int n = 0;
    while (n < max) {
      int c = Byte(p);
      if (c <= 0) break;
      p->text[n++] = static_cast<char>(c);
    }
    p->text[n] = 0;
  };
  // With none of these bits set it is a label, whose first byte is a prefix and not text. The
  // merged alignment comes first; an apostrophe matters just when that is neither 2 nor 3.
  if (!(flags & 0xD0)) {
    int prefix = room > 0 ? Byte(p) : 0;
    if (prefix > 0) readChars(room - 1);
    textAlign = label == 2 ? 1 : label == 3 ? 2 : prefix == '\'' ? 3 : 0;
  } else if (flags & 0x10) {
    readChars(room);
    for (char* c = p->text; *c; ++c)
      if (*c == '`') *c = '.';
    textAlign = NumberAlignment(m);
  } else {
    BYTE v[10] = {};
    int got = 0;
    // A short record leaves the remaining bytes 0, and a missing tenth byte then selects the
    // number case.
    for (; got < 10 && got < rest; ++got) v[got] = static_cast<BYTE>(Byte(p));
    rest -= got;
    switch (v[9]) {
      case 0:
      case 2:
        isText = false;
        // Tag 2 makes the value a date whatever kind was merged; the mask keeps the style, which
        // picks the date layout, and the decimals bit.
        if (v[9] == 2) m.a = static_cast<BYTE>((m.a & 0xF0) | 11);
        if (SheetDoubleKind(v)) {
          cell.storage = CHST_ERROR;
        } else {
          cell.storage = CHST_DOUBLE;
          SheetSetDouble(&cell, v);
        }
        break;
      case 1:
      case 4:
        StringValue(p, v, &rest);
        textAlign = label == 2 ? 1 : label == 3 ? 2 : 0;
        break;
      case 8:
      case 22:
        isText = false;
        cell.storage = CHST_ERROR;
        break;
      // An unknown tag gives a text cell with the empty string set earlier.
      default: textAlign = 0; break;
    }
  }
  SeekTo(p, end);
  if (isText) {
    SheetPutText(f, textAlign, 0, p->text, static_cast<uint16_t>(std::strlen(p->text)));
    return 0;
  }
  cell.alignment = NumberAlignment(m);
  // Error cells keep their alignment but get no display fields.
  if (cell.storage == CHST_DOUBLE) DisplayFields(m, &cell);
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&cell));
  return 0;
}

// Moves the spot alone. The loadedSheet field keeps the old number, and that difference makes the
// next section call load the new headers.
void NextSheet(void* ctx) {
  RDSC5PROC* p = static_cast<RDSC5PROC*>(ctx);
  ++p->spot.sheet;
  p->spot.row = 0;
}

int16_t Sc5StreamRead(HFILE file, HPROC proc) {
  RDSC5PROC* p = VwProc<RDSC5PROC>(proc);
  if (!p) return 0;
  p->rec.handle = static_cast<int16_t>(file);
  if (p->spot.sheet != p->loadedSheet) {
    // A seek back into another sheet: its header, then the spot's place again.
    LoadSheet(p, p->spot.sheet, false);
    SeekTo(p, p->spot.pos);
  }
  SheetWalker w{p, Find, Put, NextSheet};
  // The last argument tells the walk whether another sheet follows: with highSheet 2 it is true
  // for sheets 0 and 1 and false for 2.
  return SheetWalk(&p->frame, w, &p->spot.row, p->spot.sheet < p->highSheet);
}

int16_t Sc5StreamTell(HFILE file, HPROC proc) {
  RDSC5PROC* p = VwProc<RDSC5PROC>(proc);
  if (p) RecStreamTell(file, &p->rec, &p->spot);
  return 0;
}

// Restores the spot and not the sheet's widths or formats; the next section or read call notices a
// changed sheet number and loads them.
int16_t Sc5StreamSeek(HFILE file, HPROC proc) {
  RDSC5PROC* p = VwProc<RDSC5PROC>(proc);
  if (!p) return -1;
  return RecStreamSeek(file, &p->rec, &p->frame, &p->spot);
}

}  // namespace

// The dynamicSize stops where the frame begins, the same boundary that opening clears up to, so a
// field added after the frame would fall outside both.
extern const VWREADERDESC VwReaderDesc = {
    .spotSize = RDSC5_SAVESIZE,
    .dynamicSize = offsetof(RDSC5PROC, frame),
    .procSize = sizeof(RDSC5PROC),
    .staticSize = 14,
    .filterLevel = VWFILTERLEVEL_350,
    .formats = kFormats,
    .formatCount = 1,
    .streamOpen = Sc5StreamOpen,
    .streamSection = Sc5StreamSection,
    .streamRead = Sc5StreamRead,
    .streamTell = Sc5StreamTell,
    .streamSeek = Sc5StreamSeek,
};
