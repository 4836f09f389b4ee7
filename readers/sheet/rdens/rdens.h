// rdens's instance record: Enable spreadsheets.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDENS_SAVESIZE 18
#define ENS_MAXCOLUMNS 1020
// The spot's defaults word: record 10's format byte, with this bit once one was read.
#define ENS_DEFAULTS_SET 0x100

#pragma pack(push, 1)
struct RDENSSPOT {
  int32_t pos;          // stream position (a record start at the start of a row)
  uint16_t version;
  uint16_t lastColumn;
  // Both kept here so a rebuilt chunk sees them as its first build did.
  uint16_t multiSheet;  // a record 18 was read and no sheet change has taken it yet
  uint16_t defaults;    // the last record 10's format byte | ENS_DEFAULTS_SET
  uint16_t row;         // from 1
  uint16_t column;      // from 1; 0 before a row's first position
  uint16_t sheet;       // from 0
};
#pragma pack(pop)
static_assert(sizeof(RDENSSPOT) == RDENS_SAVESIZE);

struct RDENSPROC {
  RDENSSPOT spot;
  BYTE widths[ENS_MAXCOLUMNS + 1];  // columns 1 to 1020
  // The cell record that lies ahead of the walk, read once while empty positions go out;
  // valid only while the stream stands at its start.
  int32_t aheadStart;
  uint16_t aheadType, aheadLength, aheadColumnWord, aheadRow;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDENSPROC>());
