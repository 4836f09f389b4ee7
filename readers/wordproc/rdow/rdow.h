// rdow's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define OW_STOPS 251

#pragma pack(push, 1)
struct RDOWSPOT {
  int32_t pos;        // where reading resumes (the frame's default tell)
  int32_t formatPos;  // just after the 0xB3 of the format line in force; 0 none
  uint16_t spacing;   // twips
  uint16_t font;      // last font id sent
  uint8_t attrs;      // 0x02 bold, 0x04 underline, 0x08 superscript, 0x10 subscript
  uint8_t spare;
  uint16_t leftColumn;  // where a paragraph starts after an indented one was cut by a line end
  uint16_t height;      // half points
};
#pragma pack(pop)
static_assert(sizeof(RDOWSPOT) == 18);

struct RDOWPROC {
  RDOWSPOT spot;
  // Rebuilt from the format line by the seek.
  uint8_t stops[OW_STOPS];  // columns
  uint16_t stopCount;
  uint16_t rightColumn;
  uint16_t column;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDOWPROC>());
