// rdsdw's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>

#pragma pack(push, 1)
struct RDSDWSPOT {
  int32_t pos;          // stream position (the frame's default tell and seek): an object's start
  int32_t objectStart;  // the object read next
  LOGPEN pen;           // fill blocks and texts keep the style (and texts the width) of the last pen
};
#pragma pack(pop)

#define RDSDW_MAXPOINTS 128
#define RDSDW_MAXTEXT 512

struct RDSDWPROC {
  RDSDWSPOT spot;
  CHVECTORHEADER header;
  int32_t endOffset;    // objects start below it
  uint16_t bkMode;      // the background mode last sent in this read
  POINTS points[RDSDW_MAXPOINTS];
  BYTE text[12 + RDSDW_MAXTEXT];  // SOVDRAWTEXT and the characters
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDSDWPROC>());
