// rdqpw's instance record: Quattro Pro for Windows notebooks.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#include "userformat.h"

#define RDQPW_SAVESIZE 21
#define QPW_MAXUSERFORMATS 16
#define QPW_MAXFONTS 128

#pragma pack(push, 1)
// A user format (record 0xE6) as the cells use it.
struct QPWUSERFORMAT {
  uint16_t id;
  uint16_t display;   // CHDT_*
  uint16_t order;     // the cell's +10: decimals, or the date order word
  uint16_t flags;     // the cell's +6 word: number flags, date flags in the high byte
  uint16_t dateTime;  // the cell's +8
};
static_assert(sizeof(QPWUSERFORMAT) == 10);

struct RDQPWSPOT {
  int32_t pos;          // stream position
  uint16_t row;         // current row
  uint16_t column;      // current column
  uint16_t highColumn;  // highest column of the sheet
  uint16_t rowsEnd;     // highest row + 1
  uint8_t sheet;        // sheet number
  int32_t dataStart;    // the sheet's first data record
  int32_t dataEnd;      // its end-sheet record
};
#pragma pack(pop)
static_assert(sizeof(RDQPWSPOT) == RDQPW_SAVESIZE);

struct RDQPWPROC {
  RDQPWSPOT spot;
  int32_t firstCell[256];   // each column's first cell record, 0 none
  int32_t cursorPos[256];   // the record after the last cell found in the column, 0 none
  uint16_t cursorRow[256];  // the row after that cell
  int32_t loadedStart;      // data start of the sheet the column table belongs to, -1 none
  int32_t firstStyle;       // the first style record, 0 none
  QPWUSERFORMAT userFormats[QPW_MAXUSERFORMATS];
  uint16_t userFormatCount;
  BYTE fonts[QPW_MAXFONTS];  // attributes of fonts 1 to 128
  uint16_t fontCount;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDQPWPROC>());
