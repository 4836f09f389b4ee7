// The 64 fonts Word for DOS 4 and 5 documents refer to by number, also the fonts of a Works
// document without a font table of its own.
#pragma once

#include <cstdint>

#include <reader.h>

struct MSWBUILTINFONT {
  uint16_t family;  // SOFAMILY_*
  const char* name;
};

#define MSW_BUILTINFONTS 64
extern const MSWBUILTINFONT MswBuiltinFonts[MSW_BUILTINFONTS];
// Reports the 64 as font table entries (font id = index).
void MswPutBuiltinFonts(const VWPROCFRAME* frame);
