// vectorview: the display engine for vector sections. A playing pass turns the items of the
// section's chunks into GDI calls on a prepared context: the screen (progressively, one chunk
// per background tick), full screen, a printer, a metafile, a bitmap or a host's context.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include <vector.h>
#include <viewwin.h>

// Size modes: the menu offsets of their items.
#define LVMS_ORIGINAL 2
#define LVMS_FIT 3
#define LVMS_FITWIDTH 4
#define LVMS_FITHEIGHT 5
#define LVMS_STRETCH 6

// Instance flags
#define LVMF_AUTOSCROLL 0x02
#define LVMF_COMPLETE 0x04
#define LVMF_SELALL 0x08
#define LVMF_FULLSCREEN 0x10
#define LVMF_RBUTTON 0x40
#define LVMF_ZOOMED 0x80
// Paint flags
#define LVMP_PROGRESSIVE 0x01

// Output kinds of a pass
#define LVMO_IDLE 0
#define LVMO_SCREEN 1
#define LVMO_PRINTER 2
#define LVMO_METAFILE 3
#define LVMO_BITMAP 4

// The largest item a chunk holds plus what SOVO_TEXTHERE's rewrite adds.
#define LVM_WORKSIZE (CH_CHUNKLIMIT + 4)
#define LVM_MAXEXTENT 32767

#pragma pack(push, 1)
struct LVMOPTIONS {
  WORD sizeMode;     // LVMS_*
  WORD printBorder;  // nonzero: a frame around the printed drawing
  WORD printAspect;  // nonzero: the drawing's proportions kept
  WORD clipFormats;  // 1 bitmap, 2 DIB, 4 palette, 8 metafile picture
};
static_assert(sizeof(LVMOPTIONS) == 8);
#pragma pack(pop)

extern LVMOPTIONS g_lvmOptions;
extern HINSTANCE g_lvmInstance;

struct VectorPlayer;

struct LVMDISPLAYINFO {
  PLXDISPLAYHEADER header;
  // 32 bits: a box 65,535 units across has no 16-bit width.
  LONG imageWidth, imageHeight;  // logical units, as magnitudes
  int16_t signX, signY;          // -1 for an axis that runs the other way
  int16_t box[4];                // left, top, right, bottom
  WORD unitsX, unitsY;
  WORD flagsWord;
  DWORD background;
  WORD headerFlags;              // CHVF_*
  HPALETTE palette;
  WORD paletteSize;
  HGLOBAL metaData;
  HMETAFILE metafile;
  BYTE placeable[22];
  BYTE metaHeader[18];
  WORD headerPending, setUp;
  WORD devicePaletteSize;
  WORD screenWidth, screenHeight;
  WORD ppiX, ppiY;
  WORD sizeMode;
  WORD magnification;            // 1 to 10; 0 while zooming to the selection
  LONG baseExtX, baseExtY;
  LONG vpExtX, vpExtY;
  LONG winExtX, winExtY;
  LONG imagePixX, imagePixY;
  LONG visibleX, visibleY;
  LONG selection[4];             // image pixels, scroll position included
  HDC bandDC;
  WORD dragging, selectionShown;
  POINT band[5];
  LONG scrollX, scrollY;
  LONG vRange;
  WORD clientHeight, clientWidth;
  LONG hRange;
  HWND fullScreen;
  BYTE flags, paintFlags;
  WORD outputKind;               // LVMO_*
  WORD nextChunk;
  VectorPlayer* player;          // lives for one pass
  HGLOBAL colours;               // COLORREFs entered into the animated palette
  WORD colourCount;
  WORD coloursComplete;
  HDC paintDC;
  HRGN updateRgn;
  int savedDC;
  // Text-frame settings: they last until items change them, across frames and passes.
  int16_t indentFirst, indentOther, indentRight;
  WORD frameAlign;
  WORD lineSpacing, paraSpacing;
  WORD animationAllowed;         // the view's palette may be an animated one
};

// ---- Geometry (geometry.cpp): whole-degree trigonometry in units of 1/10000 ----------------
int VectorCos(int tenths);
int VectorSin(int tenths);
// The whole degree of an angle in tenths, 0 to 359.
int VectorDegrees(int tenths);

