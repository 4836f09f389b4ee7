// rdpict's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#pragma pack(push, 1)
struct RDPICTSPOT {
  uint32_t offset;         // file offset of the next byte to read
  uint16_t rowsLeft;       // rows of the image still to deliver
  uint16_t recordRowsLeft; // rows still to read in the current bitmap record
  uint16_t blank;          // the rest of the image is delivered blank
  uint16_t rowBytes;       // the current record's row size (high bit cleared)
};
#pragma pack(pop)
static_assert(sizeof(RDPICTSPOT) == 12);

struct PictState;

struct RDPICTPROC {
  RDPICTSPOT spot;
  PictState* state;  // made at open, freed at close
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDPICTPROC>());
