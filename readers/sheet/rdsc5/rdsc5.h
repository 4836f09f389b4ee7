// rdsc5's instance record: SuperCalc 5 worksheets.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

// The row record's format travels in the spot too: a chunk rebuilt on its own starts after
// the row record that set it.
#define RDSC5_SAVESIZE 16
#define SC5_MAXSHEETS 255

#pragma pack(push, 1)
// A format descriptor: A kind (bits 0-3), date or time style (4-6), carries decimals (7);
// B decimals (0-3), label alignment (4-5), number alignment (6-7).
struct SC5FORMAT {
  BYTE a;
  BYTE b;
};

struct RDSC5SPOT {
  int32_t pos;          // stream position (a record start)
  uint16_t sheet;       // current sheet
  uint16_t row;         // current row
  int16_t recordRow;    // row number of the last row record read, -1 before the first
  uint16_t foundRow;    // the next cell found
  uint8_t foundColumn;
  uint8_t recordColumn; // column of the last cell record
  SC5FORMAT rowFormat;  // the format of the last row record read
};
#pragma pack(pop)
static_assert(sizeof(RDSC5SPOT) == RDSC5_SAVESIZE);

struct RDSC5PROC {
  RDSC5SPOT spot;
  RECBUFFER rec;
  int32_t highSheet;
  int32_t fileLastRow, fileLastColumn;
  int32_t table[SC5_MAXSHEETS];
  int32_t loadedSheet;
  int32_t lastRow, lastColumn;
  BYTE defaultWidth;
  BYTE widths[256];
  SC5FORMAT sheetFormat;
  SC5FORMAT columnFormat[256];
  char text[300];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDSC5PROC>());
