// The host's highlights: coloured ranges, point markers and hidden ranges laid over the
// document, kept by the view's selection state; the scan that walks one line through them; and
// the host's requests to add, clear and find them.
#pragma once

#include <cstdint>

#include <windows.h>

#include "docview.h"

struct DocView;

// The walk of one line through the highlights, kept by the line walk (linewalk.h).
struct WPHIGHLIGHTSCAN {
  WORD hidden;               // 1 inside a hidden range
  WORD textGiven, backGiven;
  COLORREF text, back;
  WORD icon;                 // the point highlight's icon handle
  int16_t current;           // entry index, -1 none
  WORD nextOffset, nextChunk;
  WORD boundaryIsStart;
  WORD firstCall;
  int16_t marker;            // the point highlight whose marker was reported
};
#define WPHLSTEP_HIDDEN 1    // the hidden state changed
#define WPHLSTEP_COLORS 2    // the colours changed
#define WPHLSTEP_MARKER 4    // a marker stands before this byte

// PLXVW_ADDHIGHLIGHT: 1 when the highlight was added.
LRESULT WPADDHIGHLIGHT(WPARAM kind, const void* info, DocView* v);
LRESULT WPCLEARHIGHLIGHTS(DocView* v);
LRESULT WPFINDHIGHLIGHT(WPARAM mode, DWORD value, DocView* v);
void WPFREEHIGHLIGHTS(DocView* v);
// True while the list holds colour ranges only (or nothing): clearing it changes no line.
bool WPHLONLYCOLOURS(DocView* v);
// The anchor of a highlight found while the display was hidden, scrolled into view now.
void WPSHOWPENDING(DocView* v);
// True when msg may be handled with that scroll still pending: the display is hidden and msg
// neither shows nor depends on where the view stands.
bool WPKEEPSPENDING(UINT msg, WPARAM wParam, DocView* v);
// For layout and painting: 1 when the line starting at (chunk, offset) needs the scan.
int WPHLSCANSTART(int16_t chunk, WORD offset, WPHIGHLIGHTSCAN* s, DocView* v);
// Each byte of the line in order: WPHLSTEP_* bits.
int WPHLSCANSTEP(int16_t chunk, WORD offset, WPHIGHLIGHTSCAN* s, DocView* v);
void WPHLSCANEND(WPHIGHLIGHTSCAN* s);
// After a step reporting WPHLSTEP_COLORS: the colour highlight in effect (the slot of the
// following map entries), -1 outside colour highlights.
int16_t WPHLCOLOURSLOT(const WPHIGHLIGHTSCAN* s, DocView* v);
// A marker's room: 32 pixels on screen, their twips while printing.
LONG WPHLICONWIDTH(DocView* v, bool printing);
// A click at a window point: PLXVN_HIGHLIGHTHIT when the highlight under it asks; 1 when sent.
int WPHLCLICK(int x, int y, bool doubleClick, DocView* v);

