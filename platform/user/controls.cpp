// The layer's own window classes and what the standard controls share.
#include "user/internal.h"

namespace plx::user {

void RegisterScrollBarClass();

void RegisterSystemClasses() {
  RegisterScrollBarClass();
}

// Asks the parent for the colours of a control (Win16 packing: lParam is control, type).
HBRUSH SendCtlColor(HWND ctl, HDC hdc, UINT type) {
  Window* w = W(ctl);
  if (!w) return 0;
  HWND parent = (w->style & WS_CHILD) ? w->parent : w->owner;
  HBRUSH b = 0;
  if (W(parent)) b = HBRUSH(SendMessage(parent, WM_CTLCOLOR, hdc, MAKELPARAM(ctl, type)));
  if (!b) b = HBRUSH(DefWindowProc(ctl, WM_CTLCOLOR, hdc, MAKELPARAM(ctl, type)));
  return b;
}

}  // namespace plx::user

using namespace plx::user;

PLXAPI int GetDlgCtrlID(HWND hwnd) {
  Window* w = W(hwnd);
  return w && (w->style & WS_CHILD) ? w->id : 0;
}
