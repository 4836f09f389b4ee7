// What every spreadsheet reader shares: column headings, cells handed to the chunker in the
// agreed form, the walk of one read call over a column band, and the 1-2-3 format-byte map.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>

// Highest column a sheet reader delivers.
#define SHEET_MAXCOL 255
// Text cells go to the chunker in pieces of at most this many bytes.
#define SHEET_TEXTPIECE 128
// Julian day of serial 0 in the 1900 date system (31 December 1899).
#define SHEET_DATEBASE1900 2415020L

// The default heading of a column: A to Z, then AA, AB, ... (IV for 255). out holds 3 bytes.
void SheetColumnLetters(int column, char* out);

// One CHCOLUMNINFO; a null heading takes the column letters.
void SheetPutColumn(VWPROCFRAME* f, int column, uint16_t width, const char* heading);
// Section type and date base.
void SheetStartSection(VWPROCFRAME* f, int32_t dateBase, uint16_t dateFlags);

// A data cell with only size and storage set; the reader fills the rest.
CHCELL SheetCell(uint16_t storage);
void SheetPutEmpty(VWPROCFRAME* f);
// A text cell, its text in pieces of SHEET_TEXTPIECE bytes.
void SheetPutText(VWPROCFRAME* f, uint16_t alignment, uint16_t attributes, const char* text,
                  uint16_t length);
// The value field of a cell: a signed 32-bit integer (CHST_INT16) or an IEEE double.
void SheetSetInt(CHCELL* cell, int32_t value);
void SheetSetDouble(CHCELL* cell, const BYTE* eightBytes);
void SheetSetFlags(CHCELL* cell, uint16_t display, uint16_t formatFlags, uint16_t dateTimeFlags,
                   uint16_t decimals);

// An IEEE double's kind from its 8 little-endian bytes: 0 a number, 1 not a number,
// 2 an infinity.
int SheetDoubleKind(const BYTE* eightBytes);

// The display fields of a 1-2-3 format byte (class in bits 4 to 6, n in bits 0 to 3). special
// is a code 1 to 31 that stands for n in class 7 (0: use n). Integer cells with a time format
// lose their value's day part.
void SheetMapLotusFormat(CHCELL* cell, BYTE format, int special);

// Code page 437 for a byte 0x80 to 0xFF of the 1-2-3 international character set: 0xFF means
// the byte is dropped, '@' that it has no equivalent.
BYTE SheetLicsTo437(BYTE c);

// The column band the chunker asks for, each end held to SHEET_MAXCOL.
void SheetBand(VWPROCFRAME* f, int* first, int* last);

// ---- The walk of one read call ----------------------------------------------------------------
// The reader's side of the walk. find: the next cell of the current sheet inside the band
// [first, last] at or after (row, column): 0 with its row and column stored, -1 for none.
// put: sends the cell at (row, column), or an empty cell: 0 sent, 1 call again.
// nextSheet: called once the sheet is left for the next one (row and column are 0 by then).
struct SheetWalker {
  void* ctx;
  int16_t (*find)(void* ctx, int first, int last, int32_t row, int column, int32_t* foundRow,
                  int* foundColumn);
  int16_t (*put)(void* ctx, int32_t row, int column);
  void (*nextSheet)(void* ctx);
};

// Runs the walk from the row *row (the read starts at the band's first column); *row follows
// it. moreSheets: the current sheet is not the last. Always 0.
int16_t SheetWalk(VWPROCFRAME* f, const SheetWalker& w, uint16_t* row, bool moreSheets);

// A record's type and length words (little-endian) read over a record buffer, and where the
// record starts; type -1 when the four bytes are not there.
struct SheetRecordHeader {
  int32_t type;
  uint16_t length;
  int32_t start;
};
// The same over any input: get answers the next byte, or -1 at the end.
template <class GetByte>
SheetRecordHeader SheetReadHeaderFrom(int32_t start, GetByte get) {
  SheetRecordHeader h{-1, 0, start};
  int b[4];
  for (int& v : b) {
    v = get();
    if (v < 0) return h;
  }
  h.type = b[0] | (b[1] << 8);
  h.length = static_cast<uint16_t>(b[2] | (b[3] << 8));
  return h;
}
inline SheetRecordHeader SheetReadRecordHeader(RECBUFFER* rec) {
  return SheetReadHeaderFrom(RECTELL(rec), [rec] { return RecGetByte(rec); });
}

// The 1-2-3 Release 3 form of the map: the flag words the cell already holds (a small
// number's scale code) are kept and the format's flags are added to them; class 7 knows the
// codes 0 to 15, of which 0, 5 and 13 align left. An integer cell with no flags of its own
// loses its day part under a time format.
void SheetMapLotusFormatMerged(CHCELL* cell, BYTE format);
