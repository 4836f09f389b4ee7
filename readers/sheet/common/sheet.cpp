// Shared pieces of the spreadsheet readers.
#include "sheet.h"

#include <cstring>

// Turns columns, cells, text and 1-2-3 number formats into the structures and calls the chunker
// takes. The walk asks the reader's find callback for the next cell, fills the gap before it with
// empty cells and lets the put callback send the cell itself. The two format mappers look up a
// Fields record by class or special code and store it through the common flag setter. No state is
// kept here between calls: the row belongs to the caller and the sheet data to the reader's
// context.
void SheetColumnLetters(int column, char* out) {
  if (column < 0) column = 0;
  if (column < 26) {
    out[0] = static_cast<char>('A' + column);
    out[1] = 0;
  } else {
    // The first letter has no zero digit, hence the - 1: column 26 gives 0 and 0, "AA", and 255
    // gives 8 and 21, "IV". Two letters reach as far as 701, "ZZ".
    out[0] = static_cast<char>('A' + column / 26 - 1);
    out[1] = static_cast<char>('A' + column % 26);
    out[2] = 0;
  }
}

void SheetPutColumn(VWPROCFRAME* f, int column, uint16_t width, const char* heading) {
  CHCOLUMNINFO info{};
  info.size = sizeof info;
  info.width = width;
  if (heading) {
    // Copies at most one byte less than the field holds; info starts zeroed, so even a cut heading
    // stays terminated.
    std::strncpy(info.heading, heading, sizeof info.heading - 1);
  } else {
    SheetColumnLetters(column, info.heading);
  }
  VwSortn<SORTN_PUTCOLUMNINFO>(f, static_cast<const CHCOLUMNINFO*>(&info));
}

void SheetStartSection(VWPROCFRAME* f, int32_t dateBase, uint16_t dateFlags) {
  VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_SHEET));
  VwSortn<SORTN_SETDATEBASE>(f, dateBase, dateFlags);
}

CHCELL SheetCell(uint16_t storage) {
  CHCELL c{};
  c.size = sizeof c;
  c.storage = storage;
  return c;
}

void SheetPutEmpty(VWPROCFRAME* f) {
  CHCELL c = SheetCell(CHST_EMPTY);
  VwSortn<SORTN_PUTDATACELL>(f, static_cast<const CHCELL*>(&c));
}

void SheetPutText(VWPROCFRAME* f, uint16_t alignment, uint16_t attributes, const char* text,
                  uint16_t length) {
  CHTEXTCELLHDR hdr{sizeof(CHTEXTCELLHDR), alignment, attributes};
  // The last argument of each call tells whether more text follows. A length of 300 goes out as
  // 128, 128 and 44 bytes with 1, 1 and 0.
  uint16_t n = length > SHEET_TEXTPIECE ? SHEET_TEXTPIECE : length;
  VwSortn<SORTN_PUTTEXTCELL>(f, static_cast<const CHTEXTCELLHDR*>(&hdr), n, text,
                             uint16_t(length > n));
  for (uint16_t done = n; done < length; done += n) {
    n = length - done > SHEET_TEXTPIECE ? SHEET_TEXTPIECE : length - done;
    VwSortn<SORTN_PUTMORETEXT>(f, n, text + done, uint16_t(done + n < length));
  }
}

void SheetSetInt(CHCELL* cell, int32_t value) {
  // The integer covers only four bytes of the field, so the rest is cleared to leave nothing of an
  // earlier double behind.
  std::memset(cell->value, 0, sizeof cell->value);
  std::memcpy(cell->value, &value, sizeof value);
}

void SheetSetDouble(CHCELL* cell, const BYTE* eightBytes) {
  std::memset(cell->value, 0, sizeof cell->value);
  std::memcpy(cell->value, eightBytes, 8);
}

void SheetSetFlags(CHCELL* cell, uint16_t display, uint16_t formatFlags, uint16_t dateTimeFlags,
                   uint16_t decimals) {
  cell->display = display;
  // One word carries two bytes: 0x2200 stores 0 in numberFlags and 0x22 in dateFlags.
  cell->numberFlags = static_cast<BYTE>(formatFlags);
  cell->dateFlags = static_cast<BYTE>(formatFlags >> 8);
  cell->dateTimeFlags = dateTimeFlags;
  cell->decimals = decimals;
}

int SheetDoubleKind(const BYTE* b) {
  // The 11 exponent bits are the low 7 of b[7] and the high 4 of b[6]. For 1.0 these bytes are
  // 0x3F and 0xF0, which gives 0x3FF; all bits set marks an infinity or not a number.
  unsigned exponent = ((b[7] & 0x7F) << 4) | (b[6] >> 4);
  if (exponent != 0x7FF) return 0;
  bool fraction = (b[6] & 0x0F) || b[5] || b[4] || b[3] || b[2] || b[1] || b[0];
  return fraction ? 1 : 2;
}

