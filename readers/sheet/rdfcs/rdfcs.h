// rdfcs's instance record: First Choice spreadsheets.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDFCS_SAVESIZE 18
#define FCS_MAXCOLUMN 768
#define FCS_RECORDENTRIES 64

#pragma pack(push, 1)
struct RDFCSSPOT {
  uint16_t row;           // current row
  uint16_t poolCursor;    // the pool entry last reached
  int32_t poolTextPos;    // where its text lies
  uint16_t poolRow;       // its row and column
  uint16_t poolColumn;
  uint16_t rowTitleRow;   // the row whose title entry comes next
  int32_t rowTitlePos;    // where that row's title text lies
};
#pragma pack(pop)
static_assert(sizeof(RDFCSSPOT) == RDFCS_SAVESIZE);

struct RDFCSPROC {
  RDFCSSPOT spot;
  int32_t positions[FCS_RECORDENTRIES];  // the position record held
  int32_t heldRecord;                    // its number, -1 none
  RECBUFFER rec;
  int32_t pendingScan;                   // where the scan starts, 0 once it has run
  // The column-title cursor: the next title column and where its text lies.
  int32_t columnTitleColumn, columnTitlePos;
  BYTE widths[FCS_MAXCOLUMN + 1];
  BYTE defaultWidth;
  int32_t entrySize;
  int32_t groups;            // G: groups in all column records
  int32_t lastDescriptor;    // the last column with a descriptor
  int32_t lastRowTitle;      // the last row with a title entry
  int32_t poolCount;         // entries in the pool, 0 none
  int32_t lastColumn, lastRow;
  int32_t groupsPerColumn;   // N
  int32_t columnTitleText, rowTitleEntries, rowTitleText, poolTable, poolText;
  uint16_t firstPoolRow, firstPoolColumn;
  char text[256];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDFCSPROC>());
