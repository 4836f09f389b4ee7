// rdmm4's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#include "mmtext.h"

#define RDMM4_SAVESIZE MM_SAVESIZE
#define RDMM4_STATICSIZE 64
#define MM4_MAPBLOCKS 38
#define MM4_TABLEBLOCKS 16
#define MM4_TABLEENTRIES 254
#define MM4_MAXPAGES (MM4_TABLEBLOCKS * MM4_TABLEENTRIES)

struct MM4WORK {
  MMTEXT text;
  uint16_t pageCount;
  uint16_t listed;  // page-table entries read
  uint16_t firstBlocks[MM4_MAXPAGES];
  uint16_t maps[MM4_MAPBLOCKS];
  uint16_t mapCount;
  int16_t loadedMap;  // index of the map block in map, -1 none
  uint16_t map[256];
};

struct RDMM4PROC {
  MMSPOT spot;
  MM4WORK work;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDMM4PROC>());
