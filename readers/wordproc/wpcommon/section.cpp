#include <chunker.h>

#include "wpcommon.h"

int16_t WpStreamSection(HFILE, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  if (f) VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_WP));
  return 0;
}
