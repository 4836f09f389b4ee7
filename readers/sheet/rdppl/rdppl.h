// rdppl's instance record: PFS: Plan worksheets.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDPPL_SAVESIZE 11

#pragma pack(push, 1)
struct RDPPLSPOT {
  int32_t pos;        // stream position
  uint16_t row;       // current row
  uint16_t sheet;     // current sheet
  uint8_t foundColumn;
  uint16_t foundRow;
};
#pragma pack(pop)
static_assert(sizeof(RDPPLSPOT) == RDPPL_SAVESIZE);

// A column's chain of format and cell records and where the walk stands in it. Everything
// before the cursor lies in rows below cursorRow; the walk starts again from the first record
// when it asks for an earlier row.
struct PPLCHAIN {
  int32_t first;
  int32_t cursor;
  int32_t cursorRow;
};

struct RDPPLPROC {
  RDPPLSPOT spot;
  RECBUFFER rec;
  int32_t highSheet, highRow, highColumn;
  int32_t titleLastRow;                   // the last row with a row title
  int32_t dataStart, firstRowTitle, firstDescriptor;
  int32_t loadedSheet;
  int32_t sheetLastRow, sheetLastColumn;  // of the loaded sheet
  BYTE rowTitleWidth, defaultWidth;
  uint16_t defaultFormat;
  BYTE startRow;                          // 1 when the file has nothing past row 0
  // Date and time settings: the date part's +6 word, +8 and order; the time part's +8, order.
  uint16_t dateFlags, dateTime, dateOrder, timeFlags, timeOrder;
  BYTE widths[256];
  uint16_t columnFormat[256];
  int32_t descriptor[256];                // the loaded sheet's descriptor record of each column
  PPLCHAIN chain[256];
  PPLCHAIN rowTitles;
  // The row title last looked up: its row (-1 none), record position (-1 none) and format.
  int32_t titleRow, titlePos;
  uint16_t titleFormat;
  char title[36];                         // the worksheet title
  char text[256];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPPLPROC>());
