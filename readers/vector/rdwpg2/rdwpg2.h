// rdwpg2's instance record: the second-generation reader's spot and state.
#pragma once

#include <frame.h>
#include <wpg2.h>

struct RDWPG2PROC {
  WPG2SPOT spot;
  WPG2STATE st;
  VWPROCFRAME frame;
};
static_assert(VwProcLayoutOk<RDWPG2PROC>());
