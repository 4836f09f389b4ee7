// rdxl's instance record: Excel 2.x to 4.0 worksheets.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <fileid.h>
#include <frame.h>
#include <input.h>

#include "userformat.h"

#define RDXL_SAVESIZE 12

#pragma pack(push, 1)
struct RDXLSPOT {
  int32_t pos;        // stream position of the next record
  uint16_t row;       // current row
  uint16_t cellRow;   // the next cell found
  uint16_t cellColumn;
  uint16_t done;      // the end of the records was reached
};
#pragma pack(pop)
static_assert(sizeof(RDXLSPOT) == RDXL_SAVESIZE);

struct RDXLPROC {
  RDXLSPOT spot;
  RECBUFFER rec;
  uint16_t xf[256];   // bits 0-3 font attributes, 4-6 alignment code, 8-15 number format
  uint16_t xfCount;
  uint16_t fonts[256];
  uint16_t fontCount;
  uint16_t version;   // 2, 3 or 4
  uint16_t refStyle;  // 1 letters, 0 numbers
  uint16_t defaultWidth;
  uint16_t date1904;
  int32_t widthPos;   // first column-width record, -1 none
  int32_t lastColumn;
  char text[257];
  // FORMAT records by number-format index: those past the built-in ones are the file's own.
  SHEETUSERFORMAT formats[256];
  uint8_t formatRead[256];
  uint16_t formatCount;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDXLPROC>());

// Fills the display fields of a cell for an Excel number-format index (-1: none).
extern "C" int16_t GETSOFORMAT(int16_t index, CHCELL* cell, HPROC proc);
