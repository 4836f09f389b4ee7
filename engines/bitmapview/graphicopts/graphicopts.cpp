/*
 * Settles two scroll axes and shows them on their bar controls, and runs or centres the engines'
 * dialogs. Both axes are worked out before either bar is touched, so the bars show finished ranges
 * and positions, which also go back to the caller through its structs.
 */
#include "graphicopts.h"

namespace {

// The range of one axis, and its position cut back to it.
void SetAxis(PLXDSCROLLAXIS& a) {
  // An image 500 wide in a client of 300 gives a range of 200, so a position of 250 becomes 200.
  LONG range = a.scaled - a.client;
  if (range > 0) {
    if (a.position > range) a.position = range;
    if (a.position < 0) a.position = 0;
    a.range = range;
  } else {
    a.range = 0;
    a.position = 0;
  }
}

void SetBar(const PLXDSCROLLAXIS& a) {
  if (a.range) {
    EnableScrollBar(a.bar, SB_CTL, ESB_ENABLE_BOTH);
    SetScrollRange(a.bar, SB_CTL, 0, int(a.range), TRUE);
    SetScrollPos(a.bar, SB_CTL, int(a.position), TRUE);
  } else {
    SetScrollPos(a.bar, SB_CTL, 0, FALSE);
    EnableScrollBar(a.bar, SB_CTL, ESB_DISABLE_BOTH);
  }
}

int Run(const PLXDOPTIONSREQ* request, HINSTANCE engine, int id, DLGPROC proc) {
  // A null request gives the same -1 that DialogBox returns when it fails.
  if (!request) return -1;
  return DialogBox(engine, MAKEINTRESOURCE(id), request->owner, proc);
}

}  // namespace

void PLXDSETSCROLLBARS(PLXDSCROLLAXIS& horizontal, PLXDSCROLLAXIS& vertical) {
  SetAxis(vertical);
  SetAxis(horizontal);
  SetBar(vertical);
  SetBar(horizontal);
}

int PLXDPRINTOPTIONSDLG(const PLXDOPTIONSREQ* request, HINSTANCE engine, DLGPROC proc) {
  return Run(request, engine, 100, proc);
}

int PLXDCLIPOPTIONSDLG(const PLXDOPTIONSREQ* request, HINSTANCE engine, DLGPROC proc) {
  return Run(request, engine, 200, proc);
}

void PLXDCENTREWINDOW(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(hwnd, 0, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
