// rdtxt's instance record.
#pragma once

#include <cstdint>

#include <dca.h>
#include <frame.h>

#pragma pack(push, 1)
struct RDTXTSPOT {
  int32_t pos;  // file offset of the next byte (the frame's default tell)
  DCASTATE state;
  DWCURSOR cursor;
  DCATABS tabs;  // sent again at every read start
};
#pragma pack(pop)

struct RDTXTPROC {
  RDTXTSPOT spot;
  DWINDEX index;  // walked again from the first block at every read start
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDTXTPROC>());
