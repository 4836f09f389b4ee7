// rdwk3's instance record: 1-2-3 Release 3 and Windows Release 4 worksheets.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDWK3_SAVESIZE 18
// Entries of one block of the row-position store (one user record of 256 bytes).
#define WK3_BLOCKROWS 64

#pragma pack(push, 1)
struct RDWK3SPOT {
  int32_t pos;         // stream position of the next record
  int32_t linear;      // linear row index of the current row
  uint16_t block;      // the row-position block held in memory
  uint16_t row;        // current row
  uint16_t cellRow;    // the next cell found
  uint16_t cellColumn;
  uint16_t sheet;      // current sheet (section)
};
#pragma pack(pop)
static_assert(sizeof(RDWK3SPOT) == RDWK3_SAVESIZE);

struct RDWK3ROWFORMAT {
  BYTE format;
  BYTE flags;
};

struct RDWK3PROC {
  RDWK3SPOT spot;
  int32_t positions[WK3_BLOCKROWS];  // the block of the row-position store in memory
  int32_t heldBlock;                 // which block positions holds, -1 none
  BUFWINDOWS buf;
  // From the beginning record.
  uint16_t lastRow;
  int32_t lastSheet, lastColumn;
  BYTE charset;
  BYTE oneDefault;       // every sheet takes sheet 0's default format
  // Per sheet.
  BYTE defaultWidth[256];
  BYTE defaultFormat[256];
  uint16_t highColumn[256];
  uint16_t highRow[256];
  int32_t base[257];     // linear index of each sheet's row 0
  BYTE extentSeen;
  BYTE rowFormats;       // row-format records are present
  BYTE storeBuilt;
  int32_t declaredSheet;
  int32_t widthFirst, widthCursor;
  int32_t widthSheet;    // sheet of the last width record taken, -1 none
  int32_t rowFormatFirst;
  int32_t lastParsed;    // position of the row-format record the current formats come from
  int32_t lastStored;    // linear index of the last entry entered in the store
  RDWK3ROWFORMAT formats[256];
  BYTE widthPairs[256][2];
  int32_t widthPairCount;
  char text[512];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWK3PROC>());
