// Document positions and the selection: moving a position by character, line and page, the
// position and the word under a point, the selected range and its inversion on the screen,
// select-all, copy and save as RTF, and search.
#pragma once

#include <cstdint>

#include <windows.h>

#include <fontlists.h>

#include "docview.h"

struct DocView;

// ---- Positions (positions.cpp) -------------------------------------------------------------
int WPCOMPAREPOS(const WPPOS& a, const WPPOS& b, DocView* v);
void WPDOCSTART(WPPOS* p, DocView* v);
void WPDOCEND(WPPOS* p, DocView* v);
void WPLINEBOUNDS(const WPPOS& p, WPPOS* start, WPPOS* end, DocView* v);
void WPNEXTCHAR(const WPPOS& p, WPPOS* out, DocView* v);
// Answers the code of the resulting entry (0 when the position was not on its line).
int WPPREVCHAR(const WPPOS& p, WPPOS* out, DocView* v);
int WPLINEUP(const WPPOS& p, WPPOS* out, DocView* v);
int WPLINEDOWN(const WPPOS& p, WPPOS* out, DocView* v);
// Window point to position; answers the code of its entry.
int WPHITTEST(int x, int y, WPPOS* out, DocView* v);
// The run under a window point; 1 when it is a word. text may be null.
int WPWORDAT(int x, int y, WPPOS* start, WPPOS* end, char* text, int capacity, DocView* v);
// The line at window y (from the top line; the section's last line when the text ends first).
WPPOS WPLINEAT(int y, DocView* v);
int WPLINERECT(const WPPOS& p, int* left, int* right, int* top, int* bottom, DocView* v);

// ---- The selection (selection.cpp) ---------------------------------------------------------
void WPSELECTRANGE(const WPPOS& s, const WPPOS& e, DocView* v);
// The selection of a hidden display: s to e as given (only a chunk past those read is taken
// back to the last), neither placed on lines nor inverted.
void WPRECORDRANGE(const WPPOS& s, const WPPOS& e, DocView* v);
void WPHIDESELECTION(DocView* v);
void WPMOVEACTIVE(HDC dc, const WPPOS& p, DocView* v);
void WPINVERTRANGE(HDC dc, const WPPOS& p, const WPPOS& q, DocView* v);
LRESULT WPSELECTALL(DocView* v);
// Reads ahead until the section is complete (or reading stops).
// Reads until the section is complete; false when the view stalled before that.
bool WPREADALL(DocView* v);
// The selection inverted again over what a paint just drew (the region it painted).
void WPPAINTSELECTION(DocView* v, HRGN painted);
// Keys that move or extend the selection; false when the key is not one of them.
bool WPSELECTKEY(DocView* v, WPARAM key);
// PLXVW_COPY and PLXVW_SAVEASRTF (lParam the path).
LRESULT WPCOPY(DocView* v);
LRESULT WPSAVEASRTF(DocView* v, LPCSTR path);
void WPFREESELECTION(DocView* v);

// ---- Mouse selection, tagged runs and drag-out (mouse.cpp) ---------------------------------
void WPCLICKSELECT(HDC dc, int x, int y, bool word, DocView* v);
void WPEXTENDSELECT(HDC dc, int x, int y, DocView* v);
void WPAUTOSCROLL(int* x, int* y, DocView* v);
void WPENDSELECT(DocView* v);
int WPTAGAT(int x, int y, WPPOS* start, WPPOS* end, DocView* v);
int WPFIRSTTAG(WPPOS* start, WPPOS* end, DocView* v);
int WPPREVTAG(WPPOS* start, WPPOS* end, DocView* v);
int WPNEXTTAG(WPPOS* start, WPPOS* end, DocView* v);
// The current run's value and text: at most capacity - 1 characters and a zero byte.
int WPTAGTEXT(DWORD* value, char* text, int capacity, bool valueOnly, DocView* v);
void WPSTARTDRAG(int x, int y, DocView* v);
void WPMOVEDRAG(int x, int y, DocView* v);
void WPDROPDRAG(int x, int y, DocView* v);
LRESULT WPNOTIFYWORD(const char* text, DocView* v);
LRESULT WPNOTIFYTAG(WORD event, DocView* v);
// The seven mouse messages: button state, capture and focus, and the selection, tag, drag,
// highlight and graphic work each one starts.
void WPMOUSE(DocView* v, UINT msg, WPARAM wParam, LPARAM lParam);
// A background tick: the mouse held outside the window keeps the selection growing.
void WPAUTOSCROLLTICK(DocView* v);
// At display start with tag navigation the first tagged run is the selection.
void WPSTARTSELECTION(DocView* v);

// ---- Search (search.cpp) -------------------------------------------------------------------
// The matchers PLXFINDSUBSTR and PLXFINDSUBSTRNOCASE are in fontlists.h.
LRESULT WPFINDTEXT(DocView* v, const void* info);
LRESULT WPFINDNEXT(DocView* v, WPARAM direction);
void WPFREESEARCH(DocView* v);
