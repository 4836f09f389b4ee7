// What the bitmap and vector engines share: running an engine's print and clipboard options
// dialogs, centring a dialog, and setting the scroll bars from the image and window sizes.
#pragma once

#include <windows.h>

#include <viewwin.h>

// One axis of an engine's scrolling: its bar, the scaled image and client extents, and the
// engine's position and range (in and out; the engine copies them from and back to its fields).
struct PLXDSCROLLAXIS {
  HWND bar;
  LONG scaled;
  LONG client;
  LONG position;
  LONG range;
};

// Ranges, positions and the enabled state of both bars: a range is what the image exceeds the
// window by, a position is cut back to it, and a bar with nothing to scroll is disabled.
void PLXDSETSCROLLBARS(PLXDSCROLLAXIS& horizontal, PLXDSCROLLAXIS& vertical);

// The engine's dialog template 100 (print options) or 200 (clipboard options), modal, owned by
// the request's owner: 1 OK, 0 Cancel, -1 when the dialog cannot be made.
int PLXDPRINTOPTIONSDLG(const PLXDOPTIONSREQ* request, HINSTANCE engine, DLGPROC proc);
int PLXDCLIPOPTIONSDLG(const PLXDOPTIONSREQ* request, HINSTANCE engine, DLGPROC proc);

// Moves the window to the middle of the screen, keeping its size and z-order place.
void PLXDCENTREWINDOW(HWND hwnd);
