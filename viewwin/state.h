// viewwin's own records: the per-view state, the library's shared data, and the routines the
// files of the library call in one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <windows.h>

#include <chunker.h>
#include <filterblock.h>
#include <viewwin.h>

// A view request or close the host sent while the view or its engine was busy (from one of
// their notifications): it runs once the outermost frame returns, so nothing is freed under a
// running call. The latest request wins.
#define VWPEND_NONE 0
#define VWPEND_CLOSE 1
#define VWPEND_VIEW 2
struct VWPENDING {
  WORD kind;                 // VWPEND_*
  WORD id;                   // as PLXVW_VIEWFILE's wParam
  int16_t pathValid;         // 0: the host's path could not be kept whole
  int16_t deleteWhenClosed;
  char path[PLXVW_PATHSIZE];
  char title[PLXVW_TITLESIZE];
};

// Per view: one moveable zero-filled global block, its handle in window word 0 of the view.
// Holds pointers, so only this library reads it.
struct PLXVIEWSTATE {
  HWND view;                 // rewritten at every message
  WORD flags;                // PLXVWF_*
  HWND hScroll;
  HWND vScroll;
  HWND display;
  int16_t dosHandle;         // the viewed file
  HGLOBAL filter;
  WORD displayedSection;
  WORD readSection;          // last section _CHREADAHEAD reported
  char path[PLXVW_PATHSIZE];
  char title[PLXVW_TITLESIZE];
  int16_t formatId;          // as identified
  PLXVWOPTIONS options;
  int16_t deleteWhenClosed;
  WORD commandBase;
  DWORD noFileBitmap;        // resource id (low word), module instance (high word)
  int16_t reserved;
  WORD optionFlags;          // PLXVWO_*
  PLXFONTINFO screenFont;
  PLXFONTINFO printFont;
  HFONT barFont;
  int16_t barFontHeight;
  int16_t barFontAveWidth;
  int16_t barFontMaxWidth;
  WORD barFlags;             // VWBAR_*
  char sectionName[40];
  RECT nameRect;
  RECT prevRect;
  RECT nextRect;
  int16_t pointerInside;
  int16_t engineIndex;       // -1: none bound
  PLXDISPLAYPROC engineProc;
  HMENU engineMenu;
  LONG displayClass;
  LONG sectionType;
  HDC screenIC;
  HDC printerIC;
  PLXPRINTINFO pageMetrics;  // of the selected printer
  char printerDevice[128];
  char printerPort[128];
  char printerDriver[128];
  int16_t depth;             // nesting of the view window procedure
  WORD statusCaption;        // PLXVWS_*
  WORD statusMessage;        // 0 or PLXVWE_*
  int16_t modalCount;
  HWND dropTarget;
  int16_t graphicEngineIndex;
  VWPENDING pending;
  PLXDISPLAYPROC graphicEngineProc;  // the engine last bound for a picture
  struct VwGraphicCache* graphics;   // pictures and OLE objects shown since the file opened
};

// Section-bar flags.
#define VWBAR_NAME 0x04
#define VWBAR_NEXT 0x08
#define VWBAR_PREV 0x10
#define VWBAR_NEXTDOWN 0x20
#define VWBAR_PREVDOWN 0x40

// The mouse chord that asks for the reader information: each button is up, down or doubled;
// both doubled at once arm it, and both up then complete it.
class VwChord {
 public:
  // Follows one mouse message (all but button messages leave it as it is); true when the
  // message completes the chord, which disarms it.
  bool Track(UINT msg);

 private:
  enum Button : uint8_t { kUp, kDown, kDoubled };
  Button left_ = kUp, right_ = kUp;
  bool armed_ = false;
};

// An open reader's filter block and the view it serves.
struct VwFilterView {
  HGLOBAL filter;
  HWND view;
};

// Reader access (filterhub) as bound by name when the library starts; null where it is missing.
struct VwHub {
  HINSTANCE module = 0;
  int (*idInit)(HLOCAL) = nullptr;
  int (*idGetName)(int16_t, LPSTR) = nullptr;
  HGLOBAL (*faOpen)(HFILE, LPCSTR, int16_t, int16_t*, int16_t*) = nullptr;
  int (*faClose)(HGLOBAL) = nullptr;
  void (*faSetReopen)(HGLOBAL, const OFSTRUCT*) = nullptr;
  void (*faSetSleepAndWake)(HGLOBAL, PLXFILTERSLEEPPROC, PLXFILTERWAKEPROC) = nullptr;
  int (*viewInfoDlg)(void) = nullptr;
};