namespace {

// The decimals member is a digit count for number displays, but the order word for dates and
// times.
struct Fields {
  uint16_t display, format, dateTime, decimals;
};

// Class-7 display fields by special code; codes without an entry show as general.
Fields SpecialFields(int k) {
  switch (k) {
    // These are the values SheetParseUserFormat builds for "d-mmm-yy": 0x20 short month name and
    // 0x02 dash in the high byte, 0x20 day plus 0x01 two-digit year, and order 64*1 + 8*2 + 512*3
    // = 0x650.
    case 2: return {CHDT_DATE, 0x2200, 0x21, 0x650};
    case 3: return {CHDT_DATE, 0x2200, 0x20, 0x50};
    case 4: return {CHDT_DATE, 0x2200, 1, 0x408};
    // The time bits match the user-format parser: 4 with seconds, 2 without, plus 8 for the
    // twelve-hour clock, so 12 is both.
    case 7: return {CHDT_TIME, 0, 12, 0x1000};
    case 8: return {CHDT_TIME, 0, 10, 0x1000};
    case 9: return {CHDT_DATE, 0x4100, 0x21, 0x688};
    case 10: return {CHDT_DATE, 0x4100, 0x20, 0x88};
    case 11: return {CHDT_TIME, 0, 4, 0x1000};
    case 12: return {CHDT_TIME, 0, 2, 0x1000};
    case 16: return {CHDT_DATE, 0x4100, 1, 0x408};
    case 17: return {CHDT_DATE, 0x4100, 0x21, 0x650};
    case 18: return {CHDT_DATE, 0x4800, 0x21, 0x2D0};
    case 19: return {CHDT_DATE, 0x2000, 0, 8};
    case 20: return {CHDT_DATE, 0x2800, 0x20, 0x88};
    case 21: return {CHDT_DATE, 0xA800, 0, 0x408};
    case 22: return {CHDT_DATE, 0xA800, 0x20, 0x688};
    case 23: return {CHDT_DATE, 0, 0x40, 1};
    case 24: return {CHDT_DATE, 0x1000, 0, 8};
    case 25: return {CHDT_DATE, 0, 0x80, 1};
    case 26: return {CHDT_DATE, 0x8000, 0, 0x200};
    case 27: return {CHDT_DATE, 0, 1, 0x200};
    case 30: return {CHDT_BOOLEAN, 0, 0, 0};
    default: return {CHDT_GENERAL, 0, 0, 0};
  }
}

// Classes 0 to 6 of a format byte (class 7 goes by its special codes).
Fields ClassFields(int cls, int n) {
  switch (cls) {
    case 0: return {CHDT_FIXED, 0, 0, uint16_t(n)};
    case 1: return {CHDT_EXPONENTIAL, 0, 0, uint16_t(n)};
    // The 9 joins the thousands bit 8 and the parentheses bit 1, as the user-format parser sets
    // them.
    case 2: return {CHDT_CURRENCY, 9, 0, uint16_t(n)};
    case 3: return {CHDT_PERCENT, 0, 0, uint16_t(n)};
    case 4: return {CHDT_FIXED, 9, 0, uint16_t(n)};
    default: return {CHDT_GENERAL, 0, 0, 0};
  }
}

}  // namespace

void SheetMapLotusFormat(CHCELL* cell, BYTE format, int special) {
  int cls = (format >> 4) & 7, n = format & 15;
  Fields fl = ClassFields(cls, n);
  if (cls == 7) {
    int k = special ? special : n;
    if (k == 0 || k == 5) cell->alignment = 0;
    // Replaces the general fields that ClassFields returned for class 7.
    fl = SpecialFields(k);
    // An integer cell counts whole days and has no time of day, so its value becomes 0 under a
    // time format. The storage must be set before this call.
    if (fl.display == CHDT_TIME && cell->storage == CHST_INT16) SheetSetInt(cell, 0);
  }
  SheetSetFlags(cell, fl.display, fl.format, fl.dateTime, fl.decimals);
}

