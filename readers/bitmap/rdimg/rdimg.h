// rdimg's instance record.
#pragma once

#include <cstdint>

#include <chunker.h>
#include <frame.h>
#include <input.h>

#define RDIMG_SAVESIZE 12
#define RDIMG_PATTERNMAX 512

#pragma pack(push, 1)
struct RDIMGSPOT {
  int32_t pos;      // file position of the next item
  uint16_t row;     // lines delivered
  uint16_t owed;    // copies still owed of the line that starts at linePos
  int32_t linePos;  // where that line's items start, to decode it again after a rebuild
};
#pragma pack(pop)
static_assert(sizeof(RDIMGSPOT) == RDIMG_SAVESIZE);

struct RDIMGPROC {
  RDIMGSPOT spot;
  CHBITMAPHEADER header;
  RBBUFFER rb;
  uint8_t* line;        // the line being built, as delivered
  uint32_t lineSize;
  uint32_t planeBytes;  // file bytes of one plane line
  uint16_t planes;      // plane lines per line: 4 in the four-plane form, else 1
  uint16_t patternLength;
  int32_t dataPos;
  uint8_t pattern[RDIMG_PATTERNMAX];
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDIMGPROC>());
