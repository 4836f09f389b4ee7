// bitmapview: the display engine for bitmap sections. Each chunk becomes one cached device
// bitmap (a tile) the first time it is seen complete; painting only copies tiles.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include <viewwin.h>

// State flags, first byte
#define LVBF_ZOOMSEL 0x01
#define LVBF_AUTOSCROLL 0x02
#define LVBF_READY 0x04
#define LVBF_SELALL 0x08
#define LVBF_FULLSCREEN 0x10
#define LVBF_CUBE 0x20
#define LVBF_VGA 0x40
#define LVBF_RBUTTON 0x80
// Second byte
#define LVBF_ZOOMED 0x01
#define LVBF_CANDITHER 0x02

// Size modes: the menu offsets of their items.
#define LVBS_ORIGINAL 2
#define LVBS_FIT 3
#define LVBS_FITWIDTH 4
#define LVBS_FITHEIGHT 5

#pragma pack(push, 1)
struct LVBTILE {
  HBITMAP bitmap;
  WORD x, y;          // display pixels of the current rotation, y from the image's top
  WORD width, height;
};
static_assert(sizeof(LVBTILE) == 10);

struct LVBOPTIONS {
  WORD sizeMode;      // LVBS_*
  WORD printBorder;
  WORD printAspect;   // 1 keep the aspect ratio
  WORD clipFormats;   // bit 0 CF_BITMAP, bit 1 CF_DIB, bit 2 CF_PALETTE
  WORD dither;
};
static_assert(sizeof(LVBOPTIONS) == 10);

struct LVBDISPLAYINFO {
  PLXDISPLAYHEADER header;
  WORD displayWidth, displayHeight;
  WORD headerFlags;
  WORD tileCount;
  HPALETTE palette;
  WORD paletteSize;
  WORD colourUsage;   // DIB_PAL_COLORS when tiles are made from palette indexes
  HGLOBAL sectionInfo;
  HGLOBAL tileInfo;
  HGLOBAL tileTable;
  LVBTILE* tiles;
  WORD screenWidth, screenHeight;
  WORD deviceColours;
  WORD ppiX, ppiY;
  // 32 bits: a 16-bit numerator and scaled size overflow at 10:1 past 3,276 pixels.
  LONG scaleDen, scaleNum;
  WORD magnification;
  LONG scaledWidth, scaledHeight;
  LONG visibleX, visibleY;
  LONG scrollX, scrollY;
  int16_t selection[4];
  HDC selectionDC;
  WORD selecting, selectionExists;
  POINT band[5];     // the rubber band, window pixels
  WORD clientHeight;
  LONG vRange;
  WORD clientWidth;
  LONG hRange;
  BYTE flags, flags2;
  WORD rotation;
  HLOCAL paletteDesc;
  WORD bitsPerPixel;
  WORD dither;
  HLOCAL ditherRows;   // the two error rows of the diffusion, kept from chunk to chunk
  WORD carryColumn;    // 1 + the tile x of the chunk whose error the rows carry, 0 for none
  HWND fullScreen;     // the full-screen popup while it is up
  LONG fullOffsetX, fullOffsetY;  // the picture's centring offset in it
  LONG fullScrollX, fullScrollY;
};
#pragma pack(pop)

extern LVBOPTIONS g_lvbOptions;
extern HINSTANCE g_lvbInstance;  // the library's own, from its start-up

// Palette (palette.cpp)
void BitmapBuildCubeTables();
int BitmapCubeIndex(BYTE red, BYTE green, BYTE blue);
WORD BitmapMakePalette(HDC dc, LVBDISPLAYINFO* bv, HGLOBAL sectionInfo);
void BitmapSelectPalette(HDC dc, LVBDISPLAYINFO* bv);
// Whether the image's two colours are black and white (in either order).
bool BitmapIsBlackAndWhite(const BITMAPINFO* info);
// 24-bit rows as 8-bit indexes of the nearest cube colour.
std::vector<BYTE> BitmapCubeRows(const BYTE* bits, int width, int lines);
void BitmapToggleDither(HWND hwnd, LVBDISPLAYINFO* bv, HMENU menu);

// Dithering (dither.cpp)
const PALETTEENTRY* BitmapVGAColours();
int BitmapNearestVGA(int red, int green, int blue);
bool BitmapIsVGAPalette(const BITMAPINFO* info, int n);
// Diffusion of one chunk's rows (stored bottom row first) walked in the reader's line order.
// rows: the current and the next row of working values; with carry the next row holds
// 128 + the error carried from the chunk before, and holds it for the next chunk afterwards.
// Cube: out gets 8-bit cube indexes; rows are two 24-bit rows (padded) of bytes.
void BitmapDiffuseToCube(const BYTE* bits, LONG width, LONG lines, bool bottomUp, bool carry, BYTE* rows, BYTE* out);
// VGA: out gets 4-bit VGA indexes; rows are two rows of 3 × width values.
void BitmapDiffuseToVGA(const BYTE* bits, LONG width, LONG lines, int bpp, const RGBQUAD* table, int colours,
                        bool bottomUp, bool carry, int16_t* rows, BYTE* out);