namespace {

const BYTE kLics[128] = {
    0x60, 0x27, 0x5E, 0x22, 0x7E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x60, 0x27, 0x5E, 0x22, 0x7E, 0x40, 0x5F, 0x1E, 0x1F, 0xFF, 0xF9, 0x1B, 0xFF, 0xFF, 0xFF, 0xFF,
    0x9F, 0xAD, 0x9B, 0x9C, 0x22, 0x9D, 0x9E, 0x15, 0x40, 0x40, 0xA6, 0xAE, 0x7F, 0xE3, 0xF2, 0xF6,
    0xF8, 0xF1, 0xFD, 0x40, 0x22, 0xE6, 0x14, 0xF9, 0x40, 0x40, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,
    0x40, 0x40, 0x40, 0x40, 0x8E, 0x8F, 0x92, 0x80, 0x40, 0x90, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40,
    0x40, 0xA5, 0x40, 0x40, 0x40, 0x40, 0x99, 0x40, 0x40, 0x40, 0x40, 0x40, 0x9A, 0x40, 0x40, 0xE1,
    0x85, 0xA0, 0x83, 0x40, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x40, 0xA4, 0x95, 0xA2, 0x93, 0x40, 0x94, 0x40, 0x40, 0x97, 0xA3, 0x96, 0x81, 0x98, 0x40, 0xFF,
};

}  // namespace

BYTE SheetLicsTo437(BYTE c) { return c < 0x80 ? c : kLics[c - 0x80]; }

void SheetBand(VWPROCFRAME* f, int* first, int* last) {
  // Preset to the full width, which stands if the chunker leaves the array untouched.
  WORD band[2] = {0, SHEET_MAXCOL};
  VwSortn<SORTN_GETINFO>(f, int16_t(1), static_cast<void*>(band));
  *first = band[0] > SHEET_MAXCOL ? SHEET_MAXCOL : band[0];
  *last = band[1] > SHEET_MAXCOL ? SHEET_MAXCOL : band[1];
}

int16_t SheetWalk(VWPROCFRAME* f, const SheetWalker& w, uint16_t* rowIo, bool moreSheets) {
  int first, last;
  SheetBand(f, &first, &last);
  int16_t endBreak = moreSheets ? SOBREAK_SECTION : SOBREAK_EOF;
  if (last < first) {
    VwSortn<SORTN_PUTBREAK>(f, endBreak, int32_t(0));
    return 0;
  }
  // Held in 32 bits so that the step past row 0xFFFF is seen instead of wrapping to 0.
  int32_t row = *rowIo;
  int column = first;
  // Moves to the next position of the band; false past the last row a sheet can have.
  auto advance = [&] {
    if (column < last) {
      ++column;
    } else {
      column = first;
      ++row;
    }
    *rowIo = static_cast<uint16_t>(row > 0xFFFF ? 0xFFFF : row);
    return row <= 0xFFFF;
  };
  for (;;) {
    int32_t cellRow = 0;
    int cellColumn = 0;
    if (w.find(w.ctx, first, last, row, column, &cellRow, &cellColumn) != 0) break;
    bool inside = true;
    // Fills up to the cell found. In a band of 0 to 3, from row 5 column 2 to a cell at row 6
    // column 1, empty cells go out at (5,2), (5,3) and (6,0).
    while (row < cellRow || (row == cellRow && column < cellColumn)) {
      SheetPutEmpty(f);
      inside = advance();
      // The position moves on before the break is sent, because an answer of 1 ends the read at
      // once and *rowIo must be up to date by then.
      if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) return 0;
      if (!inside) break;
    }
    if (!inside) break;
    while (w.put(w.ctx, row, column) == 1) {
    }
    inside = advance();
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) return 0;
    if (!inside) break;
  }
  // The row in progress is completed with empty cells: a chunk rebuilt on its own gets a slot
  // for every cell of its last row only from the reader.
  while (column != first) {
    SheetPutEmpty(f);
    advance();
    if (VwSortn<SORTN_PUTBREAK>(f, int16_t(SOBREAK_CELL), int32_t(0)) == 1) return 0;
  }
  if (moreSheets) {
    *rowIo = 0;
    w.nextSheet(w.ctx);
  }
  VwSortn<SORTN_PUTBREAK>(f, endBreak, int32_t(0));
  return 0;
}

void SheetMapLotusFormatMerged(CHCELL* cell, BYTE format) {
  int cls = (format >> 4) & 7, n = format & 15;
  // Must be read before SheetSetFlags overwrites these three fields.
  bool ownFlags = cell->numberFlags || cell->dateFlags || cell->dateTimeFlags;
  Fields fl = ClassFields(cls, n);
  if (cls == 7) {
    if (n == 0 || n == 5 || n == 13) cell->alignment = 0;
    fl = SpecialFields(n);
    if (fl.display == CHDT_TIME && cell->storage == CHST_INT16 && !ownFlags) SheetSetInt(cell, 0);
  }
  // Rebuilds the word SheetSetFlags will split again, so the cell's own bits survive beside those
  // of the format.
  uint16_t flags = static_cast<uint16_t>(cell->numberFlags | (cell->dateFlags << 8) | fl.format);
  SheetSetFlags(cell, fl.display, flags, static_cast<uint16_t>(cell->dateTimeFlags | fl.dateTime),
                fl.decimals);
}
