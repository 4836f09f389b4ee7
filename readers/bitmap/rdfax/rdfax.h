// rdfax's instance record.
#pragma once

#include <cstdint>

#include <frame.h>

#define RDFAX_WINDOW 4608  // bytes of the file in the input window
#define RDFAX_SLIDE 4096   // the window moves on by this much

#pragma pack(push, 1)
struct RDFAXSPOT {
  uint32_t unused;
  uint32_t line;          // the next line to deliver
  uint32_t windowOffset;  // file offset of the input window's first byte
  uint32_t pos;           // decoding position: file offset of the current byte
  uint16_t bit;           // and its bit, 0 the top one (after bit reversal)
  uint32_t streamPos;     // kept for the layout; every read names its position
};
#pragma pack(pop)
static_assert(sizeof(RDFAXSPOT) == 22);

struct FaxState;

struct RDFAXPROC {
  RDFAXSPOT spot;
  FaxState* state;  // made at open, freed at close
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDFAXPROC>());
