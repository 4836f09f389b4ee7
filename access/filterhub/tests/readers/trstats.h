// What a test reader counts, read by the tests through its TrStats export.
#pragma once

#include <windows.h>

struct TrStatsRec {
  int allocs, frees, opens, closes, localUps;
  int directoryWasNull;
  char directory[PLX_MAXPATH];
  char fileName[PLX_MAXPATH];
  int16_t lastFormatId;
};
typedef const TrStatsRec* (*TRSTATSPROC)(void);
