// rdwks's instance record: the record-structured worksheet family (1-2-3 Releases 1 and 2,
// Symphony, Works, VP-Planner, Mosaic Twin, Quattro and Quattro Pro, generic WKS).
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDWKS_SAVESIZE 12

// Variant bits, set by the open.
#define WKS_PLAIN 0x01
#define WKS_WINDOW 0x02        // a long window record: default format and width, control codes filtered
#define WKS_WORKS 0x04         // cell-format record after each cell, default width 10
#define WKS_MULTISHEET 0x08    // sheets packed in the column word
#define WKS_COLUMNMAJOR 0x10   // cells stored column by column, length-prefixed labels
#define WKS_DATABASE 0x80      // range names head the columns; record 0x5417 ends the file

#pragma pack(push, 1)
struct RDWKSSPOT {
  int32_t pos;        // stream position of the next record
  uint16_t sheet;     // current sheet (section)
  uint16_t row;       // current row
  uint16_t cellRow;   // the next cell found
  uint16_t cellColumn;
};
#pragma pack(pop)
static_assert(sizeof(RDWKSSPOT) == RDWKS_SAVESIZE);

struct RDWKSPROC {
  RDWKSSPOT spot;
  RECBUFFER rec;
  uint16_t variant;
  BYTE international;   // translate bytes 0x80 to 0xFF
  BYTE lengthLabels;    // labels and strings carry a length byte
  BYTE defaultFormat;
  uint16_t defaultWidth;
  // Split of a cell's column word into sheet and column.
  uint16_t columnMask, sheetMask, shift, sheetsPerSlot;
  int32_t highSheet, highRow, highColumn, declaredSheet;
  int32_t dataStart;
  // Column widths and range-name headings, read as sections are declared.
  int32_t widthPos, namePos;
  int32_t columnIndex;          // running column word matched against width records
  int32_t widthColumn, width, widthSize;  // the last width record read
  int32_t nameColumn;
  char name[16];
  BYTE secondWindow;            // a second long window record: later width records start no run
  int32_t firstCell[256];       // first cell record of each table slot (column-major: column)
  int32_t cursor[256];          // column-major: the column's candidate cell record, -1 finished
  int32_t pendingRow[256];      // its row, -1 not yet read
  int32_t passedRow[256];       // the last row passed over in the column, -1 none
  char text[256];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWKSPROC>());
