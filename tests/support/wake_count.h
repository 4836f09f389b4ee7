// A wake routine that counts: the chunker wakes the reader once for each pass it makes (a
// read-ahead step or a rebuild), so the count says how often a document was read.
#pragma once

#include <filterblock.h>

inline int g_readerWakes = 0;
inline HFILE CountReaderWake(HGLOBAL) {
  ++g_readerWakes;
  return 0;
}
inline void NoReaderSleep(HGLOBAL) {}