// The library's data, one copy for every view.
struct ViewLibrary {
  HINSTANCE instance = 0;
  char viewClass[40] = {};
  char displayClass[40] = {};
  char chainName[40] = {};
  char viewerDir[PLXVW_PATHSIZE] = {};  // with a trailing separator
  char userDir[PLXVW_PATHSIZE] = {};
  HLOCAL chainFile = 0;
  PLXVWOPTIONS options = {};
  char printerDriver[128] = {};
  char printerDevice[128] = {};
  char printerPort[128] = {};
  bool printerKnown = false;
  bool classesRegistered = false;
  PLXENGINEREC engines[PLXVW_MAXENGINES] = {};
  int engineCount = 0;
  int timerUsers = 0;
  UINT timerId = 0;
  int timerSkip = 0;
  VwHub hub;
  HINSTANCE nudgebar = 0;              // loaded for its window class when first needed
  std::vector<VwFilterView> filters;  // open readers, so the wake routine can refresh the view
  VwChord displayChord;               // shared by the display windows with an engine bound
  VwChord noFileChord;                // shared by the no-file windows
};
extern ViewLibrary g_lib;

// Window words.
#define VW_STATEWORD 0         // view: the PLXVIEWSTATE handle
#define VW_DISPLAYBLOCK 0      // display: the PLXDISPLAYINFO handle
#define VW_DISPLAYPROC 2       // display: the engine procedure (8 bytes)
#define VW_DISPLAYEXTRA 10

// Sends to the view's parent; nothing when it has none.
LRESULT VwNotifyParent(PLXVIEWSTATE* vs, UINT message, LPARAM lParam);
void VwSetStatus(PLXVIEWSTATE* vs, WORD caption, WORD message);
// hostmsg.cpp: a message to the display window (0 without one); the screen font from a request.
LRESULT VwPassOn(PLXVIEWSTATE* vs, UINT msg, WPARAM wParam, LPARAM lParam);
void VwSetScreenFont(PLXVIEWSTATE* vs, const PLXVWFONTREQ* req);
// options.cpp: the option block, the options dialogs, menus and commands.
void VwCheckOptions(PLXVWOPTIONS* options);     // a bad field takes its default
bool VwRunOptionsDialog(PLXVIEWSTATE* vs, WORD id, HWND owner);
void VwAppendMenu(PLXVIEWSTATE* vs, HMENU menu);
void VwAddOptionsItems(PLXVIEWSTATE* vs, HMENU menu, bool engineItems);
void VwDoCommand(PLXVIEWSTATE* vs, WORD id);
PLXAPI BOOL PLXVWOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
// modal.cpp: a dialog centred on the screen, its size and z-order kept.
void VwCentre(HWND dlg);
// modal.cpp: the task's other top-level windows are disabled (and marked) from the outermost
// modal begin of a view to its matching end, which the destructor makes however a dialog ends.
class VwModal {
 public:
  explicit VwModal(PLXVIEWSTATE* vs);
  ~VwModal();
  VwModal(const VwModal&) = delete;
  VwModal& operator=(const VwModal&) = delete;

