// The exact LOGFONT and TEXTMETRIC of a face at a point size, as a device gives them.
#pragma once

#include <windows.h>

#pragma pack(push, 1)
struct PLXFONTINFOREC {
  LOGFONT logFont;
  TEXTMETRIC textMetric;
};
#pragma pack(pop)
static_assert(sizeof(PLXFONTINFOREC) == 81);

// dc 0: the screen. The record ends with the face's first scalable font, its raster font of
// that size, or its last raster size, and the metrics of the font made from that at the size.
void PLXFONTGETINFO(HDC dc, LPCSTR face, int points, PLXFONTINFOREC* out);
