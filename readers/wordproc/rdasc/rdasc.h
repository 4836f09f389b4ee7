// rdasc's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

// The one format id the reader serves: shown as text when nothing else identifies a file.
#define FIID_ASCII_ID 4000

#define RDASC_SAVESIZE 6

#pragma pack(push, 1)
struct RDASCSPOT {
  int32_t pos;   // offset of the next byte (the frame's default tell and seek)
  int16_t prev;  // last byte handled: 0 after a swallowed CR/LF partner, -1 after the end
};
#pragma pack(pop)
static_assert(sizeof(RDASCSPOT) == RDASC_SAVESIZE);

struct RDASCPROC {
  RDASCSPOT spot;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDASCPROC>());