// Tiles (tiles.cpp)
bool BitmapBuildNewTiles(LVBDISPLAYINFO* bv);
void BitmapPaint(HDC dc, LVBDISPLAYINFO* bv, RECT paint);
void BitmapBlitTiles(HDC dc, LVBDISPLAYINFO* bv, RECT r);
void BitmapFreeTiles(LVBDISPLAYINFO* bv);
CHSECTIONINFO BitmapSectionInfo(LVBDISPLAYINFO* bv);
// The chunk's rectangle in the unturned image, y from the top.
RECT BitmapChunkRect(const CHCHUNKENTRY& e, LONG imageHeight);
// Hands chunks from to `to` that meet r (in the unturned image) to proc, neighbours as one run
// so that a tile column is read once: false when a run failed or proc stopped it.
bool BitmapChunkRuns(LVBDISPLAYINFO* bv, const CHCHUNKENTRY* table, WORD from, WORD to, LONG imageHeight, const RECT& r,
                     CHCHUNKPROC proc, void* user);

// Scale and scrolling (scale.cpp)
// mode 0 zooms to the selection, 1 applies the size mode, 2 and above magnify by that factor.
void BitmapSetScale(LVBDISPLAYINFO* bv, int mode);
LONG BitmapToDisplay(const LVBDISPLAYINFO* bv, LONG windowPixels);
LONG BitmapToWindow(const LVBDISPLAYINFO* bv, LONG displayPixels);
void BitmapSetScrollBars(LVBDISPLAYINFO* bv);
void BitmapSetSizeMode(HWND hwnd, LVBDISPLAYINFO* bv);
void BitmapZoomAt(HWND hwnd, LVBDISPLAYINFO* bv, POINT p, int factor);
void BitmapUnzoom(HWND hwnd, LVBDISPLAYINFO* bv);
void BitmapScroll(HWND hwnd, LVBDISPLAYINFO* bv, bool vertical, WPARAM code, LPARAM lParam);
void BitmapSize(HWND hwnd, LVBDISPLAYINFO* bv, int width, int height);
void BitmapKeyDown(HWND hwnd, LVBDISPLAYINFO* bv, WPARAM key);

// Clipboard (copy.cpp): 0 when something went on the clipboard, 1 when nothing could be made.
int BitmapCopy(LVBDISPLAYINFO* bv);
void BitmapSelectAll(LVBDISPLAYINFO* bv);

// Drawing into a context (drawtodc.cpp): the whole section, read by the engine itself.
void BitmapDrawToDC(PLXDRAWINFO* d, LVBDISPLAYINFO* bv);
// Every chunk meeting src (image pixels, rows from the top) drawn from its own scan lines at its
// place from src's corner, each with its own size in the bitmap info. A chunk not read yet is
// waited for through readMore (null: not at all). 1 when every one was drawn, 0 when one failed.
int BitmapDrawChunks(HDC dc, const RECT& src, LVBDISPLAYINFO* bv, bool (*readMore)(LVBDISPLAYINFO*));
// Printing (print.cpp): PLXD_PRINT into dc (a host's) or the request's context.
LRESULT BitmapPrint(LVBDISPLAYINFO* bv, PLXPRINTINFO* pi, HDC dc);

// Selection (select.cpp)
void BitmapClearSelection(HWND hwnd, LVBDISPLAYINFO* bv);
void BitmapMouse(HWND hwnd, LVBDISPLAYINFO* bv, UINT msg, LPARAM lParam);
void BitmapPaintBand(HDC dc, const LVBDISPLAYINFO* bv);
// After a half turn: the selection moved to where its image pixels now are, its band with it
// (a drag still going on is given up).
void BitmapMirrorSelection(HWND hwnd, LVBDISPLAYINFO* bv);
// PLXBK_TICK while dragging past the edge: the cursor's place as a left-button mouse move.
void BitmapAutoScrollTick(HWND hwnd, LVBDISPLAYINFO* bv);
void BitmapStopAutoScroll(HWND hwnd, LVBDISPLAYINFO* bv);

// Rotation (rotate.cpp). Rows are stored bottom row first.
LONG BitmapRowBytes(LONG width, int bpp);
// A quarter turn clockwise of rows w pixels by h: h pixels by w.
std::vector<BYTE> BitmapTurn90(const BYTE* rows, LONG w, LONG h, int bpp);
void BitmapTurn180(BYTE* rows, LONG rowBytes, LONG width, LONG n, int bpp);
// A rectangle of the turned picture to image pixels, in place.
void BitmapUnrotateRect(const LVBDISPLAYINFO* bv, RECT* r);
// An unturned tile's entry moved to its place in the turned picture.
void BitmapTurnTileEntry(const LVBDISPLAYINFO* bv, LVBTILE* t);
// A tile's bitmap reversed in both directions in place and its entry moved to the mirrored
// place; false (the tile unchanged) when it could not be done.
bool BitmapMirrorTile(const LVBDISPLAYINFO* bv, LVBTILE* t, HDC dc);
void BitmapSetRotation(HWND hwnd, LVBDISPLAYINFO* bv, int rotation, HMENU menu);

// Full screen (fullscreen.cpp): modal until a key or a button ends it.
void BitmapFullScreen(LVBDISPLAYINFO* bv);
PLXAPI LRESULT LVBFULLSCREENWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Option dialogs (options.cpp): PLXD_DOOPTIONS, kind 2 print, 1 clipboard.
LRESULT BitmapDoOptions(const PLXDOPTIONSREQ* req);
PLXAPI BOOL LVBPRINTDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL LVBCLIPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);

// The engine (engine.cpp)
// Palette, tiles, their bitmap info, the working rows and the selection given up; not ready.
void BitmapFreeDisplay(LVBDISPLAYINFO* bv);
// Tiles made again after a reset; ready, arrow cursor and scroll bars once complete.
void BitmapConvertAfterReset(LVBDISPLAYINFO* bv);
void BitmapDisableScrollBars(LVBDISPLAYINFO* bv);

PLXAPI LRESULT LVBDEWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* block);
