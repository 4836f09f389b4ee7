// One display of the document engine: its state in sub-records (the layout cache, painting and
// its contexts, the selection and the mouse, scrolling, the fonts), the block the view
// allocates for it, and the engine's module data.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include <utils.h>

#include "docview.h"
#include "lines.h"
#include "protocol.h"

#ifndef PLXVWO_COPYTEXTONLY
#define PLXVWO_COPYTEXTONLY 0x1000  // the view's option: a copy writes CF_TEXT alone
#endif
#ifndef PLXVWO_UTF8TEXT
#define PLXVWO_UTF8TEXT 0x0800  // the view's option: a copy offers the text in UTF-8 too
#endif

// DocView.state
#define WPSF_SELECTION 0x01
#define WPSF_COMPLETE 0x02
#define WPSF_CARET 0x04
#define WPSF_SETUP 0x08
#define WPSF_AUTOSCROLL 0x20

// DocView.viewFlags
#define WPVF_PRINTING 0x08
#define WPVF_PRINTTODC 0x10

// WPSELSTATE.mouse
#define WPMS_LDOWN 0x01
#define WPMS_RDOWN 0x02
#define WPMS_LDBL 0x04
#define WPMS_RDBL 0x08
#define WPMS_LTRACK 0x10
#define WPMS_RTRACK 0x20

// WPPAINTSTATE.flags
#define WPPF_DC 0x01
#define WPPF_PAINT 0x02
#define WPPF_CAPTURE 0x04

// The row format last found, where the next lookup of the same table starts.
struct RowFormatCache {
  WORD firstRow = 0, rows = 0;
  LONG table = -1;           // none
  LONG offset = 0;
};

// Formatted chunks and the geometry they were formatted for.
struct WPLAYOUTCACHE {
  HDC measureDC = 0;
  int tpu = 15;              // twips per layout unit
  int upp = 1;               // layout units per pixel
  LONG leftEdge = 10, rightEdge = 10;  // layout units
  LONG width = 0;            // pixels the horizontal range covers
  WPCHUNKLAYOUT slots[2];
  int cur = 0;               // index of the current slot
  std::vector<WPCHUNKLAYOUT> cells;  // formatted cell contents, most recent last
  HGLOBAL chunkHandle = 0;   // the chunk of the layout made current last
  RowFormatCache rowCache;
  WPLINEMAP map;

  WPCHUNKLAYOUT& current() { return slots[cur]; }
};

// Painting: the context drawn into, how it was obtained, and the colours drawn with.
struct WPPAINTSTATE {
  HDC curDC = 0;
  int dcCount = 0;           // borrowers of curDC
  WORD flags = 0;            // WPPF_*
  PAINTSTRUCT ps{};
  COLORREF textColour = 0;
  COLORREF backColour = RGB(255, 255, 255);
  HBRUSH backBrush = 0;
  HBRUSH greyBrush = 0;
  bool mono = false;
};

// The search state one display keeps between PLXVW_FINDTEXT and PLXVW_FINDNEXT.
struct WPSEARCHSTATE {
  BYTE info[88];             // the last PLXSEARCHINFO
  bool saved = false;
  bool listValid = false;
  int16_t listChunk = -1;
  HGLOBAL list = 0;          // pairs of WORD offsets: start, past the end
  WORD count = 0;
};

// The right-drag image of a word dragged out of the view.
struct WPDRAGSTATE {
  bool active = false;       // the drag image is valid
  bool notShown = true;      // not drawn on the screen yet
  int left = 0, top = 0;     // on the screen
  int width = 0, height = 0;
  HDC memDC = 0;
  HBITMAP bitmap = 0, oldBitmap = 0;
  int grabX = 0, grabY = 0;  // the mouse inside the image
  int frameX = 0, frameY = 0;
  char text[40] = {};
};

// The selection and the mouse: the selected range, word and tag selection, search, the drag,
// the host's highlights and the buttons held.
struct WPSELSTATE {
  WPPOS anchor{}, active{};
  WPPOS wordAnchor[2]{};     // the double-clicked word a word-mode drag keeps
  int16_t tagChunk = -1, tagIndex = 0;  // the current tagged run
  WORD mouse = 0;            // WPMS_*
  int caretHeight = 0;
  bool wordMode = false;
  bool tagSelected = false;
  WPSEARCHSTATE search;
  WPDRAGSTATE drag;
  HGLOBAL highlights = 0;    // the host's highlights (highlights.cpp), 0 while there are none
  // A highlight found while the display was hidden: anchor and active end are placed on their
  // lines and the anchor scrolled into view once the display is shown or any message that
  // depends on them comes (WPSHOWPENDING).
  bool showPending = false;
};

// The window over the document: the top line, the horizontal offset and the client size.
struct WPSCROLLSTATE {
  WPPOS top{};
  LONG hOffset = 0;          // pixels
  bool fits = false;         // the whole document fits the window: nothing scrolls
  int clientW = 0, clientH = 0;
};

// The fonts the view gave: the keys text starts in on the screen and in Preview.
struct WPFONTKEYS {
  UTFONTSPEC screenKey{};
  UTFONTSPEC printerKey{};
};

// Copies of the chunks a hidden display saw read last: a host that copies each chunk as the
// reading goes finds them here once the chunker has moved on (its cache keeps the first ones).
struct WPRECENTCHUNKS {
  static constexpr int kCount = 8;
  int16_t chunk[kCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  HGLOBAL block[kCount] = {};
  int next = 0;
};

struct DocView {
  DVHEADER* hdr = nullptr;   // the locked block of the message being handled
  BYTE state = 0;            // WPSF_*
  BYTE viewFlags = 0;        // WPVF_*
  int mode = WPMODE_NORMAL;
  CHSECTIONINFO sec{};       // the section record as last read
  int lastChunk = -1;        // last complete chunk read so far, -1 none
  int totalChunks = 0;
  WPLAYOUTCACHE layout;
  WPPAINTSTATE paint;
  WPSELSTATE sel;
  WPSCROLLSTATE scroll;
  WPFONTKEYS fonts;
  WPRECENTCHUNKS recent;
};

// The block the view allocates: the header, then a pointer to the display's state.
struct DVBLOCK {
  DVHEADER hdr;
  DocView* view;
};

// Module data: the instance handle and the option block shared by every view.
extern HINSTANCE g_dvInstance;
extern PLXDOPTIONS g_dvOptions;

// ---- The display (engine.cpp) --------------------------------------------------------------
void WPSETDISPLAYMODE(DocView* v, int mode);
// clipoptions.cpp: the clipboard options dialog (kind 1 of PLXD_DOOPTIONS; others answer 0).
LRESULT WPDOOPTIONS(const PLXDOPTIONSREQ* req);
PLXAPI BOOL LVWPOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
void WPRELAYOUT(DocView* v, bool refresh);
HWND WPVIEWWINDOW(DocView* v);
// print.cpp: PLXD_PRINT into the record's context (or into, when given); 1 when stopped.
LRESULT WPPRINT(DocView* v, HDC into, PLXPRINTINFO* pi);
