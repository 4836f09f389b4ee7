// rdfwk's instance record: Framework III documents.
#pragma once

#include <cstdint>

#include <fileid.h>
#include <frame.h>
#include <input.h>

#define RDFWK_SAVESIZE 40
#define RDFWK_SECTIONSIZE 701
#define FWK_LEVELS 10
#define FWK_MAXWIDTHS 500
#define FWK_MAXTABS 31
#define FWK_TEXTMAX 499
#define FWK_LISTMAX 6
// Columns a sheet or database section declares at most.
#define FWK_MAXCOLUMNS 1000
#define FWK_NOFRAME 255

// Spot flags.
#define FWK_BOLD 0x01
#define FWK_ITALIC 0x02
#define FWK_UNDERLINE 0x04
#define FWK_FINISHED 0x08  // the current frame is read; the next call moves on
#define FWK_WIDENED 0x10   // the next section shows the sheet again with more columns
#define FWK_DATABASE 0x20

#pragma pack(push, 1)
struct RDFWKSPOT {
  int32_t pos;        // stream position
  int32_t blockPos;   // the frame being read (the deepest directory entry)
  int32_t recordPos;  // the current database record's block, -1 none
  uint16_t blockId;
  uint16_t index;     // row or record index in the frame's list
  uint8_t kind;       // the frame's block kind, FWK_NOFRAME when none is left
  uint8_t depth;      // directory level of the frame
  uint8_t flags;      // FWK_*
  uint8_t tabByte;    // the paragraph's tab setting
  uint16_t extraColumns;
  int8_t left, right, align, first;  // paragraph: indents in columns, SOALIGN_* code
  uint16_t column;
  uint16_t rowId;
  int32_t rowPos;     // the current row block, -1 none
  // The kind-21 list in force: the block it was read from (0: none) and which of its ids
  // have been taken since.
  int32_t listPos;
  uint8_t listTaken;
  uint8_t spare;
};

struct FWKLEVEL {
  uint8_t kind;
  int32_t pos;
  int32_t next;
  uint16_t count;
  uint8_t spare;
};

// Saved per section; a restart rebuilds the same from the spot and the file.
struct FWKSECTIONDATA {
  FWKLEVEL dir[FWK_LEVELS];
  uint8_t level;
  uint16_t columns;  // of the column block
  uint8_t widths[FWK_MAXWIDTHS];
  uint16_t widthCount;
  uint8_t tabInterval;  // 255: no stops
  uint8_t explicitTabs;
  uint16_t tabs[FWK_MAXTABS + 1];
  int32_t textEnd;
  int32_t textStart;
  uint8_t spare[RDFWK_SECTIONSIZE - FWK_LEVELS * 12 - 1 - 2 - FWK_MAXWIDTHS - 2 - 2 -
                (FWK_MAXTABS + 1) * 2 - 8];
};
#pragma pack(pop)
static_assert(sizeof(RDFWKSPOT) == RDFWK_SAVESIZE);
static_assert(sizeof(FWKLEVEL) == 12);
static_assert(sizeof(FWKSECTIONDATA) == RDFWK_SECTIONSIZE);

struct RDFWKPROC {
  RDFWKSPOT spot;
  FWKSECTIONDATA sect;
  uint16_t list[FWK_LISTMAX];  // kind-4 frames to show
  uint16_t listCount;
  uint8_t reading;             // a VWSTREAMREAD is under way
  char text[FWK_TEXTMAX + 1];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDFWKPROC>());
