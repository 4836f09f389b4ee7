// rdwpg's instance record: a first-generation graphic, or an embedded one of the second.
#pragma once

#include <frame.h>
#include <wpg2.h>

#include "wpg1.h"

union RDWPGSPOT {
  WPG1SPOT one;
  WPG2SPOT two;
};

struct RDWPGPROC {
  RDWPGSPOT spot;
  uint8_t generation;  // 1 or 2, decided at open
  WPG1STATE one;
  WPG2STATE two;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWPGPROC>());
