// rdpic's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>

#pragma pack(push, 1)
// Everything a read changes that a later read depends on: a chunk rebuilt from the spot starts
// with the pen, brush and font the first pass had there.
struct RDPICSPOT {
  int32_t pos;         // stream position (the frame's default tell and seek)
  int16_t x, y;        // current point
  int16_t charWidth;   // 0xAC: character size
  int16_t charHeight;
  uint16_t align;      // alignment of the last text, for alignment codes 9 to 15
  LOGPEN pen;
  LOGBRUSH brush;
  LOGFONT font;
};
#pragma pack(pop)

#define RDPIC_MAXPOINTS 128
#define RDPIC_MAXTEXT 512

struct RDPICPROC {
  RDPICSPOT spot;
  CHVECTORHEADER header;
  POINTS points[RDPIC_MAXPOINTS];
  BYTE text[8 + RDPIC_MAXTEXT];  // SOVTEXT and the characters
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPICPROC>());