 private:
  PLXVIEWSTATE* vs_;
};
LRESULT VwFindDialog(PLXVIEWSTATE* vs, HWND owner, PLXSEARCHINFO* host);  // -1, 0 found, 1 not found
void VwDropReport(PLXVIEWSTATE* vs, const PLXDRAGINFO* engine);
PLXAPI int16_t PLXVWTASKENUMPROC(HWND w, LPARAM lParam);
PLXAPI BOOL PLXVWSEARCHDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
PLXAPI BOOL PLXVWPRNOPDLGPROC(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
void VwLayout(PLXVIEWSTATE* vs);
// The view's focus rule, for the window that lost the focus.
void VwFocusRule(PLXVIEWSTATE* vs, HWND lost);

// bitmaps.cpp: a bitmap resource of module as a device bitmap (the caller deletes it), or 0.
HBITMAP VwLoadBitmap(HINSTANCE module, WORD id);

// pagemetrics.cpp: the page geometry of hdc (map mode twips) from its metrics and the view's
// print options, into *info.
void VwComputePageMetrics(const PLXVIEWSTATE* vs, HDC hdc, PLXPRINTINFO* info);

// openfile.cpp
int VwViewRequest(PLXVIEWSTATE* vs, WORD id, LPCSTR path, bool deleteWhenClosed);
void VwCloseFile(PLXVIEWSTATE* vs);
void VwShowSection(PLXVIEWSTATE* vs, WORD section);
// Whether a view request or close must wait: the view is inside another message, or the
// engine inside a call.
bool VwMustDefer(const PLXVIEWSTATE* vs);
// Keeps a request (path null: one that cannot be opened) for VwRunPending; a request it
// replaces is dropped, its file deleted when it asked for that.
void VwDefer(PLXVIEWSTATE* vs, WORD kind, WORD id, LPCSTR path, LPCSTR title, bool deleteWhenClosed);
// Runs the kept requests once nothing is busy any more (call from the outermost frame).
void VwRunPending(PLXVIEWSTATE* vs);
// Whether a kept request waits and nothing of the view is busy.
bool VwPendingReady(const PLXVIEWSTATE* vs);
void VwDropPending(PLXVIEWSTATE* vs);
// The view's close as the host asks for it: the file goes and is no longer known.
void VwHostClose(PLXVIEWSTATE* vs);

// engines.cpp
void VwDiscoverEngines();
// Frees the libraries discovery kept loaded that no view took (library end).
void VwReleaseEngines();
// Binds the engine for (class, type): its procedure, or null when none is registered or it
// failed to load (the view then has no engine bound).
PLXDISPLAYPROC VwBindEngine(PLXVIEWSTATE* vs, LONG displayClass, LONG sectionType);
void VwUnbindEngine(PLXVIEWSTATE* vs);
void VwSetDisplayProc(PLXVIEWSTATE* vs, PLXDISPLAYPROC engine);

// engines.cpp: the engine for pictures of a section type, kept apart from the display's.
PLXDISPLAYPROC VwBindGraphicEngine(PLXVIEWSTATE* vs, LONG sectionType);
void VwUnbindGraphicEngine(PLXVIEWSTATE* vs);

// graphics.cpp: pictures and OLE objects the document engine asks the view to draw or open.
void VwDrawGraphic(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi);
void VwOpenGraphic(PLXVIEWSTATE* vs, const PLXGRAPHICINFO* gi);
// Drops every cached picture and OLE object (the file is closed).
void VwDropGraphics(PLXVIEWSTATE* vs);
// A destroy of the view during an OLE wait of its own: kept for when the wait is over (true).
bool VwDeferDestroy(HWND view);
// Whether a kept destroy can run now that the outermost frame is done.
bool VwDestroyDeferred(const PLXVIEWSTATE* vs);
// startup.cpp: loads the scroll-arrow control's library for the dialogs that place it.
void VwLoadNudgebar();
// startup.cpp: frees the view's state block (the window may be gone already).
void VwDestroyStateBlock(HGLOBAL state, HWND view);

// reading.cpp
// One step of background reading: false when nothing was left to read.
bool VwReadAheadStep(PLXVIEWSTATE* vs);
// A step an engine asked for (it needs the whole section): false when nothing was left, with
// the view's status set when the shown section is still not whole.
bool VwEngineReadAhead(PLXVIEWSTATE* vs);
// Sets the view's status when reading cut the section at the chunk cap.
void VwNoteCut(PLXVIEWSTATE* vs, int16_t section);
void VwRecover(PLXVIEWSTATE* vs, int code);
void VwStartTimer(PLXVIEWSTATE* vs);
void VwStopTimer(PLXVIEWSTATE* vs);

// sectionbar.cpp
void VwPaintSectionBar(PLXVIEWSTATE* vs, HDC dc);
void VwLayoutSectionBar(PLXVIEWSTATE* vs, int width, int y0);
bool VwSectionBarMouse(PLXVIEWSTATE* vs, UINT message, int x, int y);

// Open readers by filter block, so the wake routine can refresh the view's own handle.
void VwTrackFilter(HGLOBAL filter, HWND view);
void VwUntrackFilter(HGLOBAL filter);

// The locked state of a view window for one message (null when it has none).
class VwLockedState : public GlobalLocked<PLXVIEWSTATE> {
 public:
  explicit VwLockedState(HWND view) : GlobalLocked<PLXVIEWSTATE>(GetWindowWord(view, VW_STATEWORD)) {}
};

// Bounded copy that always terminates (size > 0).
inline void VwCopy(char* dst, const char* src, size_t size) {
  if (!size) return;
  size_t i = 0;
  if (src)
    for (; i + 1 < size && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}