// ---- Player (player.cpp) -------------------------------------------------------------------
void VectorPlayBegin(HDC dc, HRGN region, LVMDISPLAYINFO* vm, WORD kind);
BOOL VectorPlayChunk(HDC dc, LVMDISPLAYINFO* vm);
void VectorPlayEnd(HDC dc, LVMDISPLAYINFO* vm);
BOOL VectorPlayAll(HDC dc, HRGN region, LVMDISPLAYINFO* vm, WORD kind);
// The items of one chunk's bytes (up to the end mark or the end of the data) in a running pass.
void VectorPlayItems(HDC dc, LVMDISPLAYINFO* vm, const BYTE* data, size_t size);
// Frees a pass that a bail-out left behind (its objects are deleted, no context is touched).
void VectorDropPass(LVMDISPLAYINFO* vm);
CHSECTIONINFO VectorSectionInfo(const LVMDISPLAYINFO* vm);
bool VectorIsMetafileId(const LVMDISPLAYINFO* vm);

// ---- View (view.cpp): header, scaling, scrolling, selection, magnification, palette --------
void VectorReset(LVMDISPLAYINFO* vm);
// a / b, 0 for a divisor of 0 or less (sizes from files divide).
LONG VectorDiv(int64_t a, int64_t b);
// Extents past 32,766 are cut to 32,767 on the larger side, the other in proportion; at least 1.
void VectorLimitExtents(LONG* x, LONG* y);
void VectorReadHeader(LVMDISPLAYINFO* vm, const CHSECTIONINFO& s);
void VectorSetScale(LVMDISPLAYINFO* vm);
void VectorSetMapping(HDC dc, const LVMDISPLAYINFO* vm);
void VectorSetScrollBars(LVMDISPLAYINFO* vm);
void VectorScroll(HWND hwnd, LVMDISPLAYINFO* vm, bool vertical, WPARAM code, LPARAM lParam);
void VectorSize(HWND hwnd, LVMDISPLAYINFO* vm, int width, int height);
void VectorKeyDown(HWND hwnd, LVMDISPLAYINFO* vm, WPARAM key);
void VectorMouse(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, LPARAM lParam);
void VectorRightButton(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, WPARAM keys, LPARAM lParam);
void VectorAutoScrollTick(HWND hwnd, LVMDISPLAYINFO* vm);
void VectorRemoveBand(HWND hwnd, LVMDISPLAYINFO* vm);
void VectorDrawBand(HDC dc, const LVMDISPLAYINFO* vm);
void VectorSelectAll(HWND hwnd, LVMDISPLAYINFO* vm);
void VectorMagnify(HWND hwnd, LVMDISPLAYINFO* vm, POINT p, int steps);
void VectorMenuMagnify(HWND hwnd, LVMDISPLAYINFO* vm, int n);
void VectorUnzoom(HWND hwnd, LVMDISPLAYINFO* vm);
void VectorSetSizeMode(HWND hwnd, LVMDISPLAYINFO* vm, HMENU menu, int mode);
// The view's palette for a device whose palette has devicePaletteSize entries.
void VectorMakePalette(LVMDISPLAYINFO* vm, bool animate);
// A colour entered into the animated palette; answers it palette-matched.
COLORREF VectorAnimateColour(LVMDISPLAYINFO* vm, COLORREF c);
LRESULT VectorPaletteMessage(HWND hwnd, LVMDISPLAYINFO* vm, UINT msg, WPARAM wParam);
void VectorFreeColours(LVMDISPLAYINFO* vm);

// ---- Painting (paint.cpp) ------------------------------------------------------------------
void VectorPaint(HWND hwnd, LVMDISPLAYINFO* vm);
void VectorProgressiveStep(LVMDISPLAYINFO* vm, bool all);
void VectorEndPaint(LVMDISPLAYINFO* vm);
void VectorFullScreen(HWND hwnd, LVMDISPLAYINFO* vm);
// Loads the metafile of the direct path from the viewed file: 1 when one is there.
int VectorLoadMetafile(LVMDISPLAYINFO* vm);
void VectorFreeMetafile(LVMDISPLAYINFO* vm);
// A metafile's box from its data (no placeable header): what the origin and extent records say.
void VectorScanMetafileBox(const BYTE* data, size_t size, int16_t box[4]);

// ---- Outputs (output.cpp) ------------------------------------------------------------------
void VectorPrint(LVMDISPLAYINFO* vm, HDC into, PLXPRINTINFO* info);
// 0 when something went on the clipboard.
int VectorCopy(LVMDISPLAYINFO* vm);
void VectorDrawToDC(LVMDISPLAYINFO* vm, PLXDRAWINFO* d);

// ---- Dialogs (dialogs.cpp) -----------------------------------------------------------------
LRESULT VectorDoOptions(const PLXDOPTIONSREQ* req);

PLXAPI LRESULT LVMDEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
PLXAPI LRESULT LVMFULLSCREENWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL LVMPRINTDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL LVMCLIPDLGPROC(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam);
