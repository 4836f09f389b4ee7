// rdmm4's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#include "mmcommon.h"

#define RDMM4_SAVESIZE 66
#define RDMM4_STATICSIZE 64
#define MM4_BLOCK 512
#define MM4_MAPBLOCKS 38
#define MM4_TABLEBLOCKS 16
#define MM4_TABLEENTRIES 254
#define MM4_MAXPAGES (MM4_TABLEBLOCKS * MM4_TABLEENTRIES)

// State flags.
#define MM4_INSUBDOC 0x01
#define MM4_SUBDOCINFO 0x02
#define MM4_HIDDEN 0x04
#define MM4_PAGESTART 0x08

// Mode byte bits.
#define MM4_NOUNDERLINE 0x02
#define MM4_SKIP 0x10
#define MM4_LINES 0x20
#define MM4_COUNT 0x80

#pragma pack(push, 1)
struct RDMM4SPOT {
  int32_t pos;  // block * 512 + offset of the next byte
  uint8_t flags;
  uint8_t left, right;  // margins of the current newspaper column, in columns
  uint8_t mode;
  uint8_t underline;  // 0x40 on
  uint8_t spare;
  uint16_t attrs[9];    // columns 0 to 7, slot 8 for headers and footers
  uint16_t heights[9];  // half points
  uint8_t column, columns;
  uint8_t seen[2];  // page parity + 1 once the first header (0) and footer (1) were met
  uint16_t font;
  uint16_t spacing;  // twips
  uint16_t subKind, subPages;
  uint16_t page;
  int32_t formatPos;  // just after the 0xB3 of the format line in force
  uint16_t steps;     // blocks read on the current page: a looping chain ends its page
};
#pragma pack(pop)
static_assert(sizeof(RDMM4SPOT) == RDMM4_SAVESIZE);

struct MM4WORK {
  uint16_t pageCount;
  uint16_t listed;  // page-table entries read
  uint16_t firstBlocks[MM4_MAXPAGES];
  uint16_t maps[MM4_MAPBLOCKS];
  uint16_t mapCount;
  int16_t loadedMap;  // index of the map block in map, -1 none
  uint16_t map[256];
  uint16_t block;   // block being read
  uint16_t offset;  // offset in it of the next byte
  uint32_t fileBlocks;
  int32_t loadedFormat;
  uint8_t colLeft[8], colRight[8];
  MMTABS tabs;
  uint8_t decimalChar;
  int32_t charWidth;  // twips per column
};

struct RDMM4PROC {
  RDMM4SPOT spot;
  MM4WORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDMM4PROC>());
