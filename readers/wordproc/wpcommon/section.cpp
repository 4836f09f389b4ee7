/*
 * Answers the section call with one word-processing section and fills in a reader's open info.
 */
#include <chunker.h>

#include <cstring>

#include "wpcommon.h"

int16_t WpStreamSection(HFILE, HPROC proc) {
  VWPROCFRAME* f = VwFrame(VwProcPtr(proc));
  if (f) VwSortn<SORTN_PUTSECTIONTYPE>(f, int16_t(CHSEC_WP));
  return 0;
}

void WpOpenInfo(VWOPENINFO* info, const char* name) {
  if (!info) return;
  info->kind = VWKIND_WP;
  info->charset = VWCHARSET_PC;
  std::memset(info->name, 0, sizeof info->name);
  // Stops one byte short, so the zeroed last byte ends a long name.
  std::strncpy(info->name, name, sizeof info->name - 1);
}
