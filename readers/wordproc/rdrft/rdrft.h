// rdrft's instance record.
#pragma once

#include <cstdint>

#include <dca.h>
#include <frame.h>

#pragma pack(push, 1)
struct RDRFTSPOT {
  int32_t pos;  // offset of the next byte (the frame's default tell)
  DCASTATE state;
};
#pragma pack(pop)

struct RDRFTPROC {
  RDRFTSPOT spot;
  DCATABS tabs;  // rebuilt at every read from the tab format the spot names
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDRFTPROC>());
