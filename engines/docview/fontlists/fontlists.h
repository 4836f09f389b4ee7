// The font lists of the option dialogs (an owner-drawn face list and size list), the exact font
// of a face at a point size, and the display engines' substring matchers. A static library:
// each module that links it keeps its own list state and exports the enumeration callbacks at
// its own ordinals.
#pragma once

#include <windows.h>

#pragma pack(push, 1)
struct PLXFONTINFOREC {
  LOGFONT logFont;
  TEXTMETRIC textMetric;
};
#pragma pack(pop)
static_assert(sizeof(PLXFONTINFOREC) == 81);

// Fills both lists from the DC's fonts and selects the current face and size.
void PLXFONTLISTINIT(HWND faceList, HWND sizeList, LPCSTR face, int points, HDC dc);
void PLXFONTLISTFREE();
// 1 when the command came from one of the lists (recognised by its window), else 0.
int PLXFONTLISTCOMMAND(HWND control, WORD code);
void PLXFONTLISTMEASURE(HWND window, MEASUREITEMSTRUCT* item);
int PLXFONTLISTDRAW(const DRAWITEMSTRUCT* item);
int PLXFONTLISTCOMPARE(const COMPAREITEMSTRUCT* item, LONG* result);
// An option dialog's answer to WM_MEASUREITEM, WM_DRAWITEM or WM_COMPAREITEM for its lists
// (measured only for the two ids given: it comes before WM_INITDIALOG).
BOOL PlxFontListItemMessage(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam, int faceId, int sizeId);
// Each output is left as it was when its list has no selection; face holds 32 bytes.
void PLXFONTLISTGETSEL(LPSTR face, WORD* points);

// dc 0: the screen. The record ends with the face's first scalable font, its raster font of
// that size, or its last raster size, and the metrics of the font made from that at the size.
void PLXFONTGETINFO(HDC dc, LPCSTR face, int points, PLXFONTINFOREC* out);

// The enumeration callbacks, for the module's export table.
extern "C" {
int PLXLOADFACESENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int type, LPARAM data);
int PLXLOADSIZESENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int type, LPARAM data);
int PLXFONTGETINFOENUMPROC(const LOGFONT* font, const TEXTMETRIC* metrics, int type, LPARAM data);
}

// Offset of the first occurrence of the pattern in the text; -1 when there is none or the
// pattern is longer than the text. The third argument is not used.
int PLXFINDSUBSTR(const BYTE* text, WORD textLength, WORD unused, const BYTE* pattern, WORD patternLength);
// The same, letters compared without case (A-Z and the accented capitals, not 0xD7/0xF7).
int PLXFINDSUBSTRNOCASE(const BYTE* text, WORD textLength, WORD unused, const BYTE* pattern, WORD patternLength);

// Tests put a scripted set of fonts behind the enumeration; null puts EnumFonts back.
using PlxFontEnumerator = int (*)(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
PlxFontEnumerator PlxSetFontEnumerator(PlxFontEnumerator e);
